// SPDX-License-Identifier: GPL-3.0-or-later
// The real file system over Windows.
//
// An output to a regular file is built in a temporary file beside it whose deletion is set
// from the start, so that the system deletes it when its last handle closes: the process
// ended by Ctrl+C, Ctrl+Break, its console closed, a failure or a kill leaves nothing. Commit
// takes the deletion back and renames the file over the output in one step, console events
// held off between the two.
//
// Paths are UTF-8 inside and UTF-16 here, each handed to the system whole and in the \\?\ form,
// so that paths past 260 characters work. Files are told apart by volume serial number and
// file index, so that every spelling of a name (case, "/" or "\\", ".\\", \\?\, an 8.3 name,
// a hard link, a symbolic link or junction) is one file; every Windows disk ignores case, so
// identities compare paths in one case, also for files that do not exist yet.
#include <windows.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <random>
#include <vector>

#include "engine/file_system.h"
#include "engine/utf8.h"

namespace qsomend {
namespace {

std::wstring Wide(std::string_view text) {
  const std::u16string wide = Utf16FromUtf8(text);
  return std::wstring(wide.begin(), wide.end());
}

std::string Narrow(std::wstring_view text) {
  return Utf8FromUtf16(std::u16string(text.begin(), text.end()));
}

int LastError() {
  return WindowsErrorCode(::GetLastError());
}

bool NotFound(DWORD code) {
  return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND;
}

class Handle {
 public:
  explicit Handle(HANDLE handle = INVALID_HANDLE_VALUE) : handle_(handle) {}
  ~Handle() {
    if (Valid()) ::CloseHandle(handle_);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  [[nodiscard]] bool Valid() const { return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr; }
  [[nodiscard]] HANDLE Get() const { return handle_; }
  HANDLE Release() { return std::exchange(handle_, INVALID_HANDLE_VALUE); }

 private:
  HANDLE handle_;
};

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
constexpr std::wstring_view kLongForm = L"\\\\?\\";
constexpr std::wstring_view kDeviceForm = L"\\\\.\\";

// The system's full path of path ("log.adi" -> "C:\\logs\\log.adi", "NUL" -> "\\\\.\\NUL"), or
// path itself when the system makes none of it.
std::wstring FullPath(const std::wstring& path) {
  const DWORD size = ::GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (size == 0) return path;
  std::wstring full(size, L'\0');
  const DWORD length = ::GetFullPathNameW(path.c_str(), size, full.data(), nullptr);
  if (length == 0 || length >= size) return path;
  full.resize(length);
  return full;
}

// The path as the system is given it: full and in the long form (\\?\C:\..., \\?\UNC\...),
// or a device's own (\\.\NUL, \\.\CON).
std::wstring SystemPath(const std::string& path) {
  const std::wstring wide = Wide(path);
  if (wide.starts_with(kLongForm) || wide.starts_with(kDeviceForm)) return wide;
  const std::wstring full = FullPath(wide);
  if (full.starts_with(kLongForm) || full.starts_with(kDeviceForm)) return full;
  if (full.starts_with(L"\\\\")) return std::wstring(kLongForm) + L"UNC" + full.substr(1);
  return std::wstring(kLongForm) + full;
}

bool IsDevice(const std::wstring& systemPath) {
  return systemPath.starts_with(kDeviceForm);
}

// Opens what path names to look at it, a folder too, links followed.
Handle OpenToLookAt(const std::wstring& systemPath) {
  return Handle(::CreateFileW(systemPath.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
}

// The path of an open file as the disk has it: its links followed, its names long.
std::wstring FinalPath(HANDLE file, const std::wstring& otherwise) {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length =
        ::GetFinalPathNameByHandleW(file, path.data(), static_cast<DWORD>(path.size()), 0);
    if (length == 0) return otherwise;
    if (length < path.size()) {
      path.resize(length);
      return path;
    }
    path.resize(length + 1);
  }
}

// Where the last name of a long-form or device path starts; npos for a root or a device.
std::size_t LastNameStart(const std::wstring& systemPath) {
  const std::size_t separator = systemPath.find_last_of(L'\\');
  // "\\?\C:" and "\\?\UNC\server\share" are roots: a name needs a folder above it.
  const std::size_t rootEnd = systemPath.starts_with(L"\\\\?\\UNC\\")
                                  ? systemPath.find(L'\\', systemPath.find(L'\\', 8) + 1)
                                  : kLongForm.size() + 2;
  if (separator == std::wstring::npos || rootEnd == std::wstring::npos || separator < rootEnd) {
    return std::wstring::npos;
  }
  return separator + 1;
}

// The folder of a long-form path, without its separator (a root keeps it).
std::wstring FolderOfSystemPath(const std::wstring& systemPath) {
  const std::size_t start = LastNameStart(systemPath);
  if (start == std::wstring::npos) return systemPath;
  std::wstring folder = systemPath.substr(0, start - 1);
  if (folder.size() == kLongForm.size() + 2) folder += L'\\';  // "\\?\C:" is "\\?\C:\"
  return folder;
}

// The path of what exists of systemPath as the disk has it, the rest as given.
std::wstring ResolvedPath(const std::wstring& systemPath) {
  if (const Handle there = OpenToLookAt(systemPath); there.Valid()) {
    return FinalPath(there.Get(), systemPath);
  }
  const std::size_t start = LastNameStart(systemPath);
  if (start == std::wstring::npos) return systemPath;
  std::wstring folder = ResolvedPath(systemPath.substr(0, start - 1));
  if (!folder.ends_with(L'\\')) folder += L'\\';
  return folder + systemPath.substr(start);
}

// Names in one case, as the disks compare them.
std::wstring FoldedCase(const std::wstring& text) {
  if (text.empty()) return text;
  const int size = static_cast<int>(text.size());
  std::wstring folded(text.size(), L'\0');
  const int length = ::LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, text.data(), size,
                                     folded.data(), size, nullptr, nullptr, 0);
  if (length != size) return text;
  return folded;
}

std::string ComparablePath(const std::wstring& systemPath) {
  return Narrow(FoldedCase(ResolvedPath(systemPath)));
}

FileIdentity IdentityOf(HANDLE file) {
  FileIdentity identity;
  identity.mode = 0666;
  switch (::GetFileType(file)) {
    case FILE_TYPE_CHAR:
      identity.kind = FileIdentity::Kind::kCharacterDevice;
      return identity;
    case FILE_TYPE_DISK: {
      BY_HANDLE_FILE_INFORMATION info{};
      if (::GetFileInformationByHandle(file, &info) == 0) break;
      const bool folder = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
      identity.kind = folder ? FileIdentity::Kind::kFolder : FileIdentity::Kind::kRegular;
      identity.device = info.dwVolumeSerialNumber;
      identity.inode = (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow;
      return identity;
    }
    default:
      break;
  }
  // A pipe, or a file without numbers: never taken for another.
  static std::uint64_t unnumbered = 0;
  identity.kind = FileIdentity::Kind::kOther;
  identity.device = ~std::uint64_t{0};
  identity.inode = ++unnumbered;
  return identity;
}

FileIdentity IdentifyPath(const std::string& path) {
  const std::wstring system = SystemPath(path);
  FileIdentity identity;
  if (const Handle there = OpenToLookAt(system); there.Valid()) {
    identity = IdentityOf(there.Get());
    identity.path = IsDevice(system) ? Narrow(FoldedCase(system))
                                     : Narrow(FoldedCase(FinalPath(there.Get(), system)));
    return identity;
  }
  const DWORD code = ::GetLastError();
  identity.error = NotFound(code) ? ENOENT : WindowsErrorCode(code);
  identity.path = ComparablePath(system);
  return identity;
}

FileIdentity IdentifyStream(DWORD which, const char* name) {
  FileIdentity identity;
  const HANDLE stream = ::GetStdHandle(which);
  if (stream != nullptr && stream != INVALID_HANDLE_VALUE) identity = IdentityOf(stream);
  identity.mode = 0666;
  identity.path = name;
  return identity;
}

// The most one ReadFile or WriteFile call moves.
constexpr std::size_t kLargestTransfer = std::size_t{1} << 30;

class WindowsInput final : public InputFile {
 public:
  // owned: closed with this object (standard input is not). A file on a disk is read by
  // position, so that a second reader of it (ReadAgain) leaves this one's place alone.
  WindowsInput(HANDLE file, bool owned, std::string path, FileIdentity identity)
      : file_(file),
        owned_(owned),
        path_(std::move(path)),
        identity_(std::move(identity)),
        positional_(::GetFileType(file) == FILE_TYPE_DISK) {}
  ~WindowsInput() override {
    if (owned_) ::CloseHandle(file_);
  }
  WindowsInput(const WindowsInput&) = delete;
  WindowsInput& operator=(const WindowsInput&) = delete;

  std::size_t Read(char* buffer, std::size_t size) override {
    DWORD got = 0;
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset_);
    at.OffsetHigh = static_cast<DWORD>(offset_ >> 32);
    const auto wanted = static_cast<DWORD>(std::min(size, kLargestTransfer));
    if (::ReadFile(file_, buffer, wanted, &got, positional_ ? &at : nullptr) == 0) {
      const DWORD code = ::GetLastError();
      // The end of a file read by position, and of a pipe whose writer is gone.
      if (code == ERROR_HANDLE_EOF || code == ERROR_BROKEN_PIPE) return 0;
      throw FileError("read", path_, WindowsErrorCode(code));
    }
    offset_ += got;
    return got;
  }

  [[nodiscard]] FileIdentity Identity() const override { return identity_; }

  [[nodiscard]] std::unique_ptr<InputFile> ReadAgain() override {
    if (identity_.kind != FileIdentity::Kind::kRegular || !positional_) return nullptr;
    // Shares the handle: its owner, this reader, outlives the second one.
    return std::make_unique<WindowsInput>(file_, false, path_, identity_);
  }

 private:
  HANDLE file_;
  bool owned_;
  std::string path_;
  FileIdentity identity_;
  bool positional_;
  std::uint64_t offset_ = 0;
};

void WriteAll(HANDLE file, std::string_view bytes, const std::string& path) {
  while (!bytes.empty()) {
    DWORD put = 0;
    const auto size = static_cast<DWORD>(std::min(bytes.size(), kLargestTransfer));
    if (::WriteFile(file, bytes.data(), size, &put, nullptr) == 0) {
      throw FileError("write", path, LastError());
    }
    bytes.remove_prefix(put);
  }
}

// Standard output, a device (NUL, CON) or a pipe: written into as it stands.
class StreamOutput final : public OutputFile {
 public:
  StreamOutput(HANDLE file, bool owned, std::string path)
      : file_(file), owned_(owned), path_(std::move(path)) {}
  ~StreamOutput() override {
    if (owned_ && file_ != INVALID_HANDLE_VALUE) ::CloseHandle(file_);
  }
  StreamOutput(const StreamOutput&) = delete;
  StreamOutput& operator=(const StreamOutput&) = delete;

