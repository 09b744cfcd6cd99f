// SPDX-License-Identifier: GPL-3.0-or-later
// The rules every file system shares: the folder part of a path, and when two identities are
// one file.
#include "engine/file_system.h"

#include <gtest/gtest.h>

#include <string>

namespace qsomend {
namespace {

TEST(FolderOf, IsThePathUpToItsLastSeparator) {
  struct Row {
    const char* path;
    const char* folder;
  };
  const Row rows[] = {
    {"/data/log.adi", "/data"},
    {"/log.adi", "/"},
    {"log.adi", "."},
    {"my.logs/log", "my.logs"},
#if defined(_WIN32)
    {"C:\\data\\log.adi", "C:\\data"},
    {"C:\\log.adi", "C:\\"},
    {"C:log.adi", "C:"},
    {"C:/data/log.adi", "C:/data"},
    {"\\\\server\\share\\log.adi", "\\\\server\\share"},
    {".\\log.adi", "."},
#else
    {"C:\\data\\log.adi", "."},  // a name like any other
#endif
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.path);
    EXPECT_EQ(FolderOf(row.path), row.folder);
  }
}

TEST(SameFile, ByNumberWhereBothExistElseByName) {
  using Kind = FileIdentity::Kind;
  const FileIdentity log{Kind::kRegular, 8, 1, 0644, "/data/LOG.ADI", 0};
  struct Row {
    const char* name;
    FileIdentity other;
    bool same;
  };
  const Row rows[] = {
      {"the same numbers under another name", {Kind::kRegular, 8, 1, 0644, "/data/x.adi", 0}, true},
      // A FUSE driver numbers each spelling of a name anew; the name in one case tells.
      {"the same name, other numbers", {Kind::kRegular, 8, 2, 0644, "/data/LOG.ADI", 0}, true},
      {"another file", {Kind::kRegular, 8, 2, 0644, "/data/x.adi", 0}, false},
      {"nothing there yet, the same name", {Kind::kMissing, 0, 0, 0666, "/data/LOG.ADI", 2}, true},
      {"nothing there yet, another name", {Kind::kMissing, 0, 0, 0666, "/data/x.adi", 2}, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(SameFile(log, row.other), row.same);
    EXPECT_EQ(SameFile(row.other, log), row.same);
  }
  // A terminal or the null device, shared by standard input and output.
  const FileIdentity terminal{Kind::kCharacterDevice, 5, 1, 0620, "<standard input>", 0};
  EXPECT_FALSE(SameFile(terminal, terminal));
}

}  // namespace
}  // namespace qsomend
