#include "engine/file_system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <random>

#include "engine/error.h"

namespace qsomend {

std::string IoErrorText(int errorCode) {
  switch (errorCode) {
    case ENOENT:
      return "File not found";
    case ENOTDIR:
    case ENAMETOOLONG:
    case EINVAL:
    case ELOOP:
      return "Invalid filename";
    case EMFILE:
    case ENFILE:
      return "Too many open files";
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
      return "File access denied";
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return "Disk full";
    default:
      return "I/O error " + std::to_string(errorCode);
  }
}

std::string FolderOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

namespace {

[[noreturn]] void ThrowErrno() {
  throw Error(IoErrorText(errno));
}

class PosixInput final : public InputFile {
 public:
  explicit PosixInput(int fd) : fd_(fd) {}
  ~PosixInput() override { ::close(fd_); }
  PosixInput(const PosixInput&) = delete;
  PosixInput& operator=(const PosixInput&) = delete;

  std::size_t Read(char* buffer, std::size_t size) override {
    for (;;) {
      const auto got = ::read(fd_, buffer, size);
      if (got >= 0) return static_cast<std::size_t>(got);
      if (errno != EINTR) ThrowErrno();
    }
  }

 private:
  int fd_;
};

class PosixOutput final : public OutputFile {
 public:
  explicit PosixOutput(int fd) : fd_(fd) {}
  ~PosixOutput() override {
    if (fd_ >= 0) ::close(fd_);
  }
  PosixOutput(const PosixOutput&) = delete;
  PosixOutput& operator=(const PosixOutput&) = delete;

  void Write(std::string_view bytes) override {
    while (!bytes.empty()) {
      const auto put = ::write(fd_, bytes.data(), bytes.size());
      if (put < 0) {
        if (errno == EINTR) continue;
        ThrowErrno();
      }
      bytes.remove_prefix(static_cast<std::size_t>(put));
    }
  }

  void CloseUnsynced() override {
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) ThrowErrno();
  }

  void Close() override {
    const int fd = fd_;
    fd_ = -1;
    // The data must be on the disk before the rename makes it the result.
    if (::fsync(fd) != 0 && errno != EINVAL && errno != EROFS) {
      const int saved = errno;
      ::close(fd);
      throw Error(IoErrorText(saved));
    }
    if (::close(fd) != 0) ThrowErrno();
  }

 private:
  int fd_;
};

class PosixFileSystem final : public FileSystem {
 public:
  bool IsFile(const std::string& path) override {
    struct stat info {};
    return !path.empty() && ::stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
  }

  std::unique_ptr<InputFile> OpenRead(const std::string& path) override {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) ThrowErrno();
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
      ::close(fd);
      throw Error(IoErrorText(EISDIR));
    }
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    return std::make_unique<PosixInput>(fd);
  }

  std::unique_ptr<OutputFile> CreateTemporary(const std::string& nearPath,
                                              std::string& tempPath) override {
    const std::string folder = FolderOf(nearPath);
    const auto slash = nearPath.find_last_of('/');
    const std::string name = slash == std::string::npos ? nearPath : nearPath.substr(slash + 1);
    std::random_device seed;
    std::mt19937_64 random(seed());
    for (int attempt = 0; attempt < 100; ++attempt) {
      char suffix[17];
      std::snprintf(suffix, sizeof suffix, "%016llx", static_cast<unsigned long long>(random()));
      std::string candidate = folder + "/." + name + "." + suffix + ".tmp";
      const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      if (fd >= 0) {
        tempPath = std::move(candidate);
        return std::make_unique<PosixOutput>(fd);
      }
      if (errno != EEXIST) ThrowErrno();
    }
    ThrowErrno();
  }

  void Rename(const std::string& from, const std::string& to) override {
    if (::rename(from.c_str(), to.c_str()) != 0) ThrowErrno();
  }

  void Remove(const std::string& path) noexcept override { ::unlink(path.c_str()); }

  void MakeFolders(const std::string& path) override {
    if (path.empty()) return;
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) {
      if (S_ISDIR(info.st_mode)) return;
      throw Error(IoErrorText(ENOTDIR));
    }
    const std::string parent = FolderOf(path);
    if (parent != path && parent != "." && parent != "/") MakeFolders(parent);
    if (::mkdir(path.c_str(), 0777) != 0 && errno != EEXIST) ThrowErrno();
  }
};

}  // namespace

FileSystem& RealFileSystem() {
  static PosixFileSystem instance;
  return instance;
}

}  // namespace qsomend
