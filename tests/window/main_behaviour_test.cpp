// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's rules, headless: a fake face, scripted dialogs, files in memory (on the disk
// where a link or a FIFO is the point).
#include "window/main_behaviour.h"

#include <gtest/gtest.h>
#if !defined(_WIN32)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/run.h"
#include "tests/support/memory_file_system.h"
#include "tests/window/disk_folder.h"
#include "tests/window/fakes.h"
#include "tests/window/sample_log.h"
#include "window/texts.h"

namespace qsomend {
namespace {

namespace fs = std::filesystem;
using Calls = std::vector<std::string>;
using testing::DiskFolder;
using testing::kReadmeLog;
using testing::ReadDiskFile;
using testing::WriteDiskFile;

// Holds one window at a time on files in memory that outlive it, so a test can save, start again
// and see what the next start loads. Tests call window_ as the toolkit would, then check face_ for
// what is shown, dialogs_ for what was asked and files_ for what was written.
class MainBehaviourTest : public ::testing::Test {
 protected:
  // The watch must be in place before the first Restart() so that it sees the whole life of every
  // window.
  void SetUp() override {
    files_.AddFolder("/home/op");
    files_.SetWatch([this](testing::FileStep step, const std::string& path) {
      // Only the creation of a path ending in ".ini" counts as a save, so a log's output
      // (log_new.adi) leaves the count alone.
      if (step == testing::FileStep::kCreate && path.ends_with(".ini")) ++saves_;
      // The hook runs at every open for reading, the settings file's included. A hook meant to act
      // once has to keep its own count, and a test that goes on afterwards clears it.
      if (step == testing::FileStep::kOpenRead && onOpenRead_) onOpenRead_();
    });
    Restart();
  }

  // A new window on the same files, as the program started again.
  void Restart(const std::optional<std::string>& settingsFile = std::nullopt,
               const std::string& settingsPath = kSettingsPath, FileSystem* files = nullptr) {
    // The old window was built on the face and dialogs replaced below, so it has to go before
    // them.
    window_.reset();
    // Without a text the file stays as it is, so a plain Restart() loads what the last window
    // saved. The text goes to kSettingsPath even when another settingsPath is given.
    if (settingsFile) files_.AddFile(kSettingsPath, *settingsFile);
    // New dialogs start with empty records, so counts of messages and of dialogs run from the last
    // Restart().
    dialogs_ = std::make_unique<testing::FakeDialogs>();
    face_ = std::make_unique<testing::FakeMainFace>();
    saves_ = 0;
    window_ = std::make_unique<MainBehaviour>(
        *face_,
        MainBehaviour::Environment{*dialogs_, settingsPath, files != nullptr ? *files : files_});
    // The face's Close() asks MayClose() through this pointer and does nothing while it is null.
    // It can only be set here, as the window needs the face to be built first.
    face_->behaviour = window_.get();
    // A settings file in error is reported during Start(), so its message is already recorded when
    // Restart() returns.
    window_->Start();
  }

  // As the first start on a new machine: no settings, no logs.
  void StartOnAnEmptyFolder() {
    // Files outlive a Restart(), so a table whose rows save settings or write logs drops the
    // folder to keep one row from feeding the next. The settings file lies in this folder and goes
    // with it.
    files_.RemoveFolder("/home/op");
    files_.AddFolder("/home/op");
    Restart();
  }

  // Adds to the list that is there and does not replace it. The window sorts its list, so later
  // row numbers follow the sorted order: after {"QX9OP", "QX7OP"}, row 0 is QX7OP.
  void SetList(const Calls& calls) {
    for (const std::string& call : calls) {
      dialogs_->inputAnswers.push_back(call);
      window_->AddOperator();
    }
  }
  // Sets the highlight on the face alone, with no check of the range. The fake face drops it
  // whenever the list is shown again, so select after the last change to the list.
  void Select(std::size_t row) { face_->selected = row; }
  // Moves the selection to row as well; a test that then acts on another row must select again.
  void SetDefault(std::size_t row) {
    Select(row);
    window_->UseAsDefault();
  }
  // The path need not exist, as Browse takes any name. Each call also moves the focus to Go!,
  // which the tests of the focus count.
  void Pick(const std::string& path) {
    dialogs_->openAnswers.push_back(path);
    window_->Browse();
  }
  void WriteFile(const std::string& path, const std::string& bytes) { files_.AddFile(path, bytes); }
  // Go! on log as /home/op/log.adi; true when it ended with "End of Conversion!" alone.
  bool Converts(const std::string& log) {
    // Call it on a window that has shown no message yet: the check below counts all messages since
    // the last Restart(), so an earlier one would make a good run look failed. The operator checks
    // must also pass, through a default operator or with the operator field off.
    WriteFile("/home/op/log.adi", log);
    Pick("/home/op/log.adi");
    window_->Convert();
    return Messages().size() == 1 && Messages()[0].text == kEndOfConversionMessage;
  }
  [[nodiscard]] std::string ReadFile(const std::string& path) const {
    // The marker tells a file that is not there from one that is empty.
    return files_.Contents(path).value_or("<missing>");
  }
  [[nodiscard]] const std::vector<Message>& Messages() const { return dialogs_->messages; }

