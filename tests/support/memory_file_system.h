// SPDX-License-Identifier: GPL-3.0-or-later
// A file system held in memory, for tests and fuzzing: it can fail any step of the program's
// file access (open, read, create, write, close, rename) on its n-th call with the message of
// a chosen system error, and it can run out of space. It counts the bytes that pass through,
// so a caller can tell how much work a run did.
//
// An output is built unnamed, as on the real disk, and appears under its path only when it is
// committed. A special file (AddSpecialFile) stands for a FIFO or a device: it is written into
// as it stands, and what it was given stays.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/file_system.h"

namespace qsomend::testing {

// kClose is the last write of an output reaching the disk, kRename the step that gives a
// finished output its name (and Rename).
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
  void AddFile(const std::string& path, std::string bytes, unsigned mode = 0644);
  void AddSpecialFile(const std::string& path);
  void AddFolder(const std::string& path);
  void RemoveFolder(const std::string& path);  // with everything in it

  [[nodiscard]] std::optional<std::string> Contents(const std::string& path) const;
  [[nodiscard]] std::optional<unsigned> Mode(const std::string& path) const;
  [[nodiscard]] std::vector<std::string> FilePaths() const;
  [[nodiscard]] bool HasFolder(const std::string& path) const;

  // The n-th call (1-based, counted from now) of step fails with FileError(verb, path,
  // errorCode), as the real one would say it.
  void FailAt(FileStep step, int nth, int errorCode);
  // Writes beyond this many bytes in all files written put what fits and then fail with
  // "No space left on device", as a full disk does.
  void SetCapacity(std::uint64_t bytes) { capacity_ = bytes; }
  // Largest piece a single Read hands out, so that lines straddle reads.
  void SetReadChunk(std::size_t bytes) { readChunk_ = bytes == 0 ? 1 : bytes; }
  // The umask that new files' permission bits go under.
  void SetUmask(unsigned umask) { umask_ = umask; }
  // Called at every step of the program's file access, with the path, before the step is
  // taken (or fails): a test counts the steps it cares about, or acts in the middle of a run.
  void SetWatch(std::function<void(FileStep step, const std::string& path)> watch) {
    watch_ = std::move(watch);
  }

  [[nodiscard]] const FileTraffic& Traffic() const { return traffic_; }
  [[nodiscard]] int OpenOutputs() const { return openOutputs_; }

  bool IsFile(const std::string& path) override;
  qsomend::FileIdentity IdentifySource(const std::string& path) override;
  qsomend::FileIdentity IdentifyOutput(const std::string& path) override;
  std::unique_ptr<qsomend::InputFile> OpenRead(const std::string& path) override;
  std::unique_ptr<qsomend::OutputFile> CreateOutput(const std::string& path,
                                                    const qsomend::OutputOptions& options) override;
  void CheckOutput(const std::string& path) override;
  void Rename(const std::string& from, const std::string& to) override;
  void MakeFolders(const std::string& path) override;

 private:
  class Input;
  class Output;
  friend class Input;
  friend class Output;

  struct Node {
    std::string bytes;
    unsigned mode = 0644;
    std::uint64_t inode = 0;
    bool special = false;
  };

  // Throws when the planned fault for this call of step is due.
  void Step(FileStep step, std::string_view verb, const std::string& path);
  [[nodiscard]] qsomend::FileIdentity Identify(const std::string& path) const;
  void Release(std::uint64_t bytes);

  std::map<std::string, Node> files_;
  std::set<std::string> folders_;
  std::function<void(FileStep, const std::string&)> watch_;
  std::map<FileStep, int> calls_;
  std::map<FileStep, std::pair<int, int>> faults_;  // step -> (nth, error code)
  std::optional<std::uint64_t> capacity_;
  std::uint64_t used_ = 0;
  std::size_t readChunk_ = 1 << 16;
  unsigned umask_ = 022;
  FileTraffic traffic_;
  int openOutputs_ = 0;
  std::uint64_t nextInode_ = 1;
};

}  // namespace qsomend::testing
