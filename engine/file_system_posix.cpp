// SPDX-License-Identifier: GPL-3.0-or-later
// The real file system over POSIX (Linux).
//
// An output to a regular file is built in an unnamed file in the output's folder (O_TMPFILE),
// which vanishes with the process whatever ends it, and linked in under the output's name once
// finished. Where the disk refuses unnamed files, a named temporary file takes its place; every
// signal whose default action ends the program removes it before the program ends.
#include <fcntl.h>
#include <limits.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <vector>

#include "engine/file_system.h"
#include "engine/file_system_posix_case.h"
#include "engine/file_system_posix_signals.h"

namespace qsomend {

namespace {

// A short name of fixed length beside the output, so that the longest name the output can
// have stays usable.
std::string TemporaryName(const std::string& folder) {
  thread_local std::mt19937_64 random(std::random_device{}());
  char name[32];
  std::snprintf(name, sizeof name, "/.qsomend-%08llx.tmp",
                static_cast<unsigned long long>(random() & 0xffffffffULL));
  return folder + name;
}

FileIdentity IdentityOf(const struct stat& info) {
  FileIdentity identity;
  if (S_ISREG(info.st_mode)) {
    identity.kind = FileIdentity::Kind::kRegular;
  } else if (S_ISDIR(info.st_mode)) {
    identity.kind = FileIdentity::Kind::kFolder;
  } else if (S_ISCHR(info.st_mode)) {
    identity.kind = FileIdentity::Kind::kCharacterDevice;
  } else {
    identity.kind = FileIdentity::Kind::kOther;
  }
  identity.device = static_cast<std::uint64_t>(info.st_dev);
  identity.inode = static_cast<std::uint64_t>(info.st_ino);
  identity.mode = static_cast<unsigned>(info.st_mode & 0777);
  return identity;
}

// The descriptor of this process that path names as its entry under /proc (reached as
// /dev/stdout, /dev/fd/3 or /proc/self/fd/3), or -1.
int OwnDescriptor(const std::string& path) {
  char folder[PATH_MAX];
  if (::realpath(FolderOf(path).c_str(), folder) == nullptr) return -1;
  const std::string own = "/proc/" + std::to_string(::getpid());
  const std::string_view in(folder);
  const bool descriptors =
      in == own + "/fd" || (in.starts_with(own + "/task/") && in.ends_with("/fd"));
  const std::string name = path.substr(path.find_last_of('/') + 1);
  if (!descriptors || name.empty() || name.size() > 9 ||
      name.find_first_not_of("0123456789") != std::string::npos) {
    return -1;
  }
  return std::stoi(name);
}

// Where the symbolic links at the end of a path lead, followed one by one.
struct LinkEnd {
  std::string path;     // the last name of the chain: the file itself, or what nothing is at
  int descriptor = -1;  // the chain reached a descriptor of this process
  bool loops = false;
};

LinkEnd FollowLinks(const std::string& path) {
  LinkEnd end{path};
  for (int hops = 0; hops < 40; ++hops) {
    struct stat info {};
    if (::lstat(end.path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return end;
    end.descriptor = OwnDescriptor(end.path);
    if (end.descriptor >= 0) return end;
    char target[PATH_MAX];
    const auto size = ::readlink(end.path.c_str(), target, sizeof target);
    if (size <= 0 || static_cast<std::size_t>(size) >= sizeof target) return end;
    std::string next(target, static_cast<std::size_t>(size));
    if (next[0] != '/') next = FolderOf(end.path) + "/" + next;
    end.path = std::move(next);
  }
  end.loops = true;
  return end;
}

bool IsLink(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

std::string NormalisedPath(std::string path) {
  namespace fs = std::filesystem;
  // A link that leads nowhere (yet) names the file that a write would make.
  if (IsLink(path)) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) path = FollowLinks(path).path;
  }
  std::error_code error;
  const fs::path absolute = fs::absolute(path, error);
  if (error) return fs::path(path).lexically_normal().string();
  const fs::path resolved = fs::weakly_canonical(absolute, error);
  return (error ? absolute.lexically_normal() : resolved).string();
}

// The path as identities compare it: normalised, and in one case where its folder ignores
// case.
std::string ComparablePath(const std::string& path) {
  std::string normalised = NormalisedPath(path);
  const std::string_view name = std::string_view(normalised).substr(FileNameStart(normalised));
  if (FolderIgnoresCase(FolderOf(normalised), name)) return FoldedCase(normalised);
  return normalised;
}

FileIdentity IdentifyPath(const std::string& path) {
  struct stat info {};
  FileIdentity identity;
  if (::stat(path.c_str(), &info) == 0) {
    identity = IdentityOf(info);
  } else {
    identity.error = errno;
  }
  identity.path = ComparablePath(path);
  return identity;
}

// What the disk would refuse only at the end of a run, found before it starts: a name longer
// than the folder takes, and in a sticky folder (/tmp) another user's file, which only its
// owner (or the folder's) may replace. file: where the output goes; path: its name in messages.
void CheckNameAndOwner(const std::string& file, const std::string& path) {
  const std::string folder = FolderOf(file);
  const std::size_t name = file.size() - FileNameStart(file);
  const long longest = ::pathconf(folder.c_str(), _PC_NAME_MAX);
  if (longest > 0 && name > static_cast<std::size_t>(longest)) {
    throw FileError("create", path, ENAMETOOLONG);
  }
  struct stat folderInfo {};
  struct stat fileInfo {};
  if (::stat(folder.c_str(), &folderInfo) != 0 || (folderInfo.st_mode & S_ISVTX) == 0) return;
  if (::lstat(file.c_str(), &fileInfo) != 0) return;
  const uid_t me = ::geteuid();
  if (me != 0 && fileInfo.st_uid != me && folderInfo.st_uid != me) {
    throw FileError("replace", path, EPERM);
  }
}

// What an output path names, its links followed: the file to write (replace or make), or a
// descriptor of this process to write into. Throws for a link that leads nowhere.
struct OutputPlace {
  std::string file;
  int descriptor = -1;
};

OutputPlace PlaceOf(const std::string& path) {
  if (!IsLink(path)) return {path};
  const LinkEnd end = FollowLinks(path);
  if (end.loops) throw FileError("write", path, ELOOP);
  if (end.descriptor >= 0) {
    struct stat info {};
    if (::fstat(end.descriptor, &info) != 0) throw FileError("write", path, errno);
    if (S_ISDIR(info.st_mode)) throw FileError("write", path, EISDIR);
    return {path, end.descriptor};
  }
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) throw FileError("write", path, errno);
  return {end.path};
}

FileIdentity IdentifyStream(int fd, const char* name) {
  struct stat info {};
  FileIdentity identity;
  if (::fstat(fd, &info) == 0) identity = IdentityOf(info);
  identity.path = name;
  return identity;
}

class PosixInput final : public InputFile {
 public:
  // owned: closed with this object (standard input is not).
  PosixInput(int fd, bool owned, std::string path, FileIdentity identity)
      : fd_(fd), owned_(owned), path_(std::move(path)), identity_(std::move(identity)) {}
  ~PosixInput() override {
    if (owned_) ::close(fd_);
  }
  PosixInput(const PosixInput&) = delete;
  PosixInput& operator=(const PosixInput&) = delete;