  void Write(std::string_view bytes) override {
    if (file_ == nullptr || file_ == INVALID_HANDLE_VALUE) {
      throw FileError("write", path_, WindowsErrorCode(ERROR_INVALID_HANDLE));
    }
    WriteAll(file_, bytes, path_);
  }

  void Commit() override {
    if (!owned_) return;
    if (::CloseHandle(std::exchange(file_, INVALID_HANDLE_VALUE)) == 0) {
      throw FileError("write", path_, LastError());
    }
  }

  [[nodiscard]] bool Replaceable() const override { return false; }

 private:
  HANDLE file_;
  bool owned_;
  std::string path_;
};

// Console events (Ctrl+C, Ctrl+Break, the console closed) end the program as they would, but
// wait while an output takes its name: a temporary file given back its life is renamed before
// the program ends.
class ConsoleEventsHeld {
 public:
  ConsoleEventsHeld() : lock_(Committing()) {
    static const bool installed = ::SetConsoleCtrlHandler(&WaitForCommits, TRUE) != 0;
    (void)installed;
  }

 private:
  static std::mutex& Committing() {
    static std::mutex committing;
    return committing;
  }
  static BOOL WINAPI WaitForCommits(DWORD) {
    const std::lock_guard<std::mutex> wait(Committing());
    return FALSE;  // then the next handler, in the end the system's: the program ends
  }