  static constexpr char kSettingsPath[] = "/home/op/qsomend.ini";
  // Declared before the window, so it is destroyed after it.
  testing::MemoryFileSystem files_;
  int saves_ = 0;                     // of the settings file
  std::function<void()> onOpenRead_;  // runs inside a conversion, between its steps
  std::unique_ptr<testing::FakeDialogs> dialogs_;
  std::unique_ptr<testing::FakeMainFace> face_;
  // Declared last and so destroyed first, before the face, the dialogs and the files it was built
  // on.
  std::unique_ptr<MainBehaviour> window_;
};

// The fake face starts with "<never shown>" as its source and default operator, so the empty
// strings prove that Start() showed both.
TEST_F(MainBehaviourTest, StartsInItsInitialState) {
  EXPECT_EQ(face_->source, "");
  EXPECT_EQ(face_->defaultOperator, "");
  EXPECT_EQ(face_->operators, Calls{});
  EXPECT_TRUE(face_->useOperatorField);
  EXPECT_TRUE(face_->useDefaultOperator);
  EXPECT_TRUE(face_->defaultSwitchShown);
  // An assertion that stops the test, since back() on an empty list would be undefined.
  ASSERT_FALSE(face_->progress.empty());
  EXPECT_FALSE(face_->ProgressShown());
  EXPECT_EQ(face_->progress.back().maximum, 100);
  // -1 stands for no default operator, here and on the third line of the settings file.
  EXPECT_EQ(window_->CurrentSettings().DefaultOperatorIndex, -1);
  EXPECT_TRUE(Messages().empty());
}

// The file holds the operator field switch, the default operator switch, the default's index, then
// one call a line. An error costs only what depends on it: the switches read before it stay in
// force.
TEST_F(MainBehaviourTest, LoadsTheSettingsFileAtStart) {
  struct Row {
    const char* name;
    std::string file;
    bool useOperatorField;
    bool useDefaultOperator;
    Calls list;
    std::string defaultOperator;
    std::string error;  // after "settings file PATH, "
  };
  // The index counts in the sorted list, not in the file's order. In the first row the calls stand
  // as B, A, C with index 1: sorted they are A, B, C, so the default is B, where the file's order
  // would give A. In the last row, index 2 is one past the end of a list of two, whose rows are 0
  // and 1.
  const Row rows[] = {
      {"sorted, index in sorted order",
       "TRUE\r\nTRUE\r\n1\r\nB\r\nA\r\nC\r\n",
       true,
       true,
       {"A", "B", "C"},
       "B",
       ""},
      {"operator field off hides the other switch, which stays on",
       "FALSE\r\nTRUE\r\n-1\r\nQX1\r\n",
       false,
       true,
       {"QX1"},
       "",
       ""},
      {"both off", "false\r\nFalse\r\n0\r\nQX1\r\n", false, false, {"QX1"}, "QX1", ""},
      // The file and the line in error; the file is kept aside before the next save.
      {"bad index: switches kept, no list",
       "FALSE\r\nFALSE\r\nQX1\r\nQX1\r\n",
       false,
       false,
       {},
       "",
       "line 3: 'QX1' is not a valid integer value"},
      {"index beyond the list: list kept, no default",
       "TRUE\r\nTRUE\r\n2\r\nB\r\nA\r\n",
       true,
       true,
       {"A", "B"},
       "",
       "line 3: List index out of bounds (2)"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Restart(row.file);
    EXPECT_EQ(face_->useOperatorField, row.useOperatorField);
    EXPECT_EQ(face_->useDefaultOperator, row.useDefaultOperator);
    // The second switch is shown exactly when the operator field is on, whatever its own tick.
    EXPECT_EQ(face_->defaultSwitchShown, row.useOperatorField);
    EXPECT_EQ(face_->operators, row.list);
    EXPECT_EQ(face_->defaultOperator, row.defaultOperator);
    if (row.error.empty()) {
      EXPECT_TRUE(Messages().empty());
    } else {
      // Each row has new dialogs, so one message here means one for this start.
      ASSERT_EQ(Messages().size(), 1u);
      EXPECT_EQ(Messages()[0].caption, "QSOMEND");
      EXPECT_EQ(Messages()[0].icon, MessageIcon::Error);
      EXPECT_EQ(Messages()[0].text,
                std::string("settings file ") + kSettingsPath + ", " + row.error +
                    ". The file will be renamed to qsomend.ini.bad before the settings are "
                    "saved.");
    }
  }
}

TEST_F(MainBehaviourTest, AddAsksForACallAndShowsItInTheList) {
  struct Row {
    const char* name;
    Calls answers;
    Calls list;
  };
  const Row rows[] = {
      {"upper-cased", {"qx2ab/p"}, {"QX2AB/P"}},
      {"cancel or empty adds nothing", {""}, {}},
      {"one space adds nothing", {" "}, {}},
      {"spaces only add nothing", {"   "}, {}},
      {"spaces at the ends go", {" qx7op "}, {"QX7OP"}},
      {"sorted, duplicates kept", {"QX9OP", "qx7op", "QX9OP"}, {"QX7OP", "QX9OP", "QX9OP"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // No row saves, so there is no settings file to load and each row begins with an empty list.
    Restart();
    SetList(row.answers);
    // One box for each answer: an empty or blank answer is dropped without asking again.
    ASSERT_EQ(dialogs_->inputs.size(), row.answers.size());
    const InputRequest& request = dialogs_->inputs.back();
    EXPECT_EQ(request.caption, "Add Operator");
    EXPECT_EQ(request.prompt, "Enter Call");
    EXPECT_EQ(request.initialText, "");
    EXPECT_EQ(request.maxLength, 255);
    // The face and the settings are checked apart, since the list shown and the list to be saved
    // could drift from each other.
    EXPECT_EQ(face_->operators, row.list);
    EXPECT_EQ(window_->CurrentSettings().Operators.Entries(), row.list);
    EXPECT_TRUE(Messages().empty());
  }
}

// The default follows its call, not its row number. With B and C the default C has index 1; adding
// A sorts in front of both, so C moves to index 2, and that is what the file gets.
TEST_F(MainBehaviourTest, AddKeepsTheDefaultIndex) {
  SetList({"B", "C"});
  SetDefault(1);
  EXPECT_EQ(window_->CurrentSettings().DefaultOperatorIndex, 1);
  SetList({"A"});
  EXPECT_EQ(face_->operators, (Calls{"A", "B", "C"}));
  EXPECT_EQ(face_->defaultOperator, "C");
  EXPECT_EQ(window_->CurrentSettings().DefaultOperatorIndex, 2);
  EXPECT_TRUE(window_->MayClose());
  EXPECT_EQ(ReadFile(kSettingsPath), "TRUE\r\nTRUE\r\n2\r\nA\r\nB\r\nC\r\n");
}

// The first record's comment names QX9OP, which is in the list, so that call wins over the
// default. It is cut out of the comment, whose length falls from 8 to 2. The second record names
// no operator and gets the default, QX7OP.
TEST_F(MainBehaviourTest, AddedCallIsMatchedWrittenAndSavedWithoutItsSpaces) {
  SetList({" qx9op ", "  qx7op"});
  EXPECT_EQ(face_->operators, (Calls{"QX7OP", "QX9OP"}));
  SetDefault(0);
  ASSERT_TRUE(
      Converts("<eoh>\r\n<call:5>QX4AB <comment:8>op QX9OP <eor>\r\n"
               "<call:5>QX2AA <comment:3>tnx <eor>\r\n"));
  const std::string output = ReadFile("/home/op/log_new.adi");
  EXPECT_NE(output.find("<call:5>QX4AB \r\n   <operator:5>QX9OP \r\n   <comment:2>op "),
            std::string::npos);
  EXPECT_NE(output.find("<call:5>QX2AA \r\n   <operator:5>QX7OP \r\n   <comment:3>tnx "),
            std::string::npos);
  // Both calls were typed as seven characters, spaces included, so a length of 7 would mean the
  // spaces had reached the output.
  EXPECT_EQ(output.find("<operator:7>"), std::string::npos);
  EXPECT_TRUE(window_->MayClose());
  EXPECT_EQ(ReadFile(kSettingsPath), "TRUE\r\nTRUE\r\n0\r\nQX7OP\r\nQX9OP\r\n");
}

// Deleting a row above the default shifts its index: with A, B, C and default 2, deleting row 0
// leaves B, C and index 1. Deleting a call equal to the default clears it, even when it is the
// other of two equal entries and the call is still in the list.
TEST_F(MainBehaviourTest, DeleteKeepsTheDefaultInStep) {
  struct Row {
    const char* name;
    Calls list;
    std::size_t defaultRow;
    std::size_t deletedRow;
    Calls after;
    std::string defaultOperator;
    int index;
  };
  const Row rows[] = {
      {"before the default", {"A", "B", "C"}, 2, 0, {"B", "C"}, "C", 1},
      {"the default itself", {"A", "B", "C"}, 1, 1, {"A", "C"}, "", -1},
      {"one of two equal defaults", {"A", "A"}, 0, 1, {"A"}, "", -1},
      {"the last entry", {"A"}, 0, 0, {}, "", -1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Every row saves at its end, so a plain Restart() would load the previous row's list.
    StartOnAnEmptyFolder();
    SetList(row.list);
    SetDefault(row.defaultRow);
    // After SetDefault(), which has moved the selection to the default's row.
    Select(row.deletedRow);
    window_->DeleteOperator();
    EXPECT_EQ(face_->operators, row.after);
    // The selection must not survive the deletion, or a second press would delete whatever entry
    // has moved into that row.
    EXPECT_EQ(face_->selected, std::nullopt);
    EXPECT_EQ(face_->defaultOperator, row.defaultOperator);
    EXPECT_EQ(window_->CurrentSettings().DefaultOperatorIndex, row.index);
    EXPECT_TRUE(Messages().empty());

    // What the window shows is what the next start loads.
    EXPECT_TRUE(window_->MayClose());
    Restart();
    EXPECT_EQ(face_->operators, row.after);
    EXPECT_EQ(face_->defaultOperator, row.defaultOperator);
    EXPECT_TRUE(Messages().empty());
  }
}

TEST_F(MainBehaviourTest, UseAsDefaultTakesTheSelectedEntry) {
  SetList({"QX1", "QX2", "QX3", "QX4", "QX5"});
  SetDefault(3);
  EXPECT_EQ(face_->defaultOperator, "QX4");
  EXPECT_EQ(window_->CurrentSettings().DefaultOperatorIndex, 3);
}

TEST_F(MainBehaviourTest, DeleteAndUseAsDefaultNeedASelection) {
  struct Row {
    const char* name;
    bool deletes;  // else Use as default
    Calls list;
    std::optional<std::size_t> selected;
    const char* message;
  };
  // A selection beyond the end counts as none: with two entries the rows are 0 and 1, so 2 is
  // refused and not used as an index.
  const Row rows[] = {
      {"delete, empty list", true, {}, std::nullopt, "Highlight call to be deleted!"},
      {"delete, nothing selected", true, {"A", "B"}, std::nullopt, "Highlight call to be deleted!"},
      {"delete, a row the list does not hold",
       true,
       {"A", "B"},
       2,
       "Highlight call to be deleted!"},
      {"use as default, empty list",
       false,
       {},
       std::nullopt,
       "Highlight call to be set as default!"},
      {"use as default, nothing selected",
       false,
       {"A", "B"},
       std::nullopt,
       "Highlight call to be set as default!"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Restart();
    SetList(row.list);
    // A default gives the checks below something that could be lost. On an empty list this would
    // itself raise the "Highlight call" message and spoil the count of one.
    if (!row.list.empty()) SetDefault(0);
    // A copy, so that it keeps the values from before the call.
    const Settings before = window_->CurrentSettings();
    // Set directly, because Select() cannot express "nothing selected", and SetDefault() has left
    // a selection behind.
    face_->selected = row.selected;
    row.deletes ? window_->DeleteOperator() : window_->UseAsDefault();
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0].caption, "Error");
    EXPECT_EQ(Messages()[0].icon, MessageIcon::Error);
    EXPECT_EQ(Messages()[0].text, row.message);
    EXPECT_EQ(face_->operators, row.list);
    EXPECT_EQ(window_->CurrentSettings().DefaultOperator, before.DefaultOperator);
    EXPECT_EQ(window_->CurrentSettings().DefaultOperatorIndex, before.DefaultOperatorIndex);
  }
}

TEST_F(MainBehaviourTest, ClickIntoTheDefaultOperatorShowsTheHint) {
  SetList({"QX1"});
  SetDefault(0);
  window_->ShowDefaultOperatorHint();
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0].caption, "Information");
  EXPECT_EQ(Messages()[0].icon, MessageIcon::Exclamation);
  EXPECT_EQ(Messages()[0].text,
            " Add  Operator  call \n to the Operators list \nand use it as default!");
  // The hint only informs; the default stays as it was.
  EXPECT_EQ(face_->defaultOperator, "QX1");
}

// Hiding the second switch must not change its tick in either direction, so it is tried with the
// tick off and then with it on.
TEST_F(MainBehaviourTest, OperatorFieldSwitchShowsAndHidesTheOther) {
  window_->SetUseDefaultOperator(false);
  window_->SetUseOperatorField(false);
  EXPECT_FALSE(face_->defaultSwitchShown);
  EXPECT_FALSE(face_->useDefaultOperator);
  window_->SetUseOperatorField(true);
  EXPECT_TRUE(face_->defaultSwitchShown);
  EXPECT_FALSE(face_->useDefaultOperator);

  // Hidden, the switch keeps its tick, and the file keeps it too.
  window_->SetUseDefaultOperator(true);
  window_->SetUseOperatorField(false);
  EXPECT_TRUE(face_->useDefaultOperator);
  EXPECT_TRUE(window_->MayClose());
  // The first line is the hidden state, the second the tick kept under it; a save that wrote only
  // visible switches would lose the TRUE.
  EXPECT_EQ(ReadFile(kSettingsPath), "FALSE\r\nTRUE\r\n-1\r\n");
}

TEST_F(MainBehaviourTest, BrowseTakesThePickedFileAndKeepsItOnCancel) {
  const std::string picked = "/home/op/does-not-exist.adi";
  // A cancel, a pick, then a cancel again: the first shows that cancelling with no source leaves
  // it empty, the last that it does not drop the one picked.
  dialogs_->openAnswers = {std::nullopt, picked, std::nullopt};
  window_->Browse();
  EXPECT_EQ(face_->source, "");
  // The focus goes to Go! even after a cancel.
  EXPECT_EQ(face_->focusGo, 1);
  window_->Browse();
  EXPECT_EQ(face_->source, picked);
  EXPECT_EQ(face_->focusGo, 2);
  window_->Browse();
  EXPECT_EQ(face_->source, picked);
  EXPECT_EQ(face_->focusGo, 3);

  ASSERT_EQ(dialogs_->opens.size(), 3u);
  for (const OpenFileRequest& request : dialogs_->opens) {
    ASSERT_EQ(request.filters.size(), 2u);
    EXPECT_EQ(request.filters[0].caption, "ADIF files (*.ADI)");
    EXPECT_EQ(request.filters[0].patterns, "*.ADI");
    EXPECT_EQ(request.filters[1].caption, "All files");
    EXPECT_EQ(request.filters[1].patterns, "*");
    EXPECT_EQ(request.filterIndex, 0);
  }
  EXPECT_EQ(dialogs_->opens[0].fileName, "");
  // The dialog is opened on the current source, so the third request already carries the name
  // picked in the second.
  EXPECT_EQ(dialogs_->opens[2].fileName, picked);

  // A name that does not exist is taken; Go! reports it.
  SetList({"QX1"});
  // Go! checks the operators before the source; without a default it would stop there and never
  // get to the missing file.
  SetDefault(0);
  window_->Convert();
  EXPECT_EQ(Messages().back().text, "Source file not exists!");
}

TEST_F(MainBehaviourTest, AFileHandedOverIsTakenAsBrowseTakesIt) {
  // With the operator field off, Go! asks for neither a list nor a default, so the run needs only
  // the file.
  window_->SetUseOperatorField(false);
  const std::string source = "/home/op/dropped log.adi";
  WriteFile(source, "<eoh>\r\n<call:3>QX1 <mode:3>PSK <eor>\r\n");
  window_->TakeFiles({source});
  EXPECT_TRUE(Messages().empty());
  EXPECT_EQ(face_->source, source);
  EXPECT_EQ(face_->focusGo, 1);

  // Go! converts it, and Browse opens on it.
  window_->Convert();
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0].text, "End of Conversion!");
  EXPECT_NE(ReadFile("/home/op/dropped log_new.adi").find("PSK31"), std::string::npos);
  window_->Browse();
  ASSERT_EQ(dialogs_->opens.size(), 1u);
  // The file handed over has become the window's own source, not just the text the face shows.
  EXPECT_EQ(dialogs_->opens[0].fileName, source);
  EXPECT_EQ(face_->source, source);
}

TEST_F(MainBehaviourTest, SeveralFilesOrAFolderAreExplained) {
  struct Row {
    const char* name;
    Calls handed;  // in /home/op; "/" ends a folder
    const char* message;
  };
  // The number of paths is checked before their kind: a file with a folder gets the message about
  // several files, and so does an empty list. Only a single path is looked at as a folder.
  const Row rows[] = {
      {"two files", {"a.adi", "b.adi"}, kDropSeveralFilesMessage},
      {"a file and a folder", {"a.adi", "logs/"}, kDropSeveralFilesMessage},
      {"none", {}, kDropSeveralFilesMessage},
      {"a folder", {"logs/"}, kDropFolderMessage},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Restart();
    // An earlier choice that the refusal must leave alone. It brings the focus count to 1, so the
    // 1 expected below means the refusal did not move the focus.
    Pick("/home/op/picked.adi");
    std::vector<std::string> paths;
    for (const std::string& name : row.handed) {
      std::string path = "/home/op/" + name;
      if (path.ends_with('/')) {
        // The slash only marks folders in the table; the window is given the path without it.
        path.pop_back();
        files_.AddFolder(path);
      } else {
        WriteFile(path, "<eoh>\r\n");
      }
      paths.push_back(path);
    }
    window_->TakeFiles(paths);
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0].caption, "Error");
    EXPECT_EQ(Messages()[0].icon, MessageIcon::Error);
    EXPECT_EQ(Messages()[0].text, row.message);
    // The earlier choice stays, and the focus where it was.
    EXPECT_EQ(face_->source, "/home/op/picked.adi");
    EXPECT_EQ(face_->focusGo, 1);
    window_->Browse();
    EXPECT_EQ(dialogs_->opens.back().fileName, "/home/op/picked.adi");
  }
}