  std::size_t Read(char* buffer, std::size_t size) override {
    for (;;) {
      const auto got = ::read(fd_, buffer, size);
      if (got >= 0) return static_cast<std::size_t>(got);
      if (errno != EINTR) throw FileError("read", path_, errno);
    }
  }

  [[nodiscard]] FileIdentity Identity() const override { return identity_; }

  [[nodiscard]] std::unique_ptr<InputFile> ReadAgain() override;

 private:
  int fd_;
  bool owned_;
  std::string path_;
  FileIdentity identity_;
};

// Reads an open regular file by position, leaving the file's own position alone.
class PositionalInput final : public InputFile {
 public:
  PositionalInput(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}

  std::size_t Read(char* buffer, std::size_t size) override {
    for (;;) {
      const auto got = ::pread(fd_, buffer, size, offset_);
      if (got >= 0) {
        offset_ += got;
        return static_cast<std::size_t>(got);
      }
      if (errno != EINTR) throw FileError("read", path_, errno);
    }
  }

 private:
  int fd_;  // owned by the reader it came from, which outlives this one
  std::string path_;
  off_t offset_ = 0;
};

std::unique_ptr<InputFile> PosixInput::ReadAgain() {
  if (identity_.kind != FileIdentity::Kind::kRegular) return nullptr;
  return std::make_unique<PositionalInput>(fd_, path_);
}

void WriteAll(int fd, std::string_view bytes, const std::string& path) {
  while (!bytes.empty()) {
    const auto put = ::write(fd, bytes.data(), bytes.size());
    if (put < 0) {
      if (errno == EINTR) continue;
      throw FileError("write", path, errno);
    }
    bytes.remove_prefix(static_cast<std::size_t>(put));
  }
}

// Standard output, a FIFO or a device: written into as it stands.
class StreamOutput final : public OutputFile {
 public:
  StreamOutput(int fd, bool owned, std::string path)
      : fd_(fd), owned_(owned), path_(std::move(path)) {}
  ~StreamOutput() override {
    if (owned_ && fd_ >= 0) ::close(fd_);
  }
  StreamOutput(const StreamOutput&) = delete;
  StreamOutput& operator=(const StreamOutput&) = delete;

