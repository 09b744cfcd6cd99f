// SPDX-License-Identifier: GPL-3.0-or-later
// A folder on the disk for the window's tests that need the real file system (a link, a FIFO, a
// file cut short in place), removed at the end; and its files read and written whole.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

#include "tests/support/system.h"

namespace qsomend::testing {

class DiskFolder {
 public:
  DiskFolder() : path_(MakeTemporaryFolder("qsomend-window")) {}
  ~DiskFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  DiskFolder(const DiskFolder&) = delete;
  DiskFolder& operator=(const DiskFolder&) = delete;

  [[nodiscard]] std::string Path(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

inline std::string ReadDiskFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return in ? std::string(std::istreambuf_iterator<char>(in), {}) : "<missing>";
}

inline void WriteDiskFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

}  // namespace qsomend::testing