TEST_F(MainBehaviourTest, InfoShowsTheDescription) {
  window_->ShowInfo();
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0].caption, "Information");
  EXPECT_EQ(Messages()[0].icon, MessageIcon::Information);
  EXPECT_EQ(Messages()[0].text, InfoText());
  EXPECT_EQ(face_->source, "");
  EXPECT_EQ(saves_, 0);
}

// Exit saves and then ends the program through EndProgram(), without asking the face to close.
TEST_F(MainBehaviourTest, ExitSavesOnceAndEnds) {
  SetList({"QX7OP"});
  window_->Exit();
  EXPECT_EQ(saves_, 1);
  EXPECT_EQ(face_->programEnds, 1);
  EXPECT_EQ(ReadFile(kSettingsPath), "TRUE\r\nTRUE\r\n-1\r\nQX7OP\r\n");
  EXPECT_TRUE(Messages().empty());
}

// MayClose() does the saving itself and then gives leave. The program is not told to end, since
// closing is up to the caller.
TEST_F(MainBehaviourTest, CloseSavesOnceAndCloses) {
  SetList({"QX7OP"});
  EXPECT_TRUE(window_->MayClose());
  EXPECT_EQ(saves_, 1);
  EXPECT_EQ(face_->programEnds, 0);
  EXPECT_EQ(ReadFile(kSettingsPath), "TRUE\r\nTRUE\r\n-1\r\nQX7OP\r\n");
}

