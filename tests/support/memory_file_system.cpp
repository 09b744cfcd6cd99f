#include "tests/support/memory_file_system.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include "engine/error.h"

namespace qsomend::testing {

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
  Input(MemoryFileSystem& owner, std::string bytes) : owner_(owner), bytes_(std::move(bytes)) {}

  std::size_t Read(char* buffer, std::size_t size) override {
    owner_.Step(FileStep::kRead);
    const std::size_t n = std::min({size, owner_.readChunk_, bytes_.size() - at_});
    std::memcpy(buffer, bytes_.data() + at_, n);
    at_ += n;
    ++owner_.traffic_.readCalls;
    owner_.traffic_.bytesRead += n;
    return n;
  }

 private:
  MemoryFileSystem& owner_;
  std::string bytes_;  // a snapshot: the run must not see its own writes
  std::size_t at_ = 0;
};

class MemoryFileSystem::Output final : public qsomend::OutputFile {
 public:
  Output(MemoryFileSystem& owner, std::string path) : owner_(owner), path_(std::move(path)) {
    ++owner_.openOutputs_;
  }
  ~Output() override {
    if (open_) --owner_.openOutputs_;
  }
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;

  void Write(std::string_view bytes) override {
    if (!open_) throw qsomend::Error("test file system: write after close");
    owner_.Step(FileStep::kWrite);
    auto found = owner_.files_.find(path_);
    if (found == owner_.files_.end()) throw qsomend::Error(qsomend::IoErrorText(ENOENT));
    std::size_t fits = bytes.size();
    if (owner_.capacity_ && owner_.used_ + fits > *owner_.capacity_) {
      fits = static_cast<std::size_t>(*owner_.capacity_ - owner_.used_);
    }
    found->second.append(bytes.substr(0, fits));
    owner_.used_ += fits;
    ++owner_.traffic_.writeCalls;
    owner_.traffic_.bytesWritten += fits;
    if (fits < bytes.size()) throw qsomend::Error(qsomend::IoErrorText(ENOSPC));
  }

  void Close() override {
    if (!open_) throw qsomend::Error("test file system: closed twice");
    open_ = false;
    --owner_.openOutputs_;
    owner_.Step(FileStep::kClose);
  }

 private:
  MemoryFileSystem& owner_;
  std::string path_;
  bool open_ = true;
};

MemoryFileSystem::MemoryFileSystem() {
  folders_.insert("/");
  folders_.insert(".");
}

void MemoryFileSystem::AddFile(const std::string& path, std::string bytes) {
  AddFolder(qsomend::FolderOf(path));
  files_[path] = std::move(bytes);
}

void MemoryFileSystem::AddFolder(const std::string& path) {
  std::string folder = path;
  while (folders_.insert(folder).second) {
    const std::string parent = qsomend::FolderOf(folder);
    if (parent == folder) break;
    folder = parent;
  }
}

void MemoryFileSystem::RemoveFolder(const std::string& path) {
  const std::string prefix = path + "/";
  std::erase_if(files_, [&](const auto& f) { return f.first.rfind(prefix, 0) == 0; });
  std::erase_if(folders_,
                [&](const std::string& f) { return f == path || f.rfind(prefix, 0) == 0; });
}

std::optional<std::string> MemoryFileSystem::Contents(const std::string& path) const {
  const auto found = files_.find(path);
  if (found == files_.end()) return std::nullopt;
  return found->second;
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
  faults_[step] = {calls_[step] + nth, errorCode};
}

void MemoryFileSystem::Step(FileStep step) {
  const int call = ++calls_[step];
  const auto fault = faults_.find(step);
  if (fault != faults_.end() && fault->second.first == call) {
    throw qsomend::Error(qsomend::IoErrorText(fault->second.second));
  }
}

bool MemoryFileSystem::IsFile(const std::string& path) {
  return files_.count(path) != 0;
}

std::unique_ptr<qsomend::InputFile> MemoryFileSystem::OpenRead(const std::string& path) {
  Step(FileStep::kOpenRead);
  if (folders_.count(path) != 0) throw qsomend::Error(qsomend::IoErrorText(EISDIR));
  const auto found = files_.find(path);
  if (found == files_.end()) throw qsomend::Error(qsomend::IoErrorText(ENOENT));
  ++traffic_.opens;
  return std::make_unique<Input>(*this, found->second);
}

std::unique_ptr<qsomend::OutputFile> MemoryFileSystem::CreateTemporary(const std::string& nearPath,
                                                                       std::string& tempPath) {
  Step(FileStep::kCreate);
  const std::string folder = qsomend::FolderOf(nearPath);
  if (folders_.count(folder) == 0) throw qsomend::Error(qsomend::IoErrorText(ENOENT));
  const auto slash = nearPath.find_last_of('/');
  const std::string name = slash == std::string::npos ? nearPath : nearPath.substr(slash + 1);
  std::string candidate;
  do {
    candidate = folder + "/." + name + "." + std::to_string(++tempCounter_) + ".tmp";
  } while (files_.count(candidate) != 0);
  files_[candidate];
  tempPath = candidate;
  return std::make_unique<Output>(*this, candidate);
}

void MemoryFileSystem::Rename(const std::string& from, const std::string& to) {
  Step(FileStep::kRename);
  const auto found = files_.find(from);
  if (found == files_.end()) throw qsomend::Error(qsomend::IoErrorText(ENOENT));
  if (folders_.count(to) != 0) throw qsomend::Error(qsomend::IoErrorText(EISDIR));
  if (folders_.count(qsomend::FolderOf(to)) == 0) {
    throw qsomend::Error(qsomend::IoErrorText(ENOENT));
  }
  std::string bytes = std::move(found->second);
  files_.erase(found);
  files_[to] = std::move(bytes);
}

void MemoryFileSystem::Remove(const std::string& path) noexcept {
  const auto found = files_.find(path);
  if (found == files_.end()) return;
  used_ -= std::min<std::uint64_t>(used_, found->second.size());
  files_.erase(found);
}

void MemoryFileSystem::MakeFolders(const std::string& path) {
  if (files_.count(path) != 0) throw qsomend::Error(qsomend::IoErrorText(ENOTDIR));
  AddFolder(path);
}

}  // namespace qsomend::testing