  void Write(std::string_view bytes) override { WriteAll(fd_, bytes, path_); }

  void Commit() override {
    if (!owned_) return;
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) throw FileError("write", path_, errno);
  }

  [[nodiscard]] bool Replaceable() const override { return false; }

 private:
  int fd_;
  bool owned_;
  std::string path_;
};

// Replaces the file at file (named path in messages) by the one at temporary in one step; the
// temporary name is gone either way. slot: its registration with Temporaries, dropped once the
// name is gone.
void ReplaceWith(const std::string& temporary, int slot, const std::string& file,
                 const std::string& path) {
  const SignalsHeld held;
  if (::rename(temporary.c_str(), file.c_str()) != 0) {
    const int saved = errno;
    ::unlink(temporary.c_str());
    Temporaries::Drop(slot);
    throw FileError("replace", path, saved);
  }
  Temporaries::Drop(slot);
}

// Built in a file without a name, which the system removes when it is closed unlinked; only
// Commit gives it one.
class UnnamedOutput final : public OutputFile {
 public:
  // file: where it goes (an output path's links followed); path: its name in messages.
  UnnamedOutput(int fd, std::string file, std::string path, const OutputOptions& options)
      : fd_(fd), file_(std::move(file)), path_(std::move(path)), sync_(options.sync) {}
  ~UnnamedOutput() override {
    if (fd_ >= 0) ::close(fd_);
  }
  UnnamedOutput(const UnnamedOutput&) = delete;
  UnnamedOutput& operator=(const UnnamedOutput&) = delete;

  void Write(std::string_view bytes) override { WriteAll(fd_, bytes, path_); }

  void Commit() override {
    if (sync_ && ::fsync(fd_) != 0 && errno != EINVAL && errno != EROFS) {
      throw FileError("write", path_, errno);
    }
    // The file is reached through its descriptor's entry under /proc: linking it there needs
    // no privilege, unlike linking the descriptor itself.
    const std::string self = "/proc/self/fd/" + std::to_string(fd_);
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, file_.c_str(), AT_SYMLINK_FOLLOW) != 0) {
      if (errno != EEXIST) throw FileError("create", path_, errno);
      // An earlier output: linked in beside it under a short name, then renamed over it.
      const std::string folder = FolderOf(file_);
      for (int attempt = 0;; ++attempt) {
        const std::string temporary = TemporaryName(folder);
        const int slot = Temporaries::Add(temporary);
        const SignalsHeld held;
        if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, temporary.c_str(), AT_SYMLINK_FOLLOW) == 0) {
          ReplaceWith(temporary, slot, file_, path_);
          break;
        }
        const int saved = errno;
        Temporaries::Drop(slot);
        if (saved != EEXIST || attempt == 100) throw FileError("replace", path_, saved);
      }
    }
    // Closing a local file reports nothing that the writes did not: the file is linked in.
    ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
  std::string file_;
  std::string path_;
  bool sync_;
};

