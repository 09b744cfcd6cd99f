// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/memory_file_system.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>

#include "engine/error.h"

namespace qsomend::testing {

// Keeps files as byte strings in a map and folders as a set of paths, and passes opens, reads,
// writes, closes and renames through one step counter that can make a chosen call fail. A reader
// gets a copy of the bytes taken at opening. A writer gathers its bytes apart and enters them in
// the map on Commit; for a special file it appends to the stored bytes at once. Both hold a
// reference to the file system that made them, so it must outlive them. Lookups compare paths as
// plain strings, so two spellings of one path are two entries.
const char* FileStepName(FileStep step) {
  switch (step) {
    case FileStep::kOpenRead:
      return "open";
    case FileStep::kRead:
      return "read";
    case FileStep::kCreate:
      return "create";
    case FileStep::kWrite:
      return "write";
    case FileStep::kClose:
      return "close";
    case FileStep::kRename:
      return "rename";
  }
  return "?";
}

class MemoryFileSystem::Input final : public qsomend::InputFile {
 public:
  // bytes: a snapshot, so that the run does not see its own writes.
  Input(MemoryFileSystem& owner, std::string path, std::shared_ptr<const std::string> bytes,
        qsomend::FileIdentity identity)
      : owner_(owner),
        path_(std::move(path)),
        bytes_(std::move(bytes)),
        identity_(std::move(identity)) {}

  // Gives the smallest of the caller's size, the chunk limit and what is left, so 0 means the end.
  // With 10 bytes stored, a chunk of 4 and a larger buffer, the calls give 4, 4, 2 and 0. The step
  // comes first: a read that fails moves neither the position nor the traffic counts.
  std::size_t Read(char* buffer, std::size_t size) override {
    owner_.Step(FileStep::kRead, "read", path_);
    const std::size_t n = std::min({size, owner_.readChunk_, bytes_->size() - at_});
    std::memcpy(buffer, bytes_->data() + at_, n);
    at_ += n;
    ++owner_.traffic_.readCalls;
    owner_.traffic_.bytesRead += n;
    return n;
  }

  [[nodiscard]] qsomend::FileIdentity Identity() const override { return identity_; }

  // Starts again at position 0 on the same snapshot, so it gives the same bytes even if the file
  // has since been replaced or renamed. It takes no step and does not count as an open. A special
  // file gives nullptr.
  [[nodiscard]] std::unique_ptr<qsomend::InputFile> ReadAgain() override {
    if (identity_.kind != qsomend::FileIdentity::Kind::kRegular) return nullptr;
    return std::make_unique<Input>(owner_, path_, bytes_, identity_);
  }

 private:
  MemoryFileSystem& owner_;
  std::string path_;
  std::shared_ptr<const std::string> bytes_;
  qsomend::FileIdentity identity_;
  std::size_t at_ = 0;
};

class MemoryFileSystem::Output final : public qsomend::OutputFile {
 public:
  Output(MemoryFileSystem& owner, std::string path, unsigned mode, bool special)
      : owner_(owner), path_(std::move(path)), mode_(mode), special_(special) {
    ++owner_.openOutputs_;
  }
  // An output dropped without Commit leaves no file and gives back the space its bytes took. For a
  // special file pending_ is empty, so nothing is given back and what was written stays.
  ~Output() override {
    if (!open_) return;
    --owner_.openOutputs_;
    owner_.Release(pending_.size());
  }
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;

  void Write(std::string_view bytes) override {
    if (!open_) throw qsomend::Error("test file system: write after commit");
    owner_.Step(FileStep::kWrite, "write", path_);
    std::string* into = &pending_;
    if (special_) {
      // Looked up at each write, not held from the opening: a watch may have taken the file away
      // in between, and a kept pointer would then dangle.
      const auto found = owner_.files_.find(path_);
      if (found == owner_.files_.end()) throw qsomend::FileError("write", path_, ENOENT);
      into = &found->second.bytes;
    }
    std::size_t fits = bytes.size();
    // A full disk takes a part first. With a capacity of 100 and 95 used, a write of 20 bytes
    // stores 5, counts 5 in the traffic and then throws ENOSPC.
    if (owner_.capacity_ && owner_.used_ + fits > *owner_.capacity_) {
      fits = static_cast<std::size_t>(*owner_.capacity_ - owner_.used_);
    }
    into->append(bytes.substr(0, fits));
    owner_.used_ += fits;
    ++owner_.traffic_.writeCalls;
    owner_.traffic_.bytesWritten += fits;
    if (fits < bytes.size()) throw qsomend::FileError("write", path_, ENOSPC);
  }