TEST_F(MainBehaviourTest, AnEmptyListIsSavedToo) {
  // Deleting every operator survives the restart.
  Restart("TRUE\r\nTRUE\r\n0\r\nQX1\r\n");
  Select(0);
  window_->DeleteOperator();
  window_->SetUseDefaultOperator(false);
  window_->Exit();
  // Three lines and no calls: the list's end is the file's end, and the index is -1 as the default
  // went with its entry.
  EXPECT_EQ(ReadFile(kSettingsPath), "TRUE\r\nFALSE\r\n-1\r\n");
  Restart();
  EXPECT_EQ(face_->operators, Calls{});
  EXPECT_FALSE(face_->useDefaultOperator);
  EXPECT_TRUE(Messages().empty());
}

// A settings file that could not be read is not overwritten with the little that was: it is
// renamed to qsomend.ini.bad (replacing an older one) before the first save, and only then.
TEST_F(MainBehaviourTest, UnreadableSettingsAreKeptAsideBeforeTheSave) {
  const std::string unreadable = "TRUE\r\nTRUE\r\nabc\r\nQX7OP\r\nQX9OP\r\n";
  const std::string aside = std::string(kSettingsPath) + ".bad";
  WriteFile(aside, "older");
  // The third line is not a number, so reading stops there and the two calls after it never reach
  // the list. Saving at once over this file would lose them.
  Restart(unreadable);
  EXPECT_EQ(Messages().size(), 1u);
  EXPECT_EQ(face_->operators, Calls{});
  SetList({"QX1AA"});
  window_->Exit();
  EXPECT_EQ(face_->programEnds, 1);
  EXPECT_EQ(ReadFile(aside), unreadable);
  // The new file holds only what the window knew, the call added after the failed load.
  EXPECT_EQ(ReadFile(kSettingsPath), "TRUE\r\nTRUE\r\n-1\r\nQX1AA\r\n");
  // A second save replaces the new file, not the kept one.
  EXPECT_TRUE(window_->MayClose());
  EXPECT_EQ(ReadFile(aside), unreadable);
  EXPECT_EQ(saves_, 2);
}