// Built under a short temporary name beside the output, which a SIGINT, SIGTERM or SIGHUP
// removes before the program ends.
class NamedOutput final : public OutputFile {
 public:
  static std::unique_ptr<OutputFile> Create(const std::string& file, const std::string& path,
                                            const OutputOptions& options) {
    const std::string folder = FolderOf(file);
    for (int attempt = 0;; ++attempt) {
      std::string temporary = TemporaryName(folder);
      // Registered before it exists, so that no signal finds it unregistered.
      const int slot = Temporaries::Add(temporary);
      const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                            static_cast<mode_t>(options.mode));
      if (fd >= 0) {
        return std::unique_ptr<OutputFile>(
            new NamedOutput(fd, std::move(temporary), slot, file, path, options));
      }
      const int saved = errno;
      Temporaries::Drop(slot);
      if (saved != EEXIST || attempt == 100) throw FileError("create", path, saved);
    }
  }

  ~NamedOutput() override {
    if (fd_ >= 0) ::close(fd_);
    if (slot_ == kCommitted) return;
    const SignalsHeld held;
    ::unlink(temporary_.c_str());
    Temporaries::Drop(slot_);
  }
  NamedOutput(const NamedOutput&) = delete;
  NamedOutput& operator=(const NamedOutput&) = delete;

  void Write(std::string_view bytes) override { WriteAll(fd_, bytes, path_); }

  void Commit() override {
    if (sync_ && ::fsync(fd_) != 0 && errno != EINVAL && errno != EROFS) {
      throw FileError("write", path_, errno);
    }
    const int fd = fd_;
    fd_ = -1;
    // A network disk may report a failed write only now.
    if (::close(fd) != 0) throw FileError("write", path_, errno);
    const int slot = slot_;
    slot_ = kCommitted;
    ReplaceWith(temporary_, slot, file_, path_);
  }

 private:
  static constexpr int kCommitted = -2;

  NamedOutput(int fd, std::string temporary, int slot, std::string file, std::string path,
              const OutputOptions& options)
      : fd_(fd),
        temporary_(std::move(temporary)),
        slot_(slot),
        file_(std::move(file)),
        path_(std::move(path)),
        sync_(options.sync) {}

  int fd_;
  std::string temporary_;
  int slot_;
  std::string file_;
  std::string path_;
  bool sync_;
};

class PosixFileSystem final : public FileSystem {
 public:
  explicit PosixFileSystem(bool unnamedFiles) : unnamedFiles_(unnamedFiles) {}

  bool IsFile(const std::string& path) override {
    if (path == kStandardStream) return true;
    struct stat info {};
    return !path.empty() && ::stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
  }

  FileIdentity IdentifySource(const std::string& path) override {
    if (path != kStandardStream) return IdentifyPath(path);
    FileIdentity identity = IdentifyStream(STDIN_FILENO, "<standard input>");
    identity.mode = 0666;
    return identity;
  }

  FileIdentity IdentifyOutput(const std::string& path) override {
    if (path == kStandardStream) return IdentifyStream(STDOUT_FILENO, "<standard output>");
    return IdentifyPath(path);
  }

