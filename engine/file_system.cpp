// SPDX-License-Identifier: GPL-3.0-or-later
// The rules every file system shares: how a failure is told, which outputs are refused, when
// two paths are one file, and the folder parts of paths. The systems' own parts are
// file_system_posix.cpp and file_system_windows.cpp.
#include "engine/file_system.h"

#include <cerrno>

namespace qsomend {

Error FileError(std::string_view verb, const std::string& path, int errorCode) {
  const bool reading = verb == "read" || verb == "open";
  const std::string name = reading ? SourceName(path) : OutputName(path);
  return Error("cannot " + std::string(verb) + " " + name + ": " + SystemErrorText(errorCode));
}

std::string SourceName(const std::string& path) {
  return path == kStandardStream ? "standard input" : path;
}

std::string OutputName(const std::string& path) {
  return path == kStandardStream ? "standard output" : path;
}

bool NothingThere(const FileIdentity& identity) {
  return identity.kind == FileIdentity::Kind::kMissing &&
         (identity.error == 0 || identity.error == ENOENT || identity.error == ENOTDIR);
}

bool SameFile(const FileIdentity& a, const FileIdentity& b) {
  using Kind = FileIdentity::Kind;
  const bool sameName = !a.path.empty() && a.path == b.path;
  if (a.kind == Kind::kMissing || b.kind == Kind::kMissing) return sameName;
  // A terminal or the null device is shared harmlessly by standard input and output.
  if (a.kind == Kind::kCharacterDevice || b.kind == Kind::kCharacterDevice) return false;
  return (a.device == b.device && a.inode == b.inode) || sameName;
}

std::string OutputRefusal(const FileIdentity& output, const std::string& outputPath,
                          const FileIdentity& source, const std::string& sourcePath) {
  if (output.kind == FileIdentity::Kind::kFolder) {
    return FileError("write", outputPath, EISDIR).Message();
  }
  if (SameFile(output, source)) {
    return "cannot write " + OutputName(outputPath) + ": it is the same file as the source " +
           SourceName(sourcePath);
  }
  return {};
}

std::size_t FileNameStart(std::string_view path) {
  const auto separator = path.find_last_of(kFolderSeparators);
  if (separator != std::string_view::npos) return separator + 1;
#if defined(_WIN32)
  const bool drive = path.size() >= 2 && path[1] == ':' &&
                     ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
  if (drive) return 2;
#endif
  return 0;
}

std::string FolderOf(const std::string& path) {
  const std::size_t start = FileNameStart(path);
  if (start == 0) return ".";
  const char before = path[start - 1];
  if (before == ':') return path.substr(0, start);  // "C:log.adi": the drive's own folder
  std::string folder = path.substr(0, start - 1);
  // A root keeps its separator: "/log.adi", "C:\\log.adi".
  if (folder.empty() || folder.back() == ':') folder += before;
  return folder;
}

}  // namespace qsomend