TEST_F(MainBehaviourTest, AFailedSaveKeepsTheWindowOpen) {
  // The settings folder's place is taken by a file.
  WriteFile("/home/op/blocked", "x");
  // The parent of the settings file is a plain file, so its folder can be neither found nor made.
  // Starting on it raises no message; the two counted below come from the two attempts to save.
  Restart(std::nullopt, "/home/op/blocked/qsomend.ini");
  SetList({"QX1"});
  // Exit must not end the program when the save fails, and MayClose() must refuse for the same
  // reason: the user would lose the changes without a chance to act.
  window_->Exit();
  EXPECT_EQ(face_->programEnds, 0);
  EXPECT_FALSE(window_->MayClose());
  ASSERT_EQ(Messages().size(), 2u);
  for (const Message& m : Messages()) {
    EXPECT_EQ(m.caption, "QSOMEND");
    EXPECT_EQ(m.icon, MessageIcon::Error);
    EXPECT_EQ(m.text, "cannot create /home/op/blocked: Not a directory.");
  }
  EXPECT_EQ(ReadFile("/home/op/blocked"), "x");
  // Still usable.
  SetList({"QX2"});
  EXPECT_EQ(face_->operators.size(), 2u);
}

// The rows follow the order of the checks: default operator, operator list, source chosen, source
// there, end of header. The first row fails several at once and must report only the default
// operator.
TEST_F(MainBehaviourTest, GoRefusesWithTheFirstFailedCheck) {
  struct Row {
    const char* name;
    bool useOperatorField;
    bool useDefaultOperator;
    Calls list;
    bool setDefault;
    std::optional<std::string> source;  // nullopt: none picked; "missing": a name not there
    const char* message;
  };
  // The last row has text before its first tag and no <eoh>, so the end of its header cannot be
  // found. A log that begins directly with a tag is taken as one without a header and is
  // converted.
  const Row rows[] = {
      {"no default operator comes first",
       true,
       true,
       {},
       false,
       std::nullopt,
       kNoDefaultOperatorMessage},
      {"empty list", true, false, {}, false, std::nullopt, kEmptyOperatorListMessage},
      {"operator field off skips both operator checks",
       false,
       true,
       {},
       false,
       std::nullopt,
       kNoSourceMessage},
      {"no source", true, true, {"QX1"}, true, std::nullopt, kNoSourceMessage},
      {"missing source", true, true, {"QX1"}, true, "missing", kSourceMissingMessage},
      {"no header end",
       false,
       true,
       {},
       false,
       "QX1\r\n<call:3>QX1 <eor>\r\n",
       kNoHeaderEndMessage},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Removes log.adi as well as the settings, so the row that needs a missing source cannot find
    // one from another row.
    StartOnAnEmptyFolder();
    SetList(row.list);
    if (row.setDefault) SetDefault(0);
    window_->SetUseDefaultOperator(row.useDefaultOperator);
    window_->SetUseOperatorField(row.useOperatorField);
    if (row.source) {
      // For "missing" the name is still picked below, but no file is put there.
      if (*row.source != "missing") WriteFile("/home/op/log.adi", *row.source);
      Pick("/home/op/log.adi");
    }
    window_->Convert();
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0].caption, "Error");
    EXPECT_EQ(Messages()[0].icon, MessageIcon::Error);
    EXPECT_EQ(Messages()[0].text, row.message);
    // A refusal comes before the output is created, so not even an empty file is left.
    EXPECT_EQ(ReadFile("/home/op/log_new.adi"), "<missing>");
    EXPECT_FALSE(face_->ProgressShown());
  }
}

