// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/file_system_posix_case.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <locale.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>
#include <wctype.h>

#include <memory>

#include "engine/utf8.h"

namespace qsomend {
namespace {

// File systems by the numbers statfs gives (linux/magic.h).
constexpr unsigned long kFat = 0x4d44;
constexpr unsigned long kExfat = 0x2011bab0;
// Those that tell case apart unless a folder carries the casefold flag.
constexpr unsigned long kExt = 0xef53;
constexpr unsigned long kF2fs = 0xf2f52010;
constexpr unsigned long kTmpfs = 0x01021994;
// Those that always tell case apart.
constexpr unsigned long kAlwaysApart[] = {
    0x58465342 /* xfs */,   0x9123683e /* btrfs */, 0x794c7630 /* overlay */, 0x2fc12fc1 /* zfs */,
    0x858458f6 /* ramfs */, 0x9fa0 /* proc */,      0x62656572 /* sysfs */,   0x1cd1 /* devpts */};

#ifndef FS_CASEFOLD_FL
#define FS_CASEFOLD_FL 0x40000000
#endif

bool HasCasefoldFlag(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  int flags = 0;
  const bool casefold = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 && (flags & FS_CASEFOLD_FL) != 0;
  ::close(fd);
  return casefold;
}

bool HasAsciiLetter(std::string_view name) {
  for (const char c : name) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return true;
  }
  return false;
}

std::string OtherCase(std::string_view name) {
  std::string other(name);
  for (char& c : other) {
    if (c >= 'a' && c <= 'z') {
      c = static_cast<char>(c - 'a' + 'A');
    } else if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c - 'A' + 'a');
    }
  }
  return other;
}

struct FolderCloser {
  void operator()(DIR* folder) const { ::closedir(folder); }
};
using OpenFolder = std::unique_ptr<DIR, FolderCloser>;

// A name in folder with a letter in it, or empty; looks at the first entries only.
std::string SomeNameWithALetter(const std::string& folder) {
  const OpenFolder entries(::opendir(folder.c_str()));
  if (!entries) return {};
  for (int looked = 0; looked < 100; ++looked) {
    const dirent* entry = ::readdir(entries.get());
    if (entry == nullptr) break;
    if (HasAsciiLetter(entry->d_name)) return entry->d_name;
  }
  return {};
}

bool FolderHolds(const std::string& folder, std::string_view name) {
  const OpenFolder entries(::opendir(folder.c_str()));
  if (!entries) return false;
  while (const dirent* entry = ::readdir(entries.get())) {
    if (name == entry->d_name) return true;
  }
  return false;
}

// Looks up another spelling of a name that exists in folder.
bool OtherSpellingFound(const std::string& folder, std::string_view name) {
  struct stat info {};
  std::string known(name);
  if (!HasAsciiLetter(known) || ::lstat((folder + "/" + known).c_str(), &info) != 0) {
    known = SomeNameWithALetter(folder);
    if (known.empty() || ::lstat((folder + "/" + known).c_str(), &info) != 0) return false;
  }
  const std::string other = OtherCase(known);
  struct stat otherInfo {};
  if (::lstat((folder + "/" + other).c_str(), &otherInfo) != 0) return false;
  if (otherInfo.st_dev == info.st_dev && otherInfo.st_ino == info.st_ino) return true;
  // Two files, or one that a FUSE driver numbers anew for each spelling.
  return !FolderHolds(folder, other);
}

}  // namespace

bool FolderIgnoresCase(const std::string& folder, std::string_view name) {
  struct statfs disk {};
  if (::statfs(folder.c_str(), &disk) != 0) return false;
  const auto kind = static_cast<unsigned long>(disk.f_type);
  if (kind == kFat || kind == kExfat) return true;
  if (kind == kExt || kind == kF2fs || kind == kTmpfs) return HasCasefoldFlag(folder);
  for (const unsigned long apart : kAlwaysApart) {
    if (kind == apart) return false;
  }
  // FUSE drivers (fusefat, exfat-fuse), network disks and the rest: as they behave.
  return HasCasefoldFlag(folder) || OtherSpellingFound(folder, name);
}

std::string FoldedCase(std::string_view text) {
  static const locale_t unicode = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
  std::string folded;
  folded.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const CodePoint point = DecodeUtf8(text, at);
    if (point.length == 0) {
      folded += text[at++];
      continue;
    }
    char32_t upper = point.code;
    if (upper >= 'a' && upper <= 'z') {
      upper -= 'a' - 'A';
    } else if (upper >= 0x80 && unicode != nullptr) {
      upper = static_cast<char32_t>(::towupper_l(static_cast<wint_t>(upper), unicode));
    }
    AppendUtf8(folded, upper);
    at += point.length;
  }
  return folded;
}

}  // namespace qsomend