  std::unique_ptr<InputFile> OpenRead(const std::string& path) override {
    if (path == kStandardStream) {
      return std::make_unique<PosixInput>(STDIN_FILENO, false, path, IdentifySource(path));
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) throw FileError("open", path, errno);
    struct stat info {};
    if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
      const int code = S_ISDIR(info.st_mode) ? EISDIR : errno;
      ::close(fd);
      throw FileError("read", path, code);
    }
    FileIdentity identity = IdentityOf(info);
    identity.path = ComparablePath(path);
    if (S_ISREG(info.st_mode)) ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    return std::make_unique<PosixInput>(fd, true, path, std::move(identity));
  }

  std::unique_ptr<OutputFile> CreateOutput(const std::string& path,
                                           const OutputOptions& options) override {
    if (path == kStandardStream) return std::make_unique<StreamOutput>(STDOUT_FILENO, false, path);
    const OutputPlace place = PlaceOf(path);
    if (place.descriptor >= 0) return std::make_unique<StreamOutput>(place.descriptor, false, path);
    const std::string& file = place.file;
    struct stat info {};
    if (::stat(file.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
      if (S_ISDIR(info.st_mode)) throw FileError("write", path, EISDIR);
      const bool atOnce = S_ISFIFO(info.st_mode) && !options.waitForReader;
      const int fd =
          ::open(file.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | (atOnce ? O_NONBLOCK : 0));
      if (fd < 0 && atOnce && errno == ENXIO) {
        throw Error("cannot open " + path + ": no program reads from this FIFO");
      }
      if (fd < 0) throw FileError("open", path, errno);
      // Written as any stream is, waiting while the reader is behind.
      if (atOnce) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
      return std::make_unique<StreamOutput>(fd, true, path);
    }
    CheckNameAndOwner(file, path);
    if (unnamedFiles_ && ProcessFolderAvailable()) {
      const int fd = ::open(FolderOf(file).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC,
                            static_cast<mode_t>(options.mode));
      if (fd >= 0) return std::make_unique<UnnamedOutput>(fd, file, path, options);
      // Disks and systems without unnamed files say so in one of these ways.
      if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
        throw FileError("create", path, errno);
      }
    }
    return NamedOutput::Create(file, path, options);
  }

  void CheckOutput(const std::string& path) override {
    if (path == kStandardStream) return;
    const OutputPlace place = PlaceOf(path);
    if (place.descriptor >= 0) return;
    const std::string& file = place.file;
    struct stat info {};
    if (::stat(file.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
      if (S_ISDIR(info.st_mode)) throw FileError("write", path, EISDIR);
      // Opening a FIFO would wait for its reader: whether it may be written is enough.
      if (::access(file.c_str(), W_OK) != 0) throw FileError("open", path, errno);
      return;
    }
    // A new file in the folder, or one that replaces a regular file there.
    const std::string folder = FolderOf(file);
    if (::stat(folder.c_str(), &info) != 0) throw FileError("create", path, errno);
    if (!S_ISDIR(info.st_mode)) throw FileError("create", path, ENOTDIR);
    if (::access(folder.c_str(), W_OK | X_OK) != 0) throw FileError("create", path, errno);
    CheckNameAndOwner(file, path);
  }

  void Rename(const std::string& from, const std::string& to) override {
    if (::rename(from.c_str(), to.c_str()) != 0) throw FileError("rename", from, errno);
  }

  void MakeFolders(const std::string& path) override {
    if (path.empty()) return;
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) {
      if (S_ISDIR(info.st_mode)) return;
      throw FileError("create", path, ENOTDIR);
    }
    const std::string parent = FolderOf(path);
    if (parent != path && parent != "." && parent != "/") MakeFolders(parent);
    if (::mkdir(path.c_str(), 0777) != 0 && errno != EEXIST) throw FileError("create", path, errno);
  }

 private:
  // Linking an unnamed file in goes through /proc, which a container may lack.
  static bool ProcessFolderAvailable() {
    static const bool available = ::access("/proc/self/fd", X_OK) == 0;
    return available;
  }

  bool unnamedFiles_;
};

}  // namespace

std::string SystemErrorText(int errorCode) {
  const char* text = ::strerrordesc_np(errorCode);
  return text != nullptr ? text : "Unknown error " + std::to_string(errorCode);
}

std::string EnvironmentVariable(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string() : std::string(value);
}

std::string HomeFolder() {
  std::string home = EnvironmentVariable("HOME");
  if (!home.empty()) return home;
  // As a login shell would have set HOME: from the user database.
  std::vector<char> buffer(16384);
  struct passwd entry {};
  struct passwd* found = nullptr;
  if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 &&
      found != nullptr && found->pw_dir != nullptr) {
    home = found->pw_dir;
  }
  return home;
}

std::string ProgramFolder() {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error || !program.is_absolute()) return {};
  return program.parent_path().string();
}

FileSystem& RealFileSystem() {
  static PosixFileSystem instance(true);
  return instance;
}

FileSystem& NamedTemporaryFileSystem() {
  static PosixFileSystem instance(false);
  return instance;
}

}  // namespace qsomend