TEST_F(MainBehaviourTest, GoConvertsAndReportsTheCounts) {
  SetList({"QX9OP", "QX7OP"});
  // Sorted, row 0 is QX7OP. The output below has QX9OP as its operator, so it was taken from the
  // record and not from the default.
  SetDefault(0);
  // Start() has already shown the bar's hidden state; from this index on, the entries belong to
  // the run.
  const std::size_t progressBefore = face_->progress.size();
  ASSERT_TRUE(Converts(kReadmeLog));
  const Message& done = Messages()[0];
  EXPECT_EQ(done.caption, "Komunikat");
  EXPECT_EQ(done.icon, MessageIcon::Information);
  EXPECT_EQ(done.text, "End of Conversion!");
  EXPECT_EQ(done.action, "Review changes...");
  EXPECT_EQ(done.details,
            "Output file: /home/op/log_new.adi\n"
            "Records written: 1\n"
            "Frequency fields added: 1\n"
            "QSL via fields added: 1\n"
            "Operator fields added: 1\n"
            "Name fields added: 1\n"
            "QTH fields added: 1\n"
            "Mode fields added: 1\n"
            "Records passed through untouched (a value runs into <eor>): 0\n"
            "Fields left as they stood (a length that cannot be used): 0\n"
            "Unterminated last record copied: no");
  EXPECT_EQ(ReadFile("/home/op/log_new.adi"),
            std::string("ADIF export\r\n\r\n") + kConverterLine +
                "\r\n<eoh>\r\n"
                "<call:5>QX4AB <qso_date:8>20040315 <time_on:4>1830 \r\n"
                "   <band:3>20M <rst_sent:3>599 <rst_rcvd:3>599 <freq:6>14.070 \r\n"
                "   <qsl_via:5>QX5MG <operator:5>QX9OP <comment:2>op \r\n"
                "   <name:3>Jan <qth:8>Riverton <mode:5>PSK31 <eor>\r\n");
  // The bar showed during the run, over the source's lines, and is gone after it.
  bool shown = false;
  for (std::size_t i = progressBefore; i < face_->progress.size(); ++i) {
    if (face_->progress[i].visible) {
      shown = true;
      EXPECT_EQ(face_->progress[i].maximum, 6);
    }
  }
  EXPECT_TRUE(shown);
  EXPECT_FALSE(face_->ProgressShown());
}

// With no header to extend, the output gets one of its own, the converter's line and <eoh>, so the
// result does have a header. The source's bare line feeds come out as carriage return and line
// feed.
TEST_F(MainBehaviourTest, GoConvertsALogWithoutAHeader) {
  window_->SetUseOperatorField(false);
  ASSERT_TRUE(Converts("<call:5>QX4AB <mode:3>PSK <eor>\n"));
  // The line break on each side makes this match a whole line of the details.
  EXPECT_NE(Messages()[0].details.find("\nSource header: no header\n"), std::string::npos);
  EXPECT_NE(Messages()[0].details.find("\nRecords written: 1\n"), std::string::npos);
  EXPECT_EQ(ReadFile("/home/op/log_new.adi"),
            std::string(kConverterLine) +
                "\r\n<eoh>\r\n<call:5>QX4AB \r\n   <mode:5>PSK31 \r\n   <eor>\r\n   \r\n");
}

TEST_F(MainBehaviourTest, GoNamesFieldsLeftAsTheyStood) {
  window_->SetUseOperatorField(false);
  ASSERT_TRUE(
      Converts("ADIF export\r\n<eoh>\r\n"
               "<call:5>QX4AB <comment:5:S>hello <mode:x>PSK\r\n"
               "<notes:-2> <band:> <eor>\r\n"
               "<call:5>QX5CD <comment:-5>7.025 tnx <mode:3>PSK <eor>\r\n"
               "<call:5>QX6EF <notes:5:s>Tom x <eor>\r\n"));
  const std::string& details = Messages()[0].details;
  EXPECT_NE(details.find("\nRecords written: 3\n"), std::string::npos);
  EXPECT_NE(details.find("\nMode fields added: 1\n"), std::string::npos);
  EXPECT_NE(details.find("\nFields left as they stood (a length that cannot be used): 6 (line 3: "
                         "comment length '5:S', line 3: mode length 'x', line 4: notes length "
                         "'-2', line 4: band length '', line 5: comment length '-5', ...)\n"),
            std::string::npos);
}

TEST_F(MainBehaviourTest, GoReportsAFailedRunAndStaysUsable) {
  window_->SetUseOperatorField(false);
  // A name with a byte that would steer a terminal: it is shown escaped.
  const std::string source = "/home/op/log\x1b[2J.adi";
  WriteFile(source, "<eoh>\r\n<call:3>QX1 <eor>\r\n");
  Pick(source);
  // The source goes away between Go!'s check and the opening.
  onOpenRead_ = [&] { files_.Rename(source, source + ".gone"); };
  window_->Convert();
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0].caption, "QSOMEND");
  EXPECT_EQ(Messages()[0].icon, MessageIcon::Error);
  EXPECT_EQ(Messages()[0].text, "cannot open /home/op/log\\x1b[2J.adi: No such file or directory.");
  EXPECT_FALSE(face_->ProgressShown());
  // The list holds every file in memory, so it also shows that the failed run left no output
  // behind.
  EXPECT_EQ(files_.FilePaths(), std::vector<std::string>{source + ".gone"});
  EXPECT_FALSE(window_->Running());

  // The window goes on: a second run with the source back succeeds.
  onOpenRead_ = nullptr;
  files_.Rename(source + ".gone", source);
  window_->Convert();
  ASSERT_EQ(Messages().size(), 2u);
  EXPECT_EQ(Messages()[1].text, "End of Conversion!");
}