  // Close comes first, then the naming. Until the last lines open_ stays true, so a throw on the
  // way leaves the destructor to count the output down and return its space. The folder checks
  // follow the steps because a watch may change the folders during them.
  void Commit() override {
    if (!open_) throw qsomend::Error("test file system: committed twice");
    owner_.Step(FileStep::kClose, "write", path_);
    if (!special_) {
      const bool existed = owner_.files_.count(path_) != 0;
      const char* verb = existed ? "replace" : "create";
      owner_.Step(FileStep::kRename, verb, path_);
      if (owner_.folders_.count(path_) != 0) throw qsomend::FileError(verb, path_, EISDIR);
      if (owner_.folders_.count(qsomend::FolderOf(path_)) == 0) {
        throw qsomend::FileError(verb, path_, ENOENT);
      }
      owner_.files_[path_] = Node{std::move(pending_), mode_, owner_.nextInode_++, false};
      pending_.clear();
    }
    open_ = false;
    --owner_.openOutputs_;
  }

  [[nodiscard]] bool Replaceable() const override { return !special_; }

 private:
  MemoryFileSystem& owner_;
  std::string path_;
  unsigned mode_;
  bool special_;
  std::string pending_;  // the new file, nameless until committed
  bool open_ = true;
};

MemoryFileSystem::MemoryFileSystem() {
  folders_.insert("/");
  folders_.insert(".");
}

void MemoryFileSystem::AddFile(const std::string& path, std::string bytes, unsigned mode) {
  AddFolder(qsomend::FolderOf(path));
  files_[path] = Node{std::move(bytes), mode, nextInode_++, false};
}

void MemoryFileSystem::AddSpecialFile(const std::string& path) {
  AddFolder(qsomend::FolderOf(path));
  files_[path] = Node{{}, 0666, nextInode_++, true};
}

void MemoryFileSystem::AddFolder(const std::string& path) {
  std::string folder = path;
  // Climbs until it meets a folder that is already there, whose own parents were entered with it.
  // The constructor enters "/" and ".", where the climb from an absolute or a relative path ends.
  while (folders_.insert(folder).second) {
    const std::string parent = qsomend::FolderOf(folder);
    if (parent == folder) break;
    folder = parent;
  }
}

void MemoryFileSystem::RemoveFolder(const std::string& path) {
  // The slash keeps neighbours out: removing "/a" takes "/a/x" but leaves "/ab".
  const std::string prefix = path + "/";
  std::erase_if(files_, [&](const auto& f) { return f.first.rfind(prefix, 0) == 0; });
  std::erase_if(folders_,
                [&](const std::string& f) { return f == path || f.rfind(prefix, 0) == 0; });
}

std::optional<std::string> MemoryFileSystem::Contents(const std::string& path) const {
  const auto found = files_.find(path);
  if (found == files_.end()) return std::nullopt;
  return found->second.bytes;
}

std::optional<unsigned> MemoryFileSystem::Mode(const std::string& path) const {
  const auto found = files_.find(path);
  if (found == files_.end()) return std::nullopt;
  return found->second.mode;
}

std::vector<std::string> MemoryFileSystem::FilePaths() const {
  std::vector<std::string> paths;
  for (const auto& file : files_) paths.push_back(file.first);
  return paths;
}

bool MemoryFileSystem::HasFolder(const std::string& path) const {
  return folders_.count(path) != 0;
}

void MemoryFileSystem::FailAt(FileStep step, int nth, int errorCode) {
  // Counted on from the calls made so far: after 3 reads, nth = 2 fails the fifth. A step holds
  // one planned fault, so a second call for the same step replaces the first.
  faults_[step] = {calls_[step] + nth, errorCode};
}

void MemoryFileSystem::Step(FileStep step, std::string_view verb, const std::string& path) {
  // The watch runs before the count and before the callers look anything up, so it can remove a
  // file just ahead of its opening, or plan a fault with nth = 1 that hits this very call.
  if (watch_) watch_(step, path);
  const int call = ++calls_[step];
  const auto fault = faults_.find(step);
  if (fault != faults_.end() && fault->second.first == call) {
    throw qsomend::FileError(verb, path, fault->second.second);
  }
}

void MemoryFileSystem::Release(std::uint64_t bytes) {
  used_ -= std::min(used_, bytes);
}

qsomend::FileIdentity MemoryFileSystem::Identify(const std::string& path) const {
  using Kind = qsomend::FileIdentity::Kind;
  qsomend::FileIdentity identity;
  identity.path = std::filesystem::path(path).lexically_normal().string();
  if (const auto found = files_.find(path); found != files_.end()) {
    identity.kind = found->second.special ? Kind::kOther : Kind::kRegular;
    identity.device = 1;
    identity.inode = found->second.inode;
    identity.mode = found->second.mode;
  } else if (folders_.count(path) != 0) {
    identity.kind = Kind::kFolder;
  }
  return identity;
}

bool MemoryFileSystem::IsFile(const std::string& path) {
  return files_.count(path) != 0;
}

qsomend::FileIdentity MemoryFileSystem::IdentifySource(const std::string& path) {
  return Identify(path);
}

qsomend::FileIdentity MemoryFileSystem::IdentifyOutput(const std::string& path) {
  return Identify(path);
}

std::unique_ptr<qsomend::InputFile> MemoryFileSystem::OpenRead(const std::string& path) {
  Step(FileStep::kOpenRead, "open", path);
  if (folders_.count(path) != 0) throw qsomend::FileError("read", path, EISDIR);
  const auto found = files_.find(path);
  if (found == files_.end()) throw qsomend::FileError("open", path, ENOENT);
  ++traffic_.opens;
  return std::make_unique<Input>(
      *this, path, std::make_shared<const std::string>(found->second.bytes), Identify(path));
}

std::unique_ptr<qsomend::OutputFile> MemoryFileSystem::CreateOutput(
    const std::string& path, const qsomend::OutputOptions& options) {
  Step(FileStep::kCreate, "create", path);
  if (folders_.count(path) != 0) throw qsomend::FileError("write", path, EISDIR);
  if (const auto found = files_.find(path); found != files_.end() && found->second.special) {
    return std::make_unique<Output>(*this, path, found->second.mode, true);
  }
  const std::string folder = qsomend::FolderOf(path);
  if (files_.count(folder) != 0) throw qsomend::FileError("create", path, ENOTDIR);
  if (folders_.count(folder) == 0) throw qsomend::FileError("create", path, ENOENT);
  // Permission bits as open would set them: 0666 under umask 022 gives 0644. An existing file of
  // that name stays untouched until Commit.
  return std::make_unique<Output>(*this, path, options.mode & ~umask_ & 0777u, false);
}

// The same refusals as CreateOutput, but without a step: it creates nothing, is not counted and
// cannot be made to fail by a planned fault.
void MemoryFileSystem::CheckOutput(const std::string& path) {
  if (folders_.count(path) != 0) throw qsomend::FileError("write", path, EISDIR);
  if (const auto found = files_.find(path); found != files_.end() && found->second.special) return;
  const std::string folder = qsomend::FolderOf(path);
  if (files_.count(folder) != 0) throw qsomend::FileError("create", path, ENOTDIR);
  if (folders_.count(folder) == 0) throw qsomend::FileError("create", path, ENOENT);
}

void MemoryFileSystem::Rename(const std::string& from, const std::string& to) {
  Step(FileStep::kRename, "rename", from);
  const auto found = files_.find(from);
  if (found == files_.end()) throw qsomend::FileError("rename", from, ENOENT);
  if (folders_.count(to) != 0) throw qsomend::FileError("rename", from, EISDIR);
  if (folders_.count(qsomend::FolderOf(to)) == 0) {
    throw qsomend::FileError("rename", from, ENOENT);
  }
  // Moved out before the erase, which ends the iterator. The node keeps its inode and mode under
  // the new name, and renaming a file to itself also works.
  Node node = std::move(found->second);
  files_.erase(found);
  files_[to] = std::move(node);
}

void MemoryFileSystem::MakeFolders(const std::string& path) {
  if (files_.count(path) != 0) throw qsomend::FileError("create", path, ENOTDIR);
  AddFolder(path);
}

}  // namespace qsomend::testing
