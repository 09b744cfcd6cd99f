// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/settings_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "engine/error.h"
#include "tests/support/memory_file_system.h"
#include "tests/support/system.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <pwd.h>
#include <unistd.h>
#endif

namespace qsomend {
namespace {

namespace fs = std::filesystem;
using testing::FileStep;
using testing::MemoryFileSystem;

// Checks how the settings file is read, written, replaced and located, by comparing exact bytes,
// exact error texts and the settings left in memory. Tests on this fixture use a real temporary
// folder, while those that need a chosen step to fail run on an in-memory file system. Most tests
// go through a table of rows, each starting from fresh settings so that nothing carries over.
// State after a failed load is checked as closely as state after a good one, because callers can
// see what was filled in before the error.
class SettingsFileTest : public ::testing::Test {
 protected:
  // Only the folder is made here. No file exists at path_ until a test writes or saves one, which
  // the tests of a missing file rely on.
  void SetUp() override {
    folder_ = testing::MakeTemporaryFolder("qsomend-settings");
    path_ = (folder_ / "qsomend.ini").string();
  }
  void TearDown() override { fs::remove_all(folder_); }

  // Binary mode keeps CR, LF and Ctrl-Z as given on every platform. Opening truncates, so each
  // call replaces the earlier content, and the temporary stream closes at the end of the
  // statement, so the bytes are in the file before the next load.
  void Write(const std::string& bytes) const { std::ofstream(path_, std::ios::binary) << bytes; }
  // Reads in binary too, so a test sees the real line ends. A missing file also gives an empty
  // string, so an empty result alone does not prove that the file exists.
  std::string Read() const {
    std::ifstream in(path_, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  // The load's error text, or empty when it succeeded.
  std::string Load(Settings& settings, FileSystem& files = RealFileSystem()) const {
    // Only Error becomes text; another exception type escapes and fails the test. The settings
    // belong to the caller, who can still inspect what was loaded before the throw.
    try {
      LoadSettings(settings, path_, files);
    } catch (const Error& e) {
      return e.what();
    }
    return {};
  }

  fs::path folder_;
  std::string path_;
};

// The text of the Error that action throws, or empty.
std::string ErrorOf(const std::function<void()>& action) {
  // An action that does not throw gives an empty string, so comparing with a non-empty message
  // also catches an unexpected success.
  try {
    action();
  } catch (const Error& e) {
    return e.Message();
  }
  return {};
}

// The list sorts its entries, so C, A, B become A, B, C and position 1 is "B". The default is
// chosen after the last Add because the position counts in the finished list. Both switches stay
// on, as they start.
Settings Sample() {
  Settings s;
  for (const char* call : {"C", "A", "B"}) s.Operators.Add(call);
  UseAsDefault(s, 1);
  return s;
}

TEST_F(SettingsFileTest, LoadReadsSwitchesIndexAndListByTheFileRules) {
  // One file and the full state expected after loading it. In a row with an error, the other
  // members give what must remain in the settings after the throw.
  struct Row {
    const char* name;
    std::string file;
    bool useOperatorField;
    bool useDefaultOperator;
    std::vector<std::string> list;
    std::string defaultOperator;
    int index;
    std::string error;
  };
  const Row rows[] = {
      {"saved sample",
       "TRUE\r\nTRUE\r\n1\r\nA\r\nB\r\nC\r\n",
       true,
       true,
       {"A", "B", "C"},
       "B",
       1,
       ""},
      {"entries sorted, index counts sorted positions",
       "TRUE\r\nTRUE\r\n1\r\nB\r\nA\r\nC\r\n",
       true,
       true,
       {"A", "B", "C"},
       "B",
       1,
       ""},
      {"false in any case", "False\r\nfalse\r\n-1\r\n", false, false, {}, "", -1, ""},
      {"FALSE then TRUE", "FALSE\r\nTRUE\r\n-1\r\n", false, true, {}, "", -1, ""},
      {"trailing space is not false", "false \r\nFALSE \r\n-1\r\n", true, true, {}, "", -1, ""},
      {"other words and empty lines are on", "no\r\n\r\n-1\r\n", true, true, {}, "", -1, ""},
      {"LF line ends", "FALSE\nFALSE\n0\nQX1\n", false, false, {"QX1"}, "QX1", 0, ""},
      {"CR line ends", "FALSE\rTRUE\r0\rQX1\r", false, true, {"QX1"}, "QX1", 0, ""},
      {"empty and one-space lines skipped, two spaces kept",
       "TRUE\r\nTRUE\r\n1\r\n\r\n \r\nB\r\n  \r\n",
       true,
       true,
       {"  ", "B"},
       "B",
       1,
       ""},
      {"last line without its end", "TRUE\r\nTRUE\r\n0\r\nQX1", true, true, {"QX1"}, "QX1", 0, ""},
      // As Notepad saves UTF-8.
      {"a byte-order mark before FALSE",
       "\xef\xbb\xbf"
       "FALSE\r\nTRUE\r\n0\r\nQX1\r\n",
       false,
       true,
       {"QX1"},
       "QX1",
       0,
       ""},
      {"a byte-order mark only at the start",
       "TRUE\r\n\xef\xbb\xbf"
       "FALSE\r\n-1\r\n",
       true,
       true,
       {},
       "",
       -1,
       ""},
      {"a closing Ctrl-Z ends the file",
       "TRUE\r\nTRUE\r\n0\r\nQX1\r\n\x1a\r\n",
       true,
       true,
       {"QX1"},
       "QX1",
       0,
       ""},
      {"a Ctrl-Z with text after it is a byte of its line",
       "TRUE\r\nTRUE\r\n1\r\nQX1\r\n\x1aQX2\r\n",
       true,
       true,
       {"\x1aQX2", "QX1"},
       "QX1",
       1,
       ""},
      {"entries as they stand, duplicates kept",
       "TRUE\r\nTRUE\r\n-1\r\nqx1 \r\nqx1 \r\n",
       true,
       true,
       {"qx1 ", "qx1 "},
       "",
       -1,
       ""},
      {"index below -1 kept, no default",
       "TRUE\r\nTRUE\r\n-2\r\nA\r\n",
       true,
       true,
       {"A"},
       "",
       -2,
       ""},
      {"index not a number: switches stay, nothing else",
       "FALSE\r\nFALSE\r\nx\r\nA\r\n",
       false,
       false,
       {},
       "",
       -1,
       "line 3: 'x' is not a valid integer value"},
      {"index with a trailing space",
       "TRUE\r\nTRUE\r\n1 \r\nA\r\nB\r\n",
       true,
       true,
       {},
       "",
       -1,
       "line 3: '1 ' is not a valid integer value"},
      {"empty file", "", true, true, {}, "", -1, "line 3: '' is not a valid integer value"},
      {"two lines only",
       "FALSE\r\nTRUE\r\n",
       false,
       true,
       {},
       "",
       -1,
       "line 3: '' is not a valid integer value"},
      {"three lines with an index",
       "TRUE\r\nTRUE\r\n0\r\n",
       true,
       true,
       {},
       "",
       0,
       "line 3: List index out of bounds (0)"},
      {"index beyond the list: entries loaded, index kept",
       "TRUE\r\nTRUE\r\n3\r\nB\r\n \r\nA\r\n",
       true,
       true,
       {"A", "B"},
       "",
       3,
       "line 3: List index out of bounds (3)"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Write(row.file);
    // Fresh settings have both switches on, an empty list and index -1. Rows that fail early, such
    // as the empty file, expect exactly this state.
    Settings s;
    // The message names the file and the line at fault.
    EXPECT_EQ(Load(s), row.error.empty() ? "" : "settings file " + path_ + ", " + row.error);
    EXPECT_EQ(s.UseOperatorField, row.useOperatorField);
    EXPECT_EQ(s.UseDefaultOperator, row.useDefaultOperator);
    EXPECT_EQ(s.Operators.Entries(), row.list);
    EXPECT_EQ(s.DefaultOperator, row.defaultOperator);
    EXPECT_EQ(s.DefaultOperatorIndex, row.index);
  }
}

// The same settings go through both loads, first with nothing at the path and then with a folder
// there, so the checks at the end cover both cases.
TEST_F(SettingsFileTest, NoFileOrAFolderLeavesTheInitialStateSilently) {
  Settings s;
  EXPECT_EQ(Load(s), "");
  fs::create_directory(path_);
  EXPECT_EQ(Load(s), "");
  EXPECT_TRUE(s.UseOperatorField);
  EXPECT_TRUE(s.UseDefaultOperator);
  EXPECT_TRUE(s.Operators.Empty());
  EXPECT_EQ(s.DefaultOperatorIndex, -1);
}

// A settings file whose content cannot be known is a failure of its own (the command line
// then stops rather than going on with settings unseen): a path that cannot be looked into,
// and a file larger than any settings file, a device without end included.
TEST_F(SettingsFileTest, AFileThatCannotBeKnownIsAFileFailure) {
  // The three leading lines take 7 + 6 + 3 = 16 bytes and are valid, as are the entries added
  // below, so size alone can make this load fail. Adding 7 bytes at a time ends 1 to 7 bytes above
  // the limit.
  std::string large = "FALSE\r\nTRUE\r\n0\r\n";
  while (large.size() <= kLargestSettingsFile) large += "QX1AB\r\n";
  std::string largest = "FALSE\r\nTRUE\r\n0\r\n";
  // Fills the file to exactly the limit: 16 bytes are there already, the run of A takes the limit
  // less 18, and CR LF takes the last 2. The run is one long entry, so index 0 is in range.
  largest += std::string(kLargestSettingsFile - largest.size() - 2, 'A') + "\r\n";
  struct Row {
    const char* name;
    std::string path;
    std::string bytes;  // written to path_ first when not empty
    std::string message;
  };
#if defined(_WIN32)
  // A name the system refuses to look at; a file another program holds open.
  const std::string refused = (folder_ / "a?b" / "qsomend.ini").string();
  const std::string held = (folder_ / "held.ini").string();
  // The content is valid, so only the sharing conflict can stop the load. This stream must be
  // closed before the holder below opens the file, which the end of the statement does.
  std::ofstream(held) << "TRUE\r\nTRUE\r\n-1\r\n";
  // Declared outside the loop so that the file is still held when its row runs.
  const testing::HeldOpen holder(held);
  const std::vector<Row> rows = {
      {"a name the system refuses", refused, "",
       "cannot open " + refused + ": " + SystemErrorText(WindowsErrorCode(ERROR_INVALID_NAME))},
      {"a file another program holds open", held, "",
       "cannot open " + held + ": " + SystemErrorText(WindowsErrorCode(ERROR_SHARING_VIOLATION))},
      {"over a mebibyte", path_, large, "cannot read " + path_ + ": File too large"},
  };
#else
  // The link's target is its own name, so resolving any path through it never ends and the system
  // gives up with an error. That differs from a missing file, which loads silently.
  fs::create_directory_symlink("loop", folder_ / "loop");
  const std::string looped = (folder_ / "loop" / "qsomend.ini").string();
  const std::vector<Row> rows = {
      {"a folder that cannot be looked into", looped, "",
       "cannot open " + looped + ": Too many levels of symbolic links"},
      {"over a mebibyte", path_, large, "cannot read " + path_ + ": File too large"},
      {"a device without end", "/dev/zero", "", "cannot read /dev/zero: File too large"},
  };
#endif
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Rows without bytes name a path of their own and leave path_ alone.
    if (!row.bytes.empty()) Write(row.bytes);
    Settings s;
    // Only SettingsFileFailure is caught, so a plain Error, such as one for a bad index, would
    // fail the test. The type matters here as well as the text.
    try {
      LoadSettings(s, row.path);
      ADD_FAILURE() << "loaded";
    } catch (const SettingsFileFailure& failure) {
      EXPECT_EQ(failure.Message(), row.message);
    }
  }
  // A mebibyte is still read.
  Write(largest);
  Settings s;
  EXPECT_EQ(Load(s), "");
  EXPECT_EQ(s.Operators.Size(), 1U);
  // The switch starts on, so finding it off proves that the content was really read and not passed
  // over like a missing file.
  EXPECT_FALSE(s.UseOperatorField);
}

// The two halves differ in when the failure comes. If opening fails, nothing has changed; if a
// later read fails, the lines that arrived have already taken effect.
TEST(SettingsFile, LoadFailureKeepsWhatWasReadSoFar) {
  const std::string path = "/home/op/.config/qsomend/qsomend.ini";
  {
    MemoryFileSystem files;
    // Both switches are FALSE in the file, the opposite of their initial state, so any line that
    // was applied shows.
    files.AddFile(path, "FALSE\r\nFALSE\r\n1\r\nA\r\nB\r\n");
    files.FailAt(FileStep::kOpenRead, 1, EACCES);
    Settings s;
    EXPECT_EQ(ErrorOf([&] { LoadSettings(s, path, files); }),
              "cannot open " + path + ": Permission denied");
    EXPECT_TRUE(s.UseOperatorField);
    EXPECT_TRUE(s.UseDefaultOperator);
  }
  {
    MemoryFileSystem files;
    files.AddFile(path, "FALSE\r\nFALSE\r\n1\r\nA\r\nB\r\n");
    // Only "FALSE\r\nFALSE\r\n" arrives before the read fails.
    files.SetReadChunk(14);
    // The first read must succeed: its 14 bytes are the two 7-byte switch lines. The second fails
    // before the index line arrives, so the index stays -1 and the list empty.
    files.FailAt(FileStep::kRead, 2, EIO);
    Settings s;
    EXPECT_EQ(ErrorOf([&] { LoadSettings(s, path, files); }),
              "cannot read " + path + ": Input/output error");
    EXPECT_FALSE(s.UseOperatorField);
    EXPECT_FALSE(s.UseDefaultOperator);
    EXPECT_EQ(s.DefaultOperatorIndex, -1);
    EXPECT_TRUE(s.Operators.Empty());
  }
}

TEST_F(SettingsFileTest, SaveWritesFixedLinesWithCrLf) {
  Settings s = Sample();
  SaveSettings(s, path_);
  EXPECT_EQ(Read(), "TRUE\r\nTRUE\r\n1\r\nA\r\nB\r\nC\r\n");

  // The second save goes over a longer file, so bytes left from the first would show. With an
  // empty list the index has to be -1: a saved 0 would be refused on loading as out of bounds.
  s.UseOperatorField = false;
  s.Operators.Clear();
  s.DefaultOperator.clear();
  s.DefaultOperatorIndex = -1;
  SaveSettings(s, path_);
  EXPECT_EQ(Read(), "FALSE\r\nTRUE\r\n-1\r\n");
}

TEST_F(SettingsFileTest, SavedSettingsLoadBackTheSame) {
  struct Row {
    const char* name;
    bool useOperatorField;
    bool useDefaultOperator;
    std::vector<std::string> list;
    // Counts in the sorted list, not in the order of the row; -1 means no default.
    int defaultPosition;
  };
  // Entries with outer spaces, a tab or a byte above 126 must come back unchanged, and those
  // differing only in case must keep the order they had when saved. Loaded settings are compared
  // with the saved ones, so the rows need not spell out the sorted order.
  const Row rows[] = {
      {"sample", true, true, {"C", "A", "B"}, 1},
      {"hidden switch kept while off", false, true, {"QX7OP"}, 0},
      {"both off, no default", false, false, {"QX9OP", "QX7OP"}, -1},
      {"empty list", true, false, {}, -1},
      {"entries differing in case keep their order", true, true, {"qx1", "QX1", "Qx1"}, 2},
      {"odd bytes kept", true, true, {"  ", "\xa0QX", "a\tb"}, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Settings saved;
    saved.UseOperatorField = row.useOperatorField;
    saved.UseDefaultOperator = row.useDefaultOperator;
    for (const auto& call : row.list) saved.Operators.Add(call);
    // The test for -1 comes before the cast, which would turn it into a huge position. Skipping
    // the call leaves the initial state without a default.
    if (row.defaultPosition >= 0)
      UseAsDefault(saved, static_cast<std::size_t>(row.defaultPosition));
    SaveSettings(saved, path_);

    Settings loaded;
    EXPECT_EQ(Load(loaded), "");
    EXPECT_EQ(loaded.UseOperatorField, saved.UseOperatorField);
    EXPECT_EQ(loaded.UseDefaultOperator, saved.UseDefaultOperator);
    EXPECT_EQ(loaded.Operators.Entries(), saved.Operators.Entries());
    EXPECT_EQ(loaded.DefaultOperator, saved.DefaultOperator);
    EXPECT_EQ(loaded.DefaultOperatorIndex, saved.DefaultOperatorIndex);
  }
}

TEST_F(SettingsFileTest, SaveCreatesMissingFolders) {
  // Neither "a" nor "qsomend" exists yet, so the save has to create more than one level.
  const std::string nested = (folder_ / "a" / "qsomend" / "qsomend.ini").string();
  SaveSettings(Sample(), nested);
  Settings loaded;
  LoadSettings(loaded, nested);
  EXPECT_EQ(loaded.DefaultOperator, "B");
}

TEST(SettingsFile, FailedSaveLeavesTheOldFileWhole) {
  const std::string path = "/cfg/qsomend.ini";
  // Differs from the sample in its switches, index and list, so even a partly replaced file would
  // be noticed.
  const std::string old = "FALSE\r\nFALSE\r\n-1\r\nQX1\r\n";
  struct Row {
    const char* name;
    FileStep step;
    int error;
    std::string message;
  };
  // The steps stand in the order a save takes them, with the rename last, so the old file is still
  // in place at each of these failures. The messages name the settings path, and a failed close is
  // reported as a failed write, since the data may not have reached the disk.
  const Row rows[] = {
      {"create", FileStep::kCreate, EACCES, "cannot create " + path + ": Permission denied"},
      {"write", FileStep::kWrite, ENOSPC, "cannot write " + path + ": No space left on device"},
      {"close", FileStep::kClose, EIO, "cannot write " + path + ": Input/output error"},
      {"rename", FileStep::kRename, EXDEV,
       "cannot replace " + path + ": Invalid cross-device link"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    MemoryFileSystem files;
    files.AddFile(path, old);
    files.FailAt(row.step, 1, row.error);
    EXPECT_EQ(ErrorOf([&] { SaveSettings(Sample(), path, files); }), row.message);
    EXPECT_EQ(files.Contents(path), old);
    // The old file must be the only one left: a failed save also removes what it had begun to
    // write.
    EXPECT_EQ(files.FilePaths(), std::vector<std::string>{path});
  }
}

// A file that could not be loaded is kept whole under PATH.bad, replacing an older one there.
TEST(SettingsFile, SetAsideKeepsTheUnreadableFile) {
  const std::string path = "/cfg/qsomend.ini";
  MemoryFileSystem files;
  files.AddFile(path, "TRUE\r\nTRUE\r\nabc\r\nQX1\r\n");
  files.AddFile(path + ".bad", "older");
  EXPECT_EQ(SetAsideSettings(path, files), path + ".bad");
  EXPECT_EQ(files.Contents(path + ".bad"), "TRUE\r\nTRUE\r\nabc\r\nQX1\r\n");
  // The file is moved, not copied, so the next load finds nothing at the path and starts from the
  // initial state.
  EXPECT_EQ(files.FilePaths(), std::vector<std::string>{path + ".bad"});
  // Nothing there: nothing happens.
  EXPECT_EQ(SetAsideSettings(path, files), path + ".bad");
  // The second call returns the same name although it moved nothing, so the result does not tell
  // whether a file was set aside. The copy kept earlier must survive such a call.
  EXPECT_EQ(files.Contents(path + ".bad"), "TRUE\r\nTRUE\r\nabc\r\nQX1\r\n");
}

TEST_F(SettingsFileTest, SaveUnderAFileInsteadOfAFolderFails) {
  Write("x");
  try {
    // Uses an existing file as if it were a folder. The error names that file, the folder that
    // could not be made, not the full settings path.
    SaveSettings(Sample(), path_ + "/qsomend.ini");
    ADD_FAILURE() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(std::string(e.what()), "cannot create " + path_ + ": Not a directory");
  }
  EXPECT_EQ(Read(), "x");
}

using testing::ScopedEnvironment;

#if defined(_WIN32)
// A portable copy keeps its settings beside it: a qsomend.ini beside the program is the one.
TEST(DefaultSettingsPath, IsBesideTheProgramElseInAppData) {
  ScopedEnvironment appData("APPDATA", "C:\\Users\\op\\AppData\\Roaming");
  EXPECT_EQ(DefaultSettingsPath(), "C:\\Users\\op\\AppData\\Roaming\\qsomend\\qsomend.ini");
  const std::string beside = ProgramFolder() + "\\qsomend.ini";
  // The file must exist and be closed before the next lookup, which the end of this statement
  // ensures.
  std::ofstream(beside) << "TRUE\r\nTRUE\r\n-1\r\n";
  EXPECT_EQ(DefaultSettingsPath(), beside);
  // Left in place, this file would be chosen over APPDATA by each later lookup in this program, in
  // other tests too.
  fs::remove(beside);
  EXPECT_EQ(DefaultSettingsPath(), "C:\\Users\\op\\AppData\\Roaming\\qsomend\\qsomend.ini");
}
#else
TEST(DefaultSettingsPath, FollowsXdgConfigHomeElseHome) {
  struct Row {
    const char* name;
    // No value means the variable is unset, which is a different case from set but empty.
    std::optional<std::string> xdg;
    std::string expected;
  };
  // Only an absolute value counts. With "cfg" the result would depend on the working folder, so
  // HOME is used, just as for an unset or empty variable.
  const Row rows[] = {
      {"XDG_CONFIG_HOME set", "/cfg", "/cfg/qsomend/qsomend.ini"},
      {"with trailing slash", "/cfg/", "/cfg/qsomend/qsomend.ini"},
      {"unset", std::nullopt, "/home/op/.config/qsomend/qsomend.ini"},
      {"empty", "", "/home/op/.config/qsomend/qsomend.ini"},
      {"relative is ignored", "cfg", "/home/op/.config/qsomend/qsomend.ini"},
  };
  ScopedEnvironment home("HOME", "/home/op");
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ScopedEnvironment xdg("XDG_CONFIG_HOME", row.xdg);
    EXPECT_EQ(DefaultSettingsPath(), row.expected);
  }
}

// Without HOME (a service, a cron job, env -i) the home is the user database's, never the
// working folder.
TEST(DefaultSettingsPath, WithoutHomeTheUserDatabaseSays) {
  const struct passwd* user = ::getpwuid(::geteuid());
  if (user == nullptr || user->pw_dir == nullptr) GTEST_SKIP() << "no user database entry";
  // Copied into a string at once, because the entry lies in storage that a later user database
  // lookup may overwrite.
  const std::string expected = std::string(user->pw_dir) + "/.config/qsomend/qsomend.ini";
  // Unset so that it cannot answer first; otherwise the value of HOME would not matter.
  ScopedEnvironment xdg("XDG_CONFIG_HOME", std::nullopt);
  for (const std::optional<std::string>& value :
       {std::optional<std::string>(), std::optional<std::string>("")}) {
    SCOPED_TRACE(value ? "HOME empty" : "HOME unset");
    ScopedEnvironment home("HOME", value);
    EXPECT_EQ(DefaultSettingsPath(), expected);
  }
}
#endif

TEST_F(SettingsFileTest, ReadOperatorSettingsGivesTheRunWhatTheWindowWouldUse) {
  // Nothing has been written yet, so this is the missing-file case: the initial state and no
  // error.
  const OperatorSettings none = ReadOperatorSettings(path_);
  EXPECT_TRUE(none.UseOperatorField);
  EXPECT_TRUE(none.UseDefaultOperator);
  EXPECT_TRUE(none.Operators.empty());
  EXPECT_EQ(none.DefaultOperator, "");

  // The entries sort to QX7OP, QX9OP, so index 1 means QX9OP although it stands first in the file.
  // The default is filled in even with its switch off; the switch is passed on separately.
  Write("TRUE\r\nFALSE\r\n1\r\nQX9OP\r\nQX7OP\r\n");
  const OperatorSettings run = ReadOperatorSettings(path_);
  EXPECT_TRUE(run.UseOperatorField);
  EXPECT_FALSE(run.UseDefaultOperator);
  EXPECT_EQ(run.Operators, (std::vector<std::string>{"QX7OP", "QX9OP"}));
  EXPECT_EQ(run.DefaultOperator, "QX9OP");

  // No path: the default location.
  const std::string config = (folder_ / "config").string();
  // Must be set before DefaultSettingsPath is called, so that the save goes below the temporary
  // folder and not into the real settings of whoever runs the tests.
  ScopedEnvironment home(testing::kSettingsHomeVariable, config);
  SaveSettings(Sample(), DefaultSettingsPath());
  EXPECT_EQ(ReadOperatorSettings().DefaultOperator, "B");
  EXPECT_TRUE(fs::exists(folder_ / "config" / "qsomend" / "qsomend.ini"));

  // The third line has to be the index, and "QX1" is not a number. Unlike a missing file, this
  // must throw rather than give a run the initial settings.
  Write("TRUE\r\nTRUE\r\nQX1\r\n");
  EXPECT_THROW((void)ReadOperatorSettings(path_), Error);
}

}  // namespace
}  // namespace qsomend