// Go! refuses an output that would destroy the source or that is a folder, as the command line
// does; nothing changes. On the disk, where a link can name the source.
TEST_F(MainBehaviourTest, GoRefusesAnOutputThatIsTheSourceOrAFolder) {
  const DiskFolder dir;
  // Settings and logs are both on the disk here; the fixture's files in memory take no part.
  Restart(std::nullopt, dir.Path("qsomend.ini"), &RealFileSystem());
  window_->SetUseOperatorField(false);
  const std::string source = dir.Path("log.adi");
  const std::string output = dir.Path("log_new.adi");
  const std::string log = "<eoh>\r\n<call:3>QX1 <eor>\r\n";
  WriteDiskFile(source, log);
  Pick(source);

#if defined(_WIN32)
  fs::create_hard_link(source, output);
#else
  // The target is relative, so it is resolved in the link's own folder and names the source beside
  // it.
  fs::create_symlink("log.adi", output);
#endif
  window_->Convert();
  // Removes the link and not the source, and frees the name for the folder of the second case.
  fs::remove(output);
  fs::create_directory(output);
  window_->Convert();

  ASSERT_EQ(Messages().size(), 2u);
  for (const Message& m : Messages()) {
    EXPECT_EQ(m.caption, "Error");
    EXPECT_EQ(m.icon, MessageIcon::Error);
  }
  EXPECT_EQ(Messages()[0].text,
            "cannot write " + output + ": it is the same file as the source " + source);
  EXPECT_EQ(Messages()[1].text, "cannot write " + output + ": " + SystemErrorText(EISDIR));
  // Opening the output for writing through the link would have emptied the source; its unchanged
  // text shows that the refusal came first.
  EXPECT_EQ(ReadDiskFile(source), log);
  EXPECT_TRUE(fs::is_directory(output));
}

#if !defined(_WIN32)  // Windows has no FIFO in its folders
// An output that is a FIFO no program reads would hold the window in the open for good: it is
// refused at once. With a reader, the run writes into it.
TEST_F(MainBehaviourTest, GoRefusesAFifoOutputThatNoProgramReads) {
  const DiskFolder dir;
  Restart(std::nullopt, dir.Path("qsomend.ini"), &RealFileSystem());
  window_->SetUseOperatorField(false);
  const std::string source = dir.Path("log.adi");
  const std::string output = dir.Path("log_new.adi");
  WriteDiskFile(source, "<eoh>\r\n<call:3>QX1 <eor>\r\n");
  ASSERT_EQ(::mkfifo(output.c_str(), 0600), 0);
  Pick(source);
  window_->Convert();
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0].caption, "QSOMEND");
  EXPECT_EQ(Messages()[0].icon, MessageIcon::Error);
  EXPECT_EQ(Messages()[0].text, "cannot open " + output + ": no program reads from this FIFO.");
  EXPECT_FALSE(window_->Running());

  // Opened without blocking, since a plain open for reading waits for a writer, and the writer is
  // the run started below on this same thread.
  const int reader = ::open(output.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  // Nobody reads until the run has ended, which works because this short output fits in the FIFO's
  // buffer.
  window_->Convert();
  ASSERT_EQ(Messages().size(), 2u);
  EXPECT_EQ(Messages()[1].text, "End of Conversion!");
  char buffer[4096];
  const auto got = ::read(reader, buffer, sizeof buffer);
  ::close(reader);
  // Zero would mean that the run wrote nothing into the FIFO, and a negative count that the read
  // failed.
  ASSERT_GT(got, 0);
  EXPECT_NE(std::string(buffer, static_cast<std::size_t>(got)).find("<call:3>QX1"),
            std::string::npos);
}
#endif

// The band outlives a run: the first log sets 20M, and the second, which has none, needs it to
// read "14 070kHz" as 14.070. Both runs must be on the same window, as a restart between them
// would build a new one.
TEST_F(MainBehaviourTest, GoKeepsTheBandFromTheLastRun) {
  window_->SetUseOperatorField(false);
  WriteFile("/home/op/first.adi", "<eoh>\r\n<call:3>QX1 <band:3>20M <eor>\r\n");
  // No band field: the kHz form needs the band of the last record that had one.
  WriteFile("/home/op/second.adi", "<eoh>\r\n<call:3>QX2 <comment:9>14 070kHz <eor>\r\n");
  Pick("/home/op/first.adi");
  window_->Convert();
  Pick("/home/op/second.adi");
  window_->Convert();
  ASSERT_EQ(Messages().size(), 2u);
  EXPECT_NE(Messages()[1].details.find("\nFrequency fields added: 1\n"), std::string::npos);
  EXPECT_NE(ReadFile("/home/op/second_new.adi").find("<freq:6>14.070 "), std::string::npos);
}

