// A file system held in memory, for tests and fuzzing: it can fail any step of the engine's
// file access (open, read, create, write, close, rename) on its n-th call with the message of a
// chosen system error, and it can run out of space. It counts the bytes that pass through, so
// a caller can tell how much work a run did.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/file_system.h"

namespace qsomend::testing {

enum class FileStep { kOpenRead, kRead, kCreate, kWrite, kClose, kRename };

[[nodiscard]] const char* FileStepName(FileStep step);

struct FileTraffic {
  std::uint64_t bytesRead = 0;
  std::uint64_t readCalls = 0;
  std::uint64_t bytesWritten = 0;
  std::uint64_t writeCalls = 0;
  std::uint64_t opens = 0;
};

class MemoryFileSystem final : public qsomend::FileSystem {
 public:
  MemoryFileSystem();

  // Adds or replaces a file; its folders come into being with it.
  void AddFile(const std::string& path, std::string bytes);
  void AddFolder(const std::string& path);
  void RemoveFolder(const std::string& path);  // with everything in it

  [[nodiscard]] std::optional<std::string> Contents(const std::string& path) const;
  [[nodiscard]] std::vector<std::string> FilePaths() const;
  [[nodiscard]] bool HasFolder(const std::string& path) const;

  // The n-th call (1-based, counted from now) of step fails with IoErrorText(errorCode).
  void FailAt(FileStep step, int nth, int errorCode);
  // Writes beyond this many bytes in all files written put what fits and then fail with
  // "Disk full", as a full disk does.
  void SetCapacity(std::uint64_t bytes) { capacity_ = bytes; }
  // Largest piece a single Read hands out, so that lines straddle reads.
  void SetReadChunk(std::size_t bytes) { readChunk_ = bytes == 0 ? 1 : bytes; }

  [[nodiscard]] const FileTraffic& Traffic() const { return traffic_; }
  [[nodiscard]] int OpenOutputs() const { return openOutputs_; }

  bool IsFile(const std::string& path) override;
  std::unique_ptr<qsomend::InputFile> OpenRead(const std::string& path) override;
  std::unique_ptr<qsomend::OutputFile> CreateTemporary(const std::string& nearPath,
                                                       std::string& tempPath) override;
  void Rename(const std::string& from, const std::string& to) override;
  void Remove(const std::string& path) noexcept override;
  void MakeFolders(const std::string& path) override;

 private:
  class Input;
  class Output;
  friend class Input;
  friend class Output;

  // Throws when the planned fault for this call of step is due.
  void Step(FileStep step);

  std::map<std::string, std::string> files_;
  std::set<std::string> folders_;
  std::map<FileStep, int> calls_;
  std::map<FileStep, std::pair<int, int>> faults_;  // step -> (nth, error code)
  std::optional<std::uint64_t> capacity_;
  std::uint64_t used_ = 0;
  std::size_t readChunk_ = 1 << 16;
  FileTraffic traffic_;
  int openOutputs_ = 0;
  int tempCounter_ = 0;
};

}  // namespace qsomend::testing
