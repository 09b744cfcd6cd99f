// An in-memory input file that hands out at most chunk bytes per read, so that line ends and
// tags can be made to straddle read boundaries.
#pragma once

#include <algorithm>
#include <cstring>
#include <string>

#include "engine/file_system.h"

namespace qsomend::testing {

class MemoryInput final : public InputFile {
 public:
  explicit MemoryInput(std::string bytes, std::size_t chunk = 1 << 20)
      : bytes_(std::move(bytes)), chunk_(chunk) {}
  std::size_t Read(char* buffer, std::size_t size) override {
    const std::size_t take = std::min({size, chunk_, bytes_.size() - at_});
    std::memcpy(buffer, bytes_.data() + at_, take);
    at_ += take;
    return take;
  }

 private:
  std::string bytes_;
  std::size_t chunk_;
  std::size_t at_ = 0;
};

}  // namespace qsomend::testing