// A close or Exit while the run holds the window waits for the run's end, then is carried out,
// saving the settings once; the closing box still says how the run ended, without a review.
TEST_F(MainBehaviourTest, ACloseOrExitDuringARunIsCarriedOutOnceItEnds) {
  struct Row {
    const char* name;
    std::vector<const char*> asked;  // "close", "exit", "go", in order, during the run
    bool closed;
    int programEnds;
  };
  // In the third row both are asked for but only the close is carried out, so the program is not
  // also ended. In the last, a second Go! inside the run is dropped: one message in all shows that
  // no other run took place.
  const Row rows[] = {
      {"a close", {"close"}, true, 0},
      {"Exit", {"exit"}, false, 1},
      {"a close, then Exit: the first one counts", {"close", "exit"}, true, 0},
      {"Go! again is no second run", {"go"}, false, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Loads what an earlier row saved, so its QX1 may already be in the list. That does no harm
    // with the operator field off, and the count of saves starts again at zero.
    Restart();
    SetList({"QX1"});
    window_->SetUseOperatorField(false);
    WriteFile("/home/op/log.adi", "<eoh>\r\n<call:3>QX1 <eor>\r\n");
    Pick("/home/op/log.adi");
    int opens = 0;
    onOpenRead_ = [&] {
      // The hook runs at each open for reading, but the requests must be made once only, at the
      // first.
      if (++opens > 1) return;
      for (const std::string asked : row.asked) {
        if (asked == "close") {
          // The refusal is also the request: the window remembers it and closes by itself when the
          // run is over.
          EXPECT_FALSE(window_->MayClose());
        }
        if (asked == "exit") window_->Exit();
        if (asked == "go") window_->Convert();
      }
      // Still inside the run, so nothing asked for above may have been carried out yet.
      EXPECT_EQ(saves_, 0);
      EXPECT_FALSE(face_->closed);
      EXPECT_EQ(face_->programEnds, 0);
    };
    // The user would press the review button if it were there. With a close pending the message
    // has no such button, so no review can open on a window that is about to go.
    dialogs_->takeAction = true;
    window_->Convert();
    // Cleared before the next row's Restart(), whose reading of the settings file could set it
    // off.
    onOpenRead_ = nullptr;
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0].text, "End of Conversion!");
    EXPECT_EQ(Messages()[0].action, row.closed || row.programEnds > 0 ? "" : "Review changes...");
    // The fake face's Close() asks MayClose() again, so this shows that the second answer, after
    // the run, is yes.
    EXPECT_EQ(face_->closed, row.closed);
    EXPECT_EQ(face_->programEnds, row.programEnds);
    EXPECT_EQ(saves_, row.closed || row.programEnds > 0 ? 1 : 0);
    EXPECT_NE(ReadFile("/home/op/log_new.adi").find("<call:3>QX1"), std::string::npos);
  }
}

TEST_F(MainBehaviourTest, ACloseDuringAFailedRunIsCarriedOutAfterTheReport) {
  SetList({"QX1"});
  window_->SetUseOperatorField(false);
  Pick("/home/op/gone.adi");
  WriteFile("/home/op/gone.adi", "<eoh>\r\n");
  bool asked = false;
  onOpenRead_ = [&] {
    // Sets the flag and returns its old value, so only the first call goes on.
    if (std::exchange(asked, true)) return;
    EXPECT_FALSE(window_->MayClose());
    // Taken away just before it is opened, so that the run fails with the close already pending.
    files_.Rename("/home/op/gone.adi", "/home/op/moved.adi");
  };
  window_->Convert();
  ASSERT_EQ(Messages().size(), 1u);
  // This caption marks a failed run, where a finished one has "Komunikat". The failure is reported
  // first and does not cancel the close.
  EXPECT_EQ(Messages()[0].caption, "QSOMEND");
  EXPECT_TRUE(face_->closed);
  EXPECT_EQ(saves_, 1);
}

TEST_F(MainBehaviourTest, FilesHandedOverDuringARunAreIgnored) {
  window_->SetUseOperatorField(false);
  WriteFile("/home/op/log.adi", "<eoh>\r\n<call:3>QX1 <eor>\r\n");
  WriteFile("/home/op/other.adi", "<eoh>\r\n");
  Pick("/home/op/log.adi");
  onOpenRead_ = [&] {
    EXPECT_TRUE(window_->Running());
    window_->TakeFiles({"/home/op/other.adi"});
    // Two files would normally bring up the message about several files. The single message
    // counted below shows that they were dropped in silence.
    window_->TakeFiles({"/home/op/a.adi", "/home/op/b.adi"});
  };
  window_->Convert();
  onOpenRead_ = nullptr;
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0].text, "End of Conversion!");
  EXPECT_EQ(face_->source, "/home/op/log.adi");
  EXPECT_FALSE(window_->Running());
}

// The window keeps the rows of its last finished run, so a review can be opened from the message
// or later through ReviewChanges(). Before any run there is nothing to open.
TEST_F(MainBehaviourTest, TheReviewOpensOnlyWhenAskedAndANewRunClosesIt) {
  SetList({"QX1"});
  window_->SetUseOperatorField(false);
  WriteFile("/home/op/log.adi", "<eoh>\r\n<call:3>QX1 <mode:3>PSK <eor>\r\n");
  Pick("/home/op/log.adi");
  window_->ReviewChanges();
  EXPECT_FALSE(face_->review);

  dialogs_->takeAction = true;
  window_->Convert();
  ASSERT_TRUE(face_->review);
  EXPECT_EQ(face_->review->sourcePath, "/home/op/log.adi");
  EXPECT_EQ(face_->review->outputPath, "/home/op/log_new.adi");
  EXPECT_EQ(face_->review->output.kind, FileIdentity::Kind::kRegular);
  ASSERT_EQ(face_->review->rows->Rows().size(), 1u);

  // OK alone opens none; the run's rows replace the last run's, whose review goes.
  dialogs_->takeAction = false;
  window_->Convert();
  // The review of the first run is closed although this run's was not asked for, as its rows no
  // longer belong to the output on the disk.
  EXPECT_FALSE(face_->review);
  // The second run's rows were kept, though the message was left by OK alone.
  window_->ReviewChanges();
  ASSERT_TRUE(face_->review);

  // A refused run offers no review, and leaves none to open.
  files_.Rename("/home/op/log.adi", "/home/op/gone.adi");
  // Even a user who would take any button gets no review, because the refusal's message offers
  // none.
  dialogs_->takeAction = true;
  window_->Convert();
  EXPECT_EQ(Messages().back().text, "Source file not exists!");
  EXPECT_EQ(Messages().back().action, "");
  EXPECT_FALSE(face_->review);
  // The refused run has also dropped the rows of the run before it, so asking again opens nothing.
  window_->ReviewChanges();
  EXPECT_FALSE(face_->review);
}

}  // namespace
}  // namespace qsomend