  std::lock_guard<std::mutex> lock_;
};

bool SetDeletion(HANDLE file, bool deleted) {
  FILE_DISPOSITION_INFO disposition{};
  disposition.DeleteFile = deleted ? TRUE : FALSE;
  return ::SetFileInformationByHandle(file, FileDispositionInfo, &disposition,
                                      sizeof disposition) != 0;
}

// A short name of fixed length beside the output, so that the longest name the output can
// have stays usable.
std::wstring TemporaryName(const std::wstring& folder) {
  thread_local std::mt19937_64 random(std::random_device{}());
  wchar_t name[32];
  std::swprintf(name, std::size(name), L".qsomend-%08llx.tmp",
                static_cast<unsigned long long>(random() & 0xffffffffULL));
  return folder + (folder.ends_with(L'\\') ? L"" : L"\\") + name;
}

// Built in a temporary file that the system deletes with its last handle, until Commit.
class TemporaryOutput final : public OutputFile {
 public:
  // file: the long-form path it goes to; path: its name in messages.
  static std::unique_ptr<OutputFile> Create(const std::wstring& file, const std::string& path,
                                            const OutputOptions& options) {
    const std::wstring folder = FolderOfSystemPath(file);
    for (int attempt = 0;; ++attempt) {
      const std::wstring temporary = TemporaryName(folder);
      Handle made(::CreateFileW(temporary.c_str(), GENERIC_WRITE | DELETE,
                                FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
      if (made.Valid()) {
        if (!SetDeletion(made.Get(), true)) {
          const int code = LastError();
          ::CloseHandle(made.Release());
          ::DeleteFileW(temporary.c_str());
          throw FileError("create", path, code);
        }
        return std::unique_ptr<OutputFile>(
            new TemporaryOutput(made.Release(), file, path, options.sync));
      }
      const DWORD code = ::GetLastError();
      if (code != ERROR_FILE_EXISTS || attempt == 100) {
        throw FileError("create", path, WindowsErrorCode(code));
      }
    }
  }

  ~TemporaryOutput() override {
    if (file_ != INVALID_HANDLE_VALUE) ::CloseHandle(file_);
  }
  TemporaryOutput(const TemporaryOutput&) = delete;
  TemporaryOutput& operator=(const TemporaryOutput&) = delete;

  void Write(std::string_view bytes) override { WriteAll(file_, bytes, path_); }

  void Commit() override {
    if (sync_ && ::FlushFileBuffers(file_) == 0) throw FileError("write", path_, LastError());
    // The rename takes the path in the system's own form: "\??\C:\...".
    const std::wstring target = L"\\??\\" + target_.substr(kLongForm.size());
    std::vector<char> buffer(sizeof(FILE_RENAME_INFO) + target.size() * sizeof(wchar_t));
    auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
    rename->ReplaceIfExists = TRUE;
    rename->RootDirectory = nullptr;
    rename->FileNameLength = static_cast<DWORD>(target.size() * sizeof(wchar_t));
    std::memcpy(rename->FileName, target.data(), target.size() * sizeof(wchar_t));
    {
      const ConsoleEventsHeld held;
      if (!SetDeletion(file_, false)) throw FileError("replace", path_, LastError());
      if (::SetFileInformationByHandle(file_, FileRenameInfo, rename,
                                       static_cast<DWORD>(buffer.size())) == 0) {
        const int code = LastError();
        SetDeletion(file_, true);
        throw FileError("replace", path_, code);
      }
    }
    // The file has its name: closing it reports nothing that the writes did not.
    ::CloseHandle(std::exchange(file_, INVALID_HANDLE_VALUE));
  }

 private:
  TemporaryOutput(HANDLE file, std::wstring target, std::string path, bool sync)
      : file_(file), target_(std::move(target)), path_(std::move(path)), sync_(sync) {}

  HANDLE file_;
  std::wstring target_;
  std::string path_;
  bool sync_;
};

// What an output path names: a stream to write into as it stands (a device, a pipe), or the
// long-form path of the file to make or replace, links followed.
struct OutputPlace {
  std::wstring file;
  bool stream = false;
  bool exists = false;
  DWORD nameRefused = 0;  // why the system would not look at a name there, if it would not
};

OutputPlace PlaceOf(const std::string& path) {
  const std::wstring system = SystemPath(path);
  if (IsDevice(system)) return {system, true};
  const Handle there = OpenToLookAt(system);
  if (there.Valid()) {
    const FileIdentity identity = IdentityOf(there.Get());
    if (identity.kind == FileIdentity::Kind::kFolder) throw FileError("write", path, EISDIR);
    if (identity.kind != FileIdentity::Kind::kRegular) return {system, true};
    return {FinalPath(there.Get(), system), false, true};
  }
  const DWORD code = ::GetLastError();
  // A link that leads nowhere: its own name is there, what it names is not.
  if (::GetFileAttributesW(system.c_str()) != INVALID_FILE_ATTRIBUTES) {
    throw FileError("write", path, WindowsErrorCode(code));
  }
  if (code == ERROR_INVALID_NAME || code == ERROR_FILENAME_EXCED_RANGE) {
    return {system, false, false, code};
  }
  if (!NotFound(code)) throw FileError("open", path, WindowsErrorCode(code));
  return {system};
}

// What would make the output's replacement fail at the end of a run, found before it starts:
// a name longer than the disk takes, a read-only file, a file that another program holds open
// without letting it be replaced.
void CheckReplaceable(const OutputPlace& place, const std::string& path) {
  const Handle folder = OpenToLookAt(FolderOfSystemPath(place.file));
  if (!folder.Valid()) throw FileError("create", path, LastError());
  if (IdentityOf(folder.Get()).kind != FileIdentity::Kind::kFolder) {
    throw FileError("create", path, ENOTDIR);
  }
  DWORD longestName = 0;
  if (::GetVolumeInformationByHandleW(folder.Get(), nullptr, 0, nullptr, &longestName, nullptr,
                                      nullptr, 0) != 0) {
    const std::size_t name = place.file.size() - LastNameStart(place.file);
    if (longestName > 0 && name > longestName) {
      throw FileError("create", path, WindowsErrorCode(ERROR_FILENAME_EXCED_RANGE));
    }
  }
  if (place.nameRefused != 0) throw FileError("create", path, WindowsErrorCode(place.nameRefused));
  if (!place.exists) return;
  const DWORD attributes = ::GetFileAttributesW(place.file.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
    throw FileError("replace", path, WindowsErrorCode(ERROR_ACCESS_DENIED));
  }
  const Handle replaced(::CreateFileW(place.file.c_str(), DELETE, kShareAll, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!replaced.Valid()) throw FileError("replace", path, LastError());
}

class WindowsFileSystem final : public FileSystem {
 public:
  bool IsFile(const std::string& path) override {
    if (path == kStandardStream) return true;
    const FileIdentity identity = IdentifyPath(path);
    return identity.kind != FileIdentity::Kind::kMissing &&
           identity.kind != FileIdentity::Kind::kFolder;
  }

  FileIdentity IdentifySource(const std::string& path) override {
    if (path == kStandardStream) return IdentifyStream(STD_INPUT_HANDLE, "<standard input>");
    return IdentifyPath(path);
  }

  FileIdentity IdentifyOutput(const std::string& path) override {
    if (path == kStandardStream) return IdentifyStream(STD_OUTPUT_HANDLE, "<standard output>");
    return IdentifyPath(path);
  }

  std::unique_ptr<InputFile> OpenRead(const std::string& path) override {
    if (path == kStandardStream) {
      return std::make_unique<WindowsInput>(::GetStdHandle(STD_INPUT_HANDLE), false, path,
                                            IdentifySource(path));
    }
    const std::wstring system = SystemPath(path);
    Handle file(::CreateFileW(system.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                              FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!file.Valid()) {
      const int code = LastError();
      if (IdentifyPath(path).kind == FileIdentity::Kind::kFolder) {
        throw FileError("read", path, EISDIR);
      }
      throw FileError("open", path, code);
    }
    FileIdentity identity = IdentityOf(file.Get());
    identity.path = IsDevice(system) ? Narrow(FoldedCase(system))
                                     : Narrow(FoldedCase(FinalPath(file.Get(), system)));
    return std::make_unique<WindowsInput>(file.Release(), true, path, std::move(identity));
  }

  std::unique_ptr<OutputFile> CreateOutput(const std::string& path,
                                           const OutputOptions& options) override {
    if (path == kStandardStream) {
      return std::make_unique<StreamOutput>(::GetStdHandle(STD_OUTPUT_HANDLE), false, path);
    }
    const OutputPlace place = PlaceOf(path);
    if (place.stream) {
      // A device is opened by its own name ("NUL", "CON").
      const std::wstring name = Wide(path);
      Handle stream(::CreateFileW(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, OPEN_EXISTING, 0, nullptr));
      if (!stream.Valid()) throw FileError("open", path, LastError());
      return std::make_unique<StreamOutput>(stream.Release(), true, path);
    }
    CheckReplaceable(place, path);
    return TemporaryOutput::Create(place.file, path, options);
  }

  void CheckOutput(const std::string& path) override {
    if (path == kStandardStream) return;
    const OutputPlace place = PlaceOf(path);
    if (!place.stream) CheckReplaceable(place, path);
  }

  void Rename(const std::string& from, const std::string& to) override {
    if (::MoveFileExW(SystemPath(from).c_str(), SystemPath(to).c_str(),
                      MOVEFILE_REPLACE_EXISTING) == 0) {
      throw FileError("rename", from, LastError());
    }
  }

  void MakeFolders(const std::string& path) override {
    if (path.empty()) return;
    const std::wstring system = SystemPath(path);
    if (::CreateDirectoryW(system.c_str(), nullptr) != 0) return;
    const DWORD code = ::GetLastError();
    if (code == ERROR_ALREADY_EXISTS) {
      const DWORD attributes = ::GetFileAttributesW(system.c_str());
      if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return;
      }
      throw FileError("create", path, ENOTDIR);
    }
    const std::string parent = FolderOf(path);
    if (code != ERROR_PATH_NOT_FOUND || parent == path || parent == ".") {
      throw FileError("create", path, WindowsErrorCode(code));
    }
    MakeFolders(parent);
    if (::CreateDirectoryW(system.c_str(), nullptr) == 0 &&
        ::GetLastError() != ERROR_ALREADY_EXISTS) {
      throw FileError("create", path, LastError());
    }
  }
};

// The texts of the C library's codes that the program itself gives, as on Linux.
const char* ErrnoText(int code) {
  switch (code) {
    case EPERM:
      return "Operation not permitted";
    case ENOENT:
      return "No such file or directory";
    case EIO:
      return "Input/output error";
    case EBADF:
      return "Bad file descriptor";
    case ENOMEM:
      return "Cannot allocate memory";
    case EACCES:
      return "Permission denied";
    case EEXIST:
      return "File exists";
    case ENOTDIR:
      return "Not a directory";
    case EISDIR:
      return "Is a directory";
    case EINVAL:
      return "Invalid argument";
    case EFBIG:
      return "File too large";
    case ENOSPC:
      return "No space left on device";
    case EPIPE:
      return "Broken pipe";
    case ENAMETOOLONG:
      return "File name too long";
    case ELOOP:
      return "Too many levels of symbolic links";
    default:
      return nullptr;
  }
}

std::wstring SystemMessage(DWORD code, DWORD language) {
  wchar_t text[1024];
  const DWORD length =
      ::FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code,
                       language, text, static_cast<DWORD>(std::size(text)), nullptr);
  return std::wstring(text, length);
}

}  // namespace

std::string SystemErrorText(int errorCode) {
  if (errorCode >= 0) {
    if (const char* text = ErrnoText(errorCode)) return text;
    return std::strerror(errorCode);
  }
  const auto code = static_cast<DWORD>(-errorCode);
  std::wstring text = SystemMessage(code, MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US));
  if (text.empty()) text = SystemMessage(code, 0);  // no English texts on this system
  if (text.empty()) return "Windows error " + std::to_string(code);
  // One line, without the closing full stop, as the C library's texts are.
  while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ')) {
    text.pop_back();
  }
  if (!text.empty() && text.back() == L'.') text.pop_back();
  return Narrow(text);
}

std::string EnvironmentVariable(const char* name) {
  const std::wstring wide = Wide(name);
  std::wstring value(256, L'\0');
  for (;;) {
    ::SetLastError(ERROR_SUCCESS);
    const DWORD length =
        ::GetEnvironmentVariableW(wide.c_str(), value.data(), static_cast<DWORD>(value.size()));
    if (length == 0) return {};
    if (length < value.size()) {
      value.resize(length);
      return Narrow(value);
    }
    value.resize(length);
  }
}

std::string HomeFolder() {
  return EnvironmentVariable("USERPROFILE");
}

std::string ProgramFolder() {
  std::wstring program(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length =
        ::GetModuleFileNameW(nullptr, program.data(), static_cast<DWORD>(program.size()));
    if (length == 0) return {};
    if (length < program.size()) {
      program.resize(length);
      return FolderOf(Narrow(program));
    }
    program.resize(program.size() * 2);
  }
}

FileSystem& RealFileSystem() {
  static WindowsFileSystem instance;
  return instance;
}

// Windows has one way of building outputs.
FileSystem& NamedTemporaryFileSystem() {
  return RealFileSystem();
}

}  // namespace qsomend
