// SPDX-License-Identifier: GPL-3.0-or-later
// The Qt face of the main window and its review, driven headless: scripted dialogs, files in
// memory. The rules themselves are tested on the behaviour (tests/window); these tests show that
// each control reaches them and shows what they say.
#include "ui/main_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDropEvent>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QUrl>
#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/memory_file_system.h"
#include "tests/window/fakes.h"
#include "tests/window/sample_log.h"
#include "ui/qt_text.h"
#include "ui/review_window.h"
#include "window/texts.h"

using namespace qsomend;
using testing::FakeDialogs;

namespace {

// Takes the texts in row order, so comparing with the result checks order and duplicates as well
// as contents.
QStringList Entries(const QListWidget* list) {
  QStringList entries;
  for (int i = 0; i < list->count(); ++i) entries << list->item(i)->text();
  return entries;
}

// QCOMPARE wants one type on both sides, so the std::string texts of the behaviour, the dialogs
// and the files pass through here before they meet a QString.
QString Q(const std::string& text) {
  return ToQString(text);
}

}  // namespace

// Qt Test runs each private slot as a test, with init before and cleanup after it; a slot ending
// in _data supplies the rows for the slot of the same name, which then runs once per row with a
// fresh window each time. A test queues answers in dialogs_, puts files into files_, works the
// controls by their object names, and then checks the controls, the recorded messages and the
// bytes in files_. Tests therefore share no state and can run in any order.
class TestMainWindow : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();

  void startsInItsInitialState();
  void controlsHaveTheirCaptionsPlacesAndTabOrder();
  void progressBarStaysAlongTheBottom();
  void windowCannotShrinkBelowItsDesignedSize();
  void applicationIconIsBuiltIn();

  void loadsSettingsAtCreation_data();
  void loadsSettingsAtCreation();

  void addAsksForACall_data();
  void addAsksForACall();
  void deleteAndUseAsDefaultActOnTheSelectedEntry();
  void useAsDefaultTakesTheSelectedEntry();
  void deleteAndUseAsDefaultNeedASelection_data();
  void deleteAndUseAsDefaultNeedASelection();
  void clickIntoDefaultOperatorShowsTheHint_data();
  void clickIntoDefaultOperatorShowsTheHint();
  void operatorFieldSwitchShowsAndHidesTheOther();

  void browseTakesThePickedFileAndKeepsItOnCancel();
  void droppedFileIsTakenAsBrowseTakesIt();
  void dropOfSeveralFilesOrAFolderIsExplained_data();
  void dropOfSeveralFilesOrAFolderIsExplained();
  void dragIsTakenOnlyForLocalFilesLeftInPlace_data();
  void dragIsTakenOnlyForLocalFilesLeftInPlace();

  void infoShowsTheDescription();

  void exitSavesOnceAndEnds();
  void closeSavesOnceAndCloses();
  void failedSaveKeepsTheWindowOpen();

  void goConvertsAndReportsTheCounts();
  void closeDuringARunClosesOnceItEnds();
  void clicksDuringARunAreDroppedButExit();

  void reviewShowsTheReportsRows();
  void reviewFiltersByKindAndByText_data();
  void reviewFiltersByKindAndByText();
  void reviewSortsByAnyColumn();
  void reviewShowsTheRecordBeforeAndAfter();
  void reviewCopiesAndSavesTheRowsShown();
  void reviewOffersSaveAsCsvForACopyOfManyRows();
  void reviewOpensOnlyWhenAskedAndANewRunClosesIt();
  void reviewClosesByEscapeAndCtrlW();

 private:
  void Restart(const std::optional<std::string>& settingsFile = std::nullopt,
               const std::string& settingsPath = kSettingsPath);
  // Searches the whole tree below the window, so controls inside operatorPanel are found too. A
  // wrong name ends the whole test program through qFatal, which is why callers use the result
  // without a check.
  template <typename T>
  T* Find(const char* name) const {
    auto* control = window_->findChild<T*>(QString::fromLatin1(name));
    if (control == nullptr) qFatal("no control %s", name);
    return control;
  }
  void Click(const char* button) { QTest::mouseClick(Find<QPushButton>(button), Qt::LeftButton); }
  static void Click(QWidget* window, const char* button) {
    QTest::mouseClick(window->findChild<QPushButton*>(QString::fromLatin1(button)), Qt::LeftButton);
  }
  void SetList(const std::vector<std::string>& calls);
  // The row counts from 0 in the list as shown, which is sorted, not in the order the calls were
  // added.
  void Select(int row) { Find<QListWidget>("operatorList")->setCurrentRow(row); }
  // The answer is queued before the click, because the click asks for the file at once and returns
  // only when the dialog has been answered.
  void Pick(const std::string& path) {
    dialogs_->openAnswers.push_back(path);
    Click("browseButton");
  }
  // A missing file gives "<missing>" instead of an exception, so a comparison fails with a text
  // that tells what happened.
  [[nodiscard]] std::string ReadFile(const std::string& path) const {
    return files_->Contents(path).value_or("<missing>");
  }
  void WriteFile(const std::string& path, const std::string& bytes) {
    files_->AddFile(path, bytes);
  }
  [[nodiscard]] const std::vector<Message>& Messages() const { return dialogs_->messages; }
  [[nodiscard]] const Settings& CurrentSettings() const {
    return window_->Behaviour().CurrentSettings();
  }
  // A drag entering over `over`: true when the window takes it, with the action it chose.
  bool DragEnter(QWidget* over, const QMimeData& data, Qt::DropActions possible,
                 Qt::DropAction* action = nullptr);
  // Drags files in over the source box and drops them, as a file manager would; the window
  // handles a drop once it is over.
  void DropFiles(const std::vector<std::string>& paths);
  // Converts the README's sample record and one that gets the default operator, and presses
  // "Review changes..." in the closing box.
  ReviewWindow* ReviewSample();
  static QStringList Column(const QTableView* table, int column);

  // The ending matters: the watch set in init recognises a save by ".ini". A test that uses
  // another settings path has to keep that ending for saves_ to count.
  static constexpr char kSettingsPath[] = "/home/op/qsomend.ini";
  std::unique_ptr<FakeDialogs> dialogs_;
  std::unique_ptr<testing::MemoryFileSystem> files_;
  int saves_ = 0;                 // of the settings file
  std::function<void()> onRead_;  // runs inside a conversion, at every read
  // Declared after dialogs_ and files_, which it works on by reference, so that it is destroyed
  // before them.
  std::unique_ptr<MainWindow> window_;
  // How often the window asked for the program to end. Exit does so; closing the window does not,
  // and the tests of both rely on that difference.
  int programEnds_ = 0;
};

void TestMainWindow::init() {
  files_ = std::make_unique<testing::MemoryFileSystem>();
  files_->AddFolder("/home/op");
  files_->SetWatch([this](testing::FileStep step, const std::string& path) {
    // The watch is called before the step is taken, so an attempt to create the settings file
    // counts even when it then fails. Converted logs and CSV files are created through the same
    // file system, but their endings keep them out of the count.
    if (step == testing::FileStep::kCreate && path.ends_with(".ini")) ++saves_;
    if (step == testing::FileStep::kRead && onRead_) onRead_();
  });
  // A hook left by an earlier test may refer to that test's local variables, which are gone. It is
  // cleared before Restart, since creating a window may read the settings file and would call it.
  onRead_ = nullptr;
  Restart();
}

void TestMainWindow::cleanup() {
  // The window goes first, while the files and dialogs it refers to still exist.
  window_.reset();
  files_.reset();
  dialogs_.reset();
}

// A new window on the same files, as the program started again.
void TestMainWindow::Restart(const std::optional<std::string>& settingsFile,
                             const std::string& settingsPath) {
  // The old window must be gone before dialogs_ is replaced below, as it refers to the old
  // dialogs. It is destroyed without being closed, so nothing is saved here; a test that wants its
  // settings to carry over closes the window first.
  window_.reset();
  // Without settingsFile the stored file stays as it is, which lets a test load what the previous
  // window saved. The text goes to kSettingsPath even when settingsPath names another place.
  if (settingsFile) WriteFile(kSettingsPath, *settingsFile);
  dialogs_ = std::make_unique<FakeDialogs>();
  // Both counters start again with the window, so they count what this window did, as do the
  // messages in the new dialogs_.
  saves_ = 0;
  programEnds_ = 0;
  window_ = std::make_unique<MainWindow>(
      MainWindow::Environment{*dialogs_, settingsPath, *files_, [this] { ++programEnds_; }});
}

// Adds the calls through the Add button, one dialog for each, on top of those already listed. The
// window sorts them, so after QX9OP and QX7OP a Select(0) takes QX7OP.
void TestMainWindow::SetList(const std::vector<std::string>& calls) {
  for (const std::string& call : calls) {
    dialogs_->inputAnswers.push_back(call);
    Click("addButton");
  }
}

bool TestMainWindow::DragEnter(QWidget* over, const QMimeData& data, Qt::DropActions possible,
                               Qt::DropAction* action) {
  QDragEnterEvent enter(over->rect().center(), possible, &data, Qt::LeftButton, Qt::NoModifier);
  // Through the application, which offers the drag to the parents of a control that refuses it.
  QApplication::sendEvent(over, &enter);
  // Read after the event was delivered, when the window has had its chance to replace the proposed
  // action with its own choice.
  if (action != nullptr) *action = enter.dropAction();
  return enter.isAccepted();
}

// The checks in here return only from this helper when they fail: the test is marked as failed,
// but the calling test function runs on.
void TestMainWindow::DropFiles(const std::vector<std::string>& paths) {
  QMimeData data;
  QList<QUrl> urls;
  for (const std::string& path : paths) urls << QUrl::fromLocalFile(FromPath(path));
  data.setUrls(urls);
  auto* over = Find<QLineEdit>("sourceEdit");
  // A move is on offer besides the copy, so the check of dropAction below proves that the window
  // chose the copy and the file stays where it is.
  const Qt::DropActions possible = Qt::CopyAction | Qt::MoveAction;
  // The enter event has to come first: as in a real drag, the drop goes to the widget that
  // accepted the drag, here the window and not the box under the pointer.
  QVERIFY(DragEnter(over, data, possible));
  QDropEvent drop(QPointF(over->rect().center()), possible, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(over, &drop);
  QVERIFY(drop.isAccepted());
  QCOMPARE(drop.dropAction(), Qt::CopyAction);
  // The window puts off its handling of the paths until the drop event has returned. This delivers
  // what it posted, so that callers can check the result at once.
  QCoreApplication::sendPostedEvents();
}

void TestMainWindow::startsInItsInitialState() {
  QCOMPARE(window_->windowTitle(), QStringLiteral("QSOMEND Conversion"));
  QCOMPARE(window_->pos(), QPoint(279, 197));
  QCOMPARE(Find<QLineEdit>("sourceEdit")->text(), QString());
  QCOMPARE(Find<QLineEdit>("defaultOperatorEdit")->text(), QString());
  QVERIFY(Find<QLineEdit>("sourceEdit")->isReadOnly());
  QVERIFY(Find<QLineEdit>("defaultOperatorEdit")->isReadOnly());
  // isVisibleTo tells whether the control would show if the window did. The window is never shown
  // in this test, so isVisible would be false for every control.
  QVERIFY(!Find<QProgressBar>("progressBar")->isVisibleTo(window_.get()));
  QCOMPARE(Find<QProgressBar>("progressBar")->maximum(), 100);
  QVERIFY(Find<QCheckBox>("useOperatorFieldBox")->isChecked());
  QVERIFY(Find<QCheckBox>("useDefaultOperatorBox")->isChecked());
  QVERIFY(Find<QCheckBox>("useDefaultOperatorBox")->isVisibleTo(window_.get()));
  QCOMPARE(Find<QListWidget>("operatorList")->count(), 0);
  QCOMPARE(CurrentSettings().DefaultOperatorIndex, -1);
  // focusWidget gives the control that would have the focus in this window, and so works without
  // the window being shown or active.
  QCOMPARE(window_->focusWidget(), Find<QPushButton>("browseButton"));
  QVERIFY(Messages().empty());
}

// Checks one table row per control: its parent, its place, its size and its caption, and that the
// caption fits. After that it walks the focus chain.
void TestMainWindow::controlsHaveTheirCaptionsPlacesAndTabOrder() {
  struct Row {
    const char* name;
    const char* parent;
    QRect place;  // designed, at 96 dpi; labels: width and height 0
    const char* caption;
  };
  const Row rows[] = {
      {"sourceLabel", "mainWindow", {16, 0, 0, 0}, "Source file"},
      {"sourceEdit", "mainWindow", {16, 16, 337, 21}, ""},
      {"browseButton", "mainWindow", {248, 48, 105, 25}, "Browse"},
      {"goButton", "mainWindow", {248, 80, 105, 49}, "Go!"},
      {"infoButton", "mainWindow", {248, 136, 105, 25}, "Info"},
      {"exitButton", "mainWindow", {248, 168, 105, 25}, "Exit"},
      {"operatorPanel", "mainWindow", {16, 48, 220, 145}, ""},
      {"useOperatorFieldBox", "operatorPanel", {8, 8, 113, 17}, "Use Operator Field"},
      {"useDefaultOperatorBox", "operatorPanel", {8, 24, 121, 17}, "Use Default Operator"},
      {"operatorListLabel", "operatorPanel", {8, 42, 0, 0}, "Operators"},
      {"operatorList", "operatorPanel", {8, 56, 121, 49}, ""},
      {"defaultOperatorEdit", "operatorPanel", {8, 112, 121, 21}, ""},
      {"defaultLabel", "operatorPanel", {136, 112, 0, 0}, "Default"},
      {"operatorLabel", "operatorPanel", {136, 123, 0, 0}, "Operator"},
      {"addButton", "operatorPanel", {136, 16, 75, 25}, "Add"},
      {"deleteButton", "operatorPanel", {136, 48, 75, 25}, "Delete"},
      {"useAsDefaultButton", "operatorPanel", {136, 80, 75, 25}, "Use as default"},
  };
  // The whole design grows by one factor when the face is wider than the design's.
  const double factor = window_->width() / 371.0;
  QVERIFY(factor >= 1.0 && factor <= 1.5);
  QVERIFY(std::abs(window_->height() - 212 * factor) <= 1.0);
  const auto near = [factor](int got, int designed) {
    // Leaves room for rounding to whole pixels. With a factor of 1.2, the Browse button designed
    // at x 248 belongs at 297.6, so 297 and 298 pass while 296 and 299 do not.
    return std::abs(got - designed * factor) <= 1.0;
  };
  for (const Row& row : rows) {
    const QString name = QString::fromLatin1(row.name);
    auto* control = Find<QWidget>(row.name);
    QCOMPARE(control->parentWidget()->objectName(), QString::fromLatin1(row.parent));
    QVERIFY2(near(control->x(), row.place.x()) && near(control->y(), row.place.y()),
             qPrintable(name));
    // Labels have width 0 in the table: their size follows their text, so only their position is
    // compared here, and the caption check below sees to their width.
    if (row.place.width() > 0) {
      QVERIFY2(near(control->width(), row.place.width()), qPrintable(name));
      QVERIFY2(near(control->height(), row.place.height()), qPrintable(name));
    }
    QString caption;
    int needed = 0;
    if (auto* label = qobject_cast<QLabel*>(control)) {
      caption = label->text();
      needed = label->sizeHint().width();
    } else if (auto* button = qobject_cast<QAbstractButton*>(control)) {
      caption = button->text();
      // A check box also needs room for its box, which its size hint includes. A push button's
      // hint adds generous padding, so for it the bare text and 4 pixels are enough. Edits, the
      // list and the panel fall through with needed at 0 and an empty caption.
      needed = qobject_cast<QCheckBox*>(control)
                   ? control->sizeHint().width()
                   : button->fontMetrics().horizontalAdvance(caption) + 4;
    }
    QCOMPARE(caption, QString::fromUtf8(row.caption));
    QVERIFY2(needed <= control->width(), qPrintable(name + QStringLiteral(" caption cut")));
  }
  QCOMPARE(window_->font().pointSize(), 8);

  // Keyboard focus order, from Browse on.
  const QStringList expected = {"browseButton",
                                "goButton",
                                "infoButton",
                                "exitButton",
                                "sourceEdit",
                                "useOperatorFieldBox",
                                "useDefaultOperatorBox",
                                "operatorList",
                                "defaultOperatorEdit",
                                "addButton",
                                "deleteButton",
                                "useAsDefaultButton"};
  QStringList order;
  QWidget* widget = Find<QWidget>("browseButton");
  // The focus chain is a ring, so the walk starts at Browse and ends when it comes round to it.
  // The do loop is needed because the end condition already holds at the start. Labels, the panel
  // and other widgets that Tab does not stop at are skipped by the focus policy.
  do {
    if (widget->focusPolicy() & Qt::TabFocus) order << widget->objectName();
    widget = widget->nextInFocusChain();
  } while (widget != Find<QWidget>("browseButton"));
  QCOMPARE(order, expected);
  QCOMPARE(Find<QProgressBar>("progressBar")->focusPolicy(), Qt::NoFocus);
}

void TestMainWindow::progressBarStaysAlongTheBottom() {
  auto* bar = Find<QProgressBar>("progressBar");
  auto* go = Find<QPushButton>("goButton");
  const QRect goBefore = go->geometry();
  // Qt holds back the resize event of a hidden widget until it is shown, so the window is shown
  // first; otherwise the bar would not have been moved yet when its place is checked.
  window_->show();
  window_->resize(700, 500);
  // QRect::bottom is the last row inside the rectangle, y + height - 1. In a window 500 high, the
  // bar must therefore end at 499.
  QCOMPARE(bar->geometry().bottom(), window_->height() - 1);
  QCOMPARE(bar->x(), 0);
  QCOMPARE(bar->width(), 700);
  // A larger window moves the bar but leaves the buttons at their designed places.
  QCOMPARE(go->geometry(), goBefore);
}

void TestMainWindow::windowCannotShrinkBelowItsDesignedSize() {
  const QSize designed = window_->size();
  QCOMPARE(window_->minimumSize(), designed);
  window_->show();
  // Qt holds a resize to the minimum size, so asking for 120 by 80 must give the designed size
  // back.
  window_->resize(120, 80);
  QCOMPARE(window_->size(), designed);
  // Every control still shows whole, the progress bar included.
  for (const char* name : {"sourceEdit", "browseButton", "goButton", "infoButton", "exitButton",
                           "operatorPanel", "progressBar"}) {
    const QRect place = Find<QWidget>(name)->geometry();
    QVERIFY2(window_->rect().contains(place), name);
  }
  // Growing still works.
  window_->resize(designed + QSize(40, 30));
  QCOMPARE(window_->size(), designed + QSize(40, 30));
}

void TestMainWindow::applicationIconIsBuiltIn() {
  const QIcon icon(QStringLiteral(":/qsomend/qsomend.svg"));
  // A QIcon made from a path that does not exist is still not null, so the test asks for a pixmap:
  // that is empty when the resource is not built in or cannot be drawn.
  QVERIFY(!icon.pixmap(32, 32).isNull());
}

// What the settings file says shows in the controls: the ticks, the second switch shown or not,
// the list in its order and the default operator.
void TestMainWindow::loadsSettingsAtCreation_data() {
  QTest::addColumn<QByteArray>("file");
  QTest::addColumn<bool>("useOperatorField");
  QTest::addColumn<bool>("useDefaultOperator");
  QTest::addColumn<QStringList>("list");
  QTest::addColumn<QString>("defaultOperator");

  // The file holds the two switches, the index of the default operator and then the calls, one to
  // a line. Index 1 is B in the sorted list A, B, C; counted in the file's own order B, A, C, it
  // would be A.
  QTest::newRow("sorted, index in sorted order")
      << QByteArray("TRUE\r\nTRUE\r\n1\r\nB\r\nA\r\nC\r\n") << true << true
      << QStringList{"A", "B", "C"} << "B";
  // Index -1 stands for no default operator, so the edit stays empty although the list has an
  // entry.
  QTest::newRow("operator field off hides the other switch, which stays on")
      << QByteArray("FALSE\r\nTRUE\r\n-1\r\nQX1\r\n") << false << true << QStringList{"QX1"} << "";
  // The switches are read in any case here: "false" and "False" both turn them off. Index 0 is the
  // first call, so the default operator shows even with its switch off.
  QTest::newRow("both off") << QByteArray("false\r\nFalse\r\n0\r\nQX1\r\n") << false << false
                            << QStringList{"QX1"} << "QX1";
}

void TestMainWindow::loadsSettingsAtCreation() {
  QFETCH(QByteArray, file);
  QFETCH(bool, useOperatorField);
  QFETCH(bool, useDefaultOperator);
  QFETCH(QStringList, list);
  QFETCH(QString, defaultOperator);

  // Replaces the window that init made, since the settings are read when a window is created.
  Restart(file.toStdString());
  QCOMPARE(Find<QCheckBox>("useOperatorFieldBox")->isChecked(), useOperatorField);
  QCOMPARE(Find<QCheckBox>("useDefaultOperatorBox")->isChecked(), useDefaultOperator);
  // The second switch shows only while the first is on, whatever its own tick says; the second row
  // has it ticked and hidden.
  QCOMPARE(Find<QCheckBox>("useDefaultOperatorBox")->isVisibleTo(window_.get()), useOperatorField);
  QCOMPARE(Entries(Find<QListWidget>("operatorList")), list);
  QCOMPARE(Find<QLineEdit>("defaultOperatorEdit")->text(), defaultOperator);
  QVERIFY(Messages().empty());
}

void TestMainWindow::addAsksForACall_data() {
  QTest::addColumn<QStringList>("answers");
  QTest::addColumn<QStringList>("list");
  QTest::newRow("upper-cased") << QStringList{"qx2ab/p"} << QStringList{"QX2AB/P"};
  QTest::newRow("cancel or empty adds nothing") << QStringList{""} << QStringList{};
  QTest::newRow("sorted, duplicates kept")
      << QStringList{"QX9OP", "qx7op", "QX9OP"} << QStringList{"QX7OP", "QX9OP", "QX9OP"};
}

void TestMainWindow::addAsksForACall() {
  QFETCH(QStringList, answers);
  QFETCH(QStringList, list);
  // One call of SetList for each answer, so each answer meets a list the earlier ones have already
  // changed.
  for (const QString& answer : answers) SetList({ToUtf8(answer)});
  // Each click asks once, including one whose answer adds nothing.
  QCOMPARE(dialogs_->inputs.size(), static_cast<std::size_t>(answers.size()));
  QCOMPARE(Q(dialogs_->inputs.back().caption), QStringLiteral("Add Operator"));
  QCOMPARE(Entries(Find<QListWidget>("operatorList")), list);
  QVERIFY(Messages().empty());
}

// The entry selected in the list is the one Delete and Use as default take; what the window
// shows is what the next start loads.
void TestMainWindow::deleteAndUseAsDefaultActOnTheSelectedEntry() {
  SetList({"A", "B", "C"});
  // Row 2 is C, so the default index becomes 2. Deleting A must then lower the index to 1 to keep
  // it on C; an index left alone would point past the end of B, C.
  Select(2);
  Click("useAsDefaultButton");
  QCOMPARE(Find<QLineEdit>("defaultOperatorEdit")->text(), QStringLiteral("C"));
  Select(0);
  Click("deleteButton");
  QCOMPARE(Entries(Find<QListWidget>("operatorList")), (QStringList{"B", "C"}));
  QCOMPARE(Find<QLineEdit>("defaultOperatorEdit")->text(), QStringLiteral("C"));
  QCOMPARE(CurrentSettings().DefaultOperatorIndex, 1);
  // Row 1 is now C, the default operator itself. Deleting it leaves no default, and the edit is
  // emptied instead of passing to B.
  Select(1);
  Click("deleteButton");
  QCOMPARE(Entries(Find<QListWidget>("operatorList")), QStringList{"B"});
  QCOMPARE(Find<QLineEdit>("defaultOperatorEdit")->text(), QString());
  QVERIFY(Messages().empty());

  // Closing saves, and Restart without a file loads what was saved, so the checks after it compare
  // the stored state with the one last shown.
  window_->close();
  Restart();
  QCOMPARE(Entries(Find<QListWidget>("operatorList")), QStringList{"B"});
  QCOMPARE(Find<QLineEdit>("defaultOperatorEdit")->text(), QString());
  QVERIFY(Messages().empty());
}

void TestMainWindow::useAsDefaultTakesTheSelectedEntry() {
  SetList({"QX1", "QX2", "QX3", "QX4", "QX5"});
  Select(3);
  // The index counts from 0, so QX4 in row 3 is stored as 3. Five entries, with the choice away
  // from both ends, tell the selected row from the first or the last.
  Click("useAsDefaultButton");
  QCOMPARE(Find<QLineEdit>("defaultOperatorEdit")->text(), QStringLiteral("QX4"));
  QCOMPARE(CurrentSettings().DefaultOperatorIndex, 3);
}

void TestMainWindow::deleteAndUseAsDefaultNeedASelection_data() {
  QTest::addColumn<QByteArray>("button");
  QTest::addColumn<QString>("message");
  QTest::newRow("delete") << QByteArray("deleteButton") << "Highlight call to be deleted!";
  QTest::newRow("use as default") << QByteArray("useAsDefaultButton")
                                  << "Highlight call to be set as default!";
}

void TestMainWindow::deleteAndUseAsDefaultNeedASelection() {
  QFETCH(QByteArray, button);
  QFETCH(QString, message);
  SetList({"A", "B"});
  // A is made the default first, so that the end of the test can show that the refused click
  // changed neither the list nor the default.
  Select(0);
  Click("useAsDefaultButton");
  // clearSelection leaves the current row at 0. A window that went by the current row instead of
  // the selection would act on A here, and no message would come.
  Find<QListWidget>("operatorList")->clearSelection();
  Click(button.constData());
  QCOMPARE(Messages().size(), 1u);
  QCOMPARE(Q(Messages()[0].caption), QStringLiteral("Error"));
  QCOMPARE(Q(Messages()[0].text), message);
  QCOMPARE(Entries(Find<QListWidget>("operatorList")), (QStringList{"A", "B"}));
  QCOMPARE(Find<QLineEdit>("defaultOperatorEdit")->text(), QStringLiteral("A"));
}

void TestMainWindow::clickIntoDefaultOperatorShowsTheHint_data() {
  QTest::addColumn<Qt::MouseButton>("button");
  QTest::newRow("left") << Qt::LeftButton;
  QTest::newRow("right") << Qt::RightButton;
}

void TestMainWindow::clickIntoDefaultOperatorShowsTheHint() {
  QFETCH(Qt::MouseButton, button);
  SetList({"QX1"});
  Select(0);
  Click("useAsDefaultButton");
  auto* edit2 = Find<QLineEdit>("defaultOperatorEdit");
  // Press and release are sent separately, and together they must bring up the hint once, not once
  // for each event.
  QTest::mousePress(edit2, button);
  QTest::mouseRelease(edit2, button);
  QCOMPARE(Messages().size(), 1u);
  QCOMPARE(Q(Messages()[0].text), QString::fromLatin1(kDefaultOperatorHint));
  QCOMPARE(Messages()[0].icon, MessageIcon::Exclamation);
  QCOMPARE(edit2->text(), QStringLiteral("QX1"));

  // Reaching the field with Tab is no click, so the count of messages stays at 1.
  edit2->setFocus(Qt::TabFocusReason);
  QCOMPARE(Messages().size(), 1u);
}

void TestMainWindow::operatorFieldSwitchShowsAndHidesTheOther() {
  auto* box1 = Find<QCheckBox>("useOperatorFieldBox");
  auto* box2 = Find<QCheckBox>("useDefaultOperatorBox");
  // The second switch is turned off while it shows, so the rest of this part can tell that hiding
  // it and showing it again leaves its value alone.
  QTest::mouseClick(box2, Qt::LeftButton);
  QVERIFY(!box2->isChecked());
  QTest::mouseClick(box1, Qt::LeftButton);
  QVERIFY(!box1->isChecked());
  QVERIFY(!box2->isVisibleTo(window_.get()));
  QVERIFY(!box2->isChecked());
  QTest::mouseClick(box1, Qt::LeftButton);
  QVERIFY(box2->isVisibleTo(window_.get()));
  QVERIFY(!box2->isChecked());

  // Now the same the other way round: the switch is on when it gets hidden. The saved file must
  // then have FALSE for the first switch and TRUE for the hidden one, with no default operator
  // (-1) and no calls.
  box2->setChecked(true);
  QTest::mouseClick(box1, Qt::LeftButton);
  window_->close();
  QCOMPARE(Q(ReadFile(kSettingsPath)), QStringLiteral("FALSE\r\nTRUE\r\n-1\r\n"));
}

void TestMainWindow::browseTakesThePickedFileAndKeepsItOnCancel() {
  auto* edit1 = Find<QLineEdit>("sourceEdit");
  auto* go = Find<QPushButton>("goButton");
  // The path is taken into the box although no such file exists: picking one does not open it.
  const std::string picked = "/home/op/does-not-exist.adi";
  // Cancelled, picked, cancelled again: the first leaves the box empty, the last must keep the
  // earlier choice.
  dialogs_->openAnswers = {std::nullopt, picked, std::nullopt};

  Click("browseButton");
  QCOMPARE(edit1->text(), QString());
  QCOMPARE(window_->focusWidget(), go);
  // The cancelled dialog already moved the focus to Go!, so it is put back on Browse; otherwise
  // the check after the next click would prove nothing.
  Find<QPushButton>("browseButton")->setFocus();
  Click("browseButton");
  QCOMPARE(edit1->text(), Q(picked));
  QCOMPARE(window_->focusWidget(), go);
  Click("browseButton");
  QCOMPARE(edit1->text(), Q(picked));
  QCOMPARE(dialogs_->opens.size(), 3u);
  // The third dialog was opened after a file had been picked, so it is the one that must start
  // from that file.
  QCOMPARE(Q(dialogs_->opens[2].fileName), Q(picked));
}

void TestMainWindow::droppedFileIsTakenAsBrowseTakesIt() {
  Find<QCheckBox>("useOperatorFieldBox")->setChecked(false);
  const std::string source = "/home/op/dropped log.adi";
  WriteFile(source, "<eoh>\r\n<call:3>QX1 <mode:3>PSK <eor>\r\n");
  DropFiles({source});
  // The drop only fills in the source box; the conversion waits for Go!, whose closing message is
  // then the first and only one.
  QVERIFY(Messages().empty());
  QCOMPARE(Find<QLineEdit>("sourceEdit")->text(), Q(source));
  QCOMPARE(window_->focusWidget(), Find<QPushButton>("goButton"));

  // Go! converts the dropped log, and Browse opens on it.
  Click("goButton");
  QCOMPARE(Messages().size(), 1u);
  QCOMPARE(Q(Messages()[0].text), QStringLiteral("End of Conversion!"));
  // The output stands beside its source with "_new" before the extension, so "dropped log.adi"
  // gives "dropped log_new.adi". The mode PSK written as PSK31 proves that the dropped file was
  // really converted.
  QVERIFY(ReadFile("/home/op/dropped log_new.adi").find("PSK31") != std::string::npos);
  Click("browseButton");
  QCOMPARE(dialogs_->opens.size(), 1u);
  QCOMPARE(Q(dialogs_->opens[0].fileName), Q(source));
}

void TestMainWindow::dropOfSeveralFilesOrAFolderIsExplained_data() {
  QTest::addColumn<QStringList>("dropped");  // names in the test's folder; "/" ends a folder
  QTest::addColumn<QString>("message");
  QTest::newRow("two files") << QStringList{"a.adi", "b.adi"} << kDropSeveralFilesMessage;
  QTest::newRow("a folder") << QStringList{"logs/"} << kDropFolderMessage;
}

void TestMainWindow::dropOfSeveralFilesOrAFolderIsExplained() {
  QFETCH(QStringList, dropped);
  QFETCH(QString, message);
  // An earlier choice has to be in the box, so that the end of the test can show that a refused
  // drop leaves it there.
  Pick("/home/op/picked.adi");
  // Picking moved the focus to Go!, and so would a drop that is taken. With the focus back on
  // Browse, the last check tells that the refused drop did not move it.
  Find<QPushButton>("browseButton")->setFocus();

  std::vector<std::string> paths;
  for (const QString& name : dropped) {
    std::string path = "/home/op/" + ToUtf8(name);
    // The ending "/" only marks the row's entry as a folder. It is taken off before the folder is
    // made, so the path dropped has none.
    if (path.ends_with('/')) {
      path.pop_back();
      files_->AddFolder(path);
    } else {
      WriteFile(path, "<eoh>\r\n");
    }
    paths.push_back(path);
  }
  DropFiles(paths);
  QCOMPARE(Messages().size(), 1u);
  QCOMPARE(Q(Messages()[0].caption), QStringLiteral("Error"));
  QCOMPARE(Q(Messages()[0].text), message);
  // The earlier choice stays.
  QCOMPARE(Find<QLineEdit>("sourceEdit")->text(), QStringLiteral("/home/op/picked.adi"));
  QCOMPARE(window_->focusWidget(), Find<QPushButton>("browseButton"));
}

// The rows differ in what is dragged and in what the source of the drag allows. A drag is taken
// when it holds addresses, all of them local, and a copy or a link is possible; how many there are
// and whether one is a folder is settled at the drop.
void TestMainWindow::dragIsTakenOnlyForLocalFilesLeftInPlace_data() {
  QTest::addColumn<QByteArray>("kind");
  QTest::addColumn<Qt::DropActions>("possible");
  QTest::addColumn<Qt::DropAction>("taken");  // IgnoreAction: refused
  const Qt::DropActions all = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
  QTest::newRow("a file, copied") << QByteArray("file") << all << Qt::CopyAction;
  QTest::newRow("two files: taken, explained at the drop")
      << QByteArray("files") << all << Qt::CopyAction;
  QTest::newRow("a file offered for a link")
      << QByteArray("file") << Qt::DropActions(Qt::LinkAction) << Qt::LinkAction;
  // Taking a move would let the file manager delete the log.
  QTest::newRow("a file offered only for a move")
      << QByteArray("file") << Qt::DropActions(Qt::MoveAction) << Qt::IgnoreAction;
  QTest::newRow("plain text") << QByteArray("text") << all << Qt::IgnoreAction;
  // The text holds the path of a local file but is no address, so it is refused like other text.
  QTest::newRow("text naming a file") << QByteArray("path as text") << all << Qt::IgnoreAction;
  QTest::newRow("a web address") << QByteArray("web") << all << Qt::IgnoreAction;
  QTest::newRow("a file and a web address")
      << QByteArray("file and web") << all << Qt::IgnoreAction;
  QTest::newRow("no addresses") << QByteArray("none") << all << Qt::IgnoreAction;
}

void TestMainWindow::dragIsTakenOnlyForLocalFilesLeftInPlace() {
  QFETCH(QByteArray, kind);
  QFETCH(Qt::DropActions, possible);
  QFETCH(Qt::DropAction, taken);
  const QUrl file = QUrl::fromLocalFile(QStringLiteral("/home/op/log.adi"));
  const QUrl web(QStringLiteral("https://example.org/log.adi"));
  QMimeData data;
  if (kind == "file") data.setUrls({file});
  // The second address is a folder. The drag is taken all the same, because the explanation is
  // given at the drop and not while the pointer is still moving.
  if (kind == "files") data.setUrls({file, QUrl::fromLocalFile(QStringLiteral("/home/op"))});
  if (kind == "text") data.setText(QStringLiteral("QX1ABC"));
  if (kind == "path as text") data.setText(file.toLocalFile());
  if (kind == "web") data.setUrls({web});
  if (kind == "file and web") data.setUrls({file, web});
  if (kind == "none") data.setUrls({});

  // Over the window itself and over the source box, which leaves it to the window.
  for (QWidget* over : {static_cast<QWidget*>(window_.get()), Find<QWidget>("sourceEdit")}) {
    Qt::DropAction action = Qt::IgnoreAction;
    const bool accepted = DragEnter(over, data, possible, &action);
    QVERIFY2(accepted == (taken != Qt::IgnoreAction), qPrintable(over->objectName()));
    // The action is compared only for a drag that was taken, as it has no meaning for a refused
    // one.
    if (accepted) QVERIFY2(action == taken, qPrintable(over->objectName()));
  }
  // A refused drag is silent, and a drag that was taken changes nothing before its drop.
  QVERIFY(Messages().empty());
  QCOMPARE(Find<QLineEdit>("sourceEdit")->text(), QString());
}

void TestMainWindow::infoShowsTheDescription() {
  Click("infoButton");
  QCOMPARE(Messages().size(), 1u);
  QCOMPARE(Q(Messages()[0].caption), QStringLiteral("Information"));
  QCOMPARE(Messages()[0].icon, MessageIcon::Information);
  QCOMPARE(Q(Messages()[0].text), Q(InfoText()));
  QCOMPARE(Find<QLineEdit>("sourceEdit")->text(), QString());
  // Showing the description is no reason to write the settings file.
  QCOMPARE(saves_, 0);
}

void TestMainWindow::exitSavesOnceAndEnds() {
  SetList({"QX7OP"});
  Click("exitButton");
  QCOMPARE(saves_, 1);
  // Exit saves and then asks for the end of the program through the callback given to the window.
  // The stored file has both switches on, -1 for no default operator, and the one call.
  QCOMPARE(programEnds_, 1);
  QCOMPARE(Q(ReadFile(kSettingsPath)), QStringLiteral("TRUE\r\nTRUE\r\n-1\r\nQX7OP\r\n"));
  QVERIFY(Messages().empty());
}

void TestMainWindow::closeSavesOnceAndCloses() {
  SetList({"QX7OP"});
  window_->show();
  // close returns true when the window accepted its close event, which it does only once the
  // settings are saved. The program's end is not asked for on this path, so programEnds_ stays 0.
  QVERIFY(window_->close());
  QVERIFY(!window_->isVisible());
  QCOMPARE(saves_, 1);
  QCOMPARE(programEnds_, 0);
  QCOMPARE(Q(ReadFile(kSettingsPath)), QStringLiteral("TRUE\r\nTRUE\r\n-1\r\nQX7OP\r\n"));
}

void TestMainWindow::failedSaveKeepsTheWindowOpen() {
  // The settings folder's place is taken by a file.
  WriteFile("/home/op/blocked", "x");
  // The settings path leads through "blocked", which is a file, so its folder cannot be made and
  // each save fails.
  Restart(std::nullopt, "/home/op/blocked/qsomend.ini");
  SetList({"QX1"});
  window_->show();

  Click("exitButton");
  QCOMPARE(programEnds_, 0);
  // A refused close event makes close return false. Exit and close each try to save, which gives
  // the two messages checked below.
  QVERIFY(!window_->close());
  QVERIFY(window_->isVisible());
  QCOMPARE(Messages().size(), 2u);
  for (const Message& m : Messages()) {
    QCOMPARE(Q(m.caption), QStringLiteral("QSOMEND"));
    QCOMPARE(Q(m.text), QStringLiteral("cannot create /home/op/blocked: Not a directory."));
  }
  // Still usable.
  SetList({"QX2"});
  // Both calls are listed: the failed saves cost neither the first call nor the ability to add
  // another.
  QCOMPARE(Find<QListWidget>("operatorList")->count(), 2);
}

void TestMainWindow::goConvertsAndReportsTheCounts() {
  SetList({"QX9OP", "QX7OP"});
  // Row 0 of the sorted list is QX7OP, although QX9OP was added first.
  Select(0);
  Click("useAsDefaultButton");
  WriteFile("/home/op/log.adi", testing::kReadmeLog);
  Pick("/home/op/log.adi");
  // The bar, as the last read of the run finds it.
  bool barShown = false;
  int barMaximum = 0;
  // Runs at each read during the conversion and overwrites both values, so what remains is the
  // state at the last read. The bar must be looked at from inside the run, as it is hidden again
  // by the time the click returns.
  onRead_ = [&] {
    barShown = Find<QProgressBar>("progressBar")->isVisibleTo(window_.get());
    barMaximum = Find<QProgressBar>("progressBar")->maximum();
  };
  Click("goButton");
  QVERIFY(barShown);
  // The run sets its own maximum in place of the 100 that the bar starts with.
  QCOMPARE(barMaximum, 6);
  QVERIFY(!Find<QProgressBar>("progressBar")->isVisibleTo(window_.get()));

  QCOMPARE(Messages().size(), 1u);
  const Message& done = Messages()[0];
  QCOMPARE(Q(done.caption), QStringLiteral("Komunikat"));
  QCOMPARE(Q(done.text), QStringLiteral("End of Conversion!"));
  // The closing box offers this action as a second button. ReviewSample presses it through
  // takeAction; here it is only seen to be offered.
  QCOMPARE(Q(done.action), QStringLiteral("Review changes..."));
  QVERIFY(done.details.starts_with("Output file: /home/op/log_new.adi\nRecords written: 1\n"));
  QVERIFY(ReadFile("/home/op/log_new.adi").find("<mode:5>PSK31 <eor>\r\n") != std::string::npos);
}

// A close from the window system while the run holds the window (its repaints let it through)
// keeps the window open until the run ends, and is then carried out, saving once; Go! meanwhile
// is no second run.
void TestMainWindow::closeDuringARunClosesOnceItEnds() {
  Find<QCheckBox>("useOperatorFieldBox")->setChecked(false);
  WriteFile("/home/op/log.adi", "<eoh>\r\n<call:3>QX1 <eor>\r\n");
  Pick("/home/op/log.adi");
  window_->show();
  // The start values are the opposite of those expected, so the test fails if the hook never runs.
  bool closed = true;
  bool visible = false;
  int saves = -1;
  int reads = 0;
  onRead_ = [&] {
    // Acts at the first read only. The later reads of the same run would otherwise ask for the
    // close again and overwrite what was noted.
    if (++reads > 1) return;
    closed = window_->close();
    visible = window_->isVisible();
    saves = saves_;
    // Asks the behaviour directly, past the button, for a second run inside the first. The single
    // closing message below shows that it was turned away.
    window_->Behaviour().Convert();
  };
  Click("goButton");
  // The hook refers to local variables of this test and must not outlive them; the same holds for
  // the next test.
  onRead_ = nullptr;
  // Inside the run the close was refused, the window stayed visible and nothing was saved.
  QVERIFY(!closed);
  QVERIFY(visible);
  QCOMPARE(saves, 0);
  QCOMPARE(Messages().size(), 1u);
  QCOMPARE(Q(Messages()[0].text), QStringLiteral("End of Conversion!"));
  QVERIFY(Messages()[0].action.empty());
  // The close asked for in the middle of the run has been carried out by now, with one save and
  // without asking for the program's end.
  QVERIFY(!window_->isVisible());
  QCOMPARE(saves_, 1);
  QCOMPARE(programEnds_, 0);
}

// While the run repaints the window, a click on Info or Add does nothing; a click on Exit is
// carried out once the run ends.
void TestMainWindow::clicksDuringARunAreDroppedButExit() {
  SetList({"QX1"});
  Find<QCheckBox>("useOperatorFieldBox")->setChecked(false);
  WriteFile("/home/op/log.adi", "<eoh>\r\n<call:3>QX1 <eor>\r\n");
  Pick("/home/op/log.adi");
  window_->show();
  int reads = 0;
  onRead_ = [&] {
    if (++reads > 1) return;
    for (const char* name : {"infoButton", "addButton", "exitButton"}) {
      QWidget* button = Find<QPushButton>(name);
      const QPointF at = QRectF(button->rect()).center();
      for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        // The events are posted, not sent, so they wait in the queue like real clicks and arrive
        // when the run lets the application process events. The queue takes ownership of each
        // event, hence the plain new.
        QCoreApplication::postEvent(
            button,
            new QMouseEvent(type, at, button->mapToGlobal(at), Qt::LeftButton,
                            type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                            Qt::NoModifier));
      }
    }
  };
  Click("goButton");
  onRead_ = nullptr;
  QCOMPARE(dialogs_->inputs.size(), 1u);  // the Add before the run
  // The one message is the end of the conversion, so the click on Info showed nothing.
  QCOMPARE(Messages().size(), 1u);
  QCOMPARE(Q(Messages()[0].text), QStringLiteral("End of Conversion!"));
  // Of the three clicks, Exit alone had an effect: it saved once and ended the program after the
  // run.
  QCOMPARE(programEnds_, 1);
  QCOMPARE(saves_, 1);
}

// Returns nullptr when no review opened or it did not appear in time, so callers check the result
// first. It may be called again in one test: the calls are then listed twice, but row 0 is still
// QX7OP and the default stays the same.
ReviewWindow* TestMainWindow::ReviewSample() {
  SetList({"QX9OP", "QX7OP"});
  Select(0);
  Click("useAsDefaultButton");
  WriteFile("/home/op/log.adi", testing::kSampleLog);
  Pick("/home/op/log.adi");
  // Makes the scripted closing box answer with its action button instead of OK. It stays set until
  // a test clears it.
  dialogs_->takeAction = true;
  Click("goButton");
  auto* review = window_->findChild<ReviewWindow*>(QStringLiteral("reviewWindow"));
  // Laid out as a user sees it, so that clicks land where they should; nullptr when none opened.
  if (review != nullptr && !QTest::qWaitForWindowExposed(review)) return nullptr;
  return review;
}

QStringList TestMainWindow::Column(const QTableView* table, int column) {
  QStringList texts;
  // Reads the model that the view itself shows, so the texts come in the sorted order and without
  // the rows filtered out.
  const QAbstractItemModel* model = table->model();
  for (int row = 0; row < model->rowCount(); ++row) {
    texts << model->index(row, column).data().toString();
  }
  return texts;
}

void TestMainWindow::reviewShowsTheReportsRows() {
  ReviewWindow* review = ReviewSample();
  QVERIFY(review != nullptr);
  QVERIFY(review->isVisible());
  QCOMPARE(review->windowTitle(), QStringLiteral("Review changes - /home/op/log.adi"));
  auto* table = review->findChild<QTableView*>(QStringLiteral("changeTable"));
  // Seven changes belong to the record of QX4AB and one to that of QX2AA, which only gets the
  // default operator.
  QCOMPARE(table->model()->rowCount(), 8);
  QCOMPARE(review->findChild<QLabel*>(QStringLiteral("countLabel"))->text(),
           QStringLiteral("8 of 8 changes shown"));
  QStringList headers;
  for (int c = 0; c < table->model()->columnCount(); ++c) {
    headers << table->model()->headerData(c, Qt::Horizontal).toString();
  }
  QCOMPARE(headers, (QStringList{"Line", "CALL", "QSO_DATE", "TIME_ON", "Change", "Value"}));
  QCOMPARE(Column(table, ReviewBehaviour::kCall),
           (QStringList{"QX4AB", "QX4AB", "QX4AB", "QX4AB", "QX4AB", "QX4AB", "QX4AB", "QX2AA"}));
  QCOMPARE(
      Column(table, ReviewBehaviour::kValue),
      (QStringList{"14.070", "QX5MG", "QX9OP", "op", "Jan", "Riverton", "PSK -> PSK31", "QX7OP"}));
  QCOMPARE(table->model()->index(0, ReviewBehaviour::kLine).data(Qt::TextAlignmentRole).toInt(),
           static_cast<int>(Qt::AlignRight | Qt::AlignVCenter));
  QStringList kinds;
  auto* kindFilter = review->findChild<QComboBox*>(QStringLiteral("kindFilter"));
  for (int i = 0; i < kindFilter->count(); ++i) kinds << kindFilter->itemText(i);
  // "All changes" and seven kinds. The eight rows also come to seven kinds, because two of them
  // add an operator: QX9OP from the comment and QX7OP by default.
  QCOMPARE(kinds.size(), 8);
  QCOMPARE(kinds.front(), QStringLiteral("All changes"));
}

void TestMainWindow::reviewFiltersByKindAndByText_data() {
  QTest::addColumn<QString>("kind");
  QTest::addColumn<QString>("text");
  QTest::addColumn<QStringList>("values");
  // "Operator" covers both ways an operator is added, so a row of each record remains.
  QTest::newRow("operator") << "Operator"
                            << "" << QStringList{"QX9OP", "QX7OP"};
  QTest::newRow("text in a value, any case") << "All changes"
                                             << "rIVER" << QStringList{"Riverton"};
  // The two filters work together: of the two operator rows, "qx9" leaves the one whose value
  // contains it, in any case.
  QTest::newRow("kind and text") << "Operator"
                                 << "qx9" << QStringList{"QX9OP"};
}

void TestMainWindow::reviewFiltersByKindAndByText() {
  QFETCH(QString, kind);
  QFETCH(QString, text);
  QFETCH(QStringList, values);
  ReviewWindow* review = ReviewSample();
  QVERIFY(review != nullptr);
  auto* kinds = review->findChild<QComboBox*>(QStringLiteral("kindFilter"));
  // findText gives -1 for an unknown text, and setting that index would clear the box instead of
  // failing, so the kind is checked first.
  QVERIFY(kinds->findText(kind) >= 0);
  kinds->setCurrentIndex(kinds->findText(kind));
  // Types one key at a time into the filter, as a user would, so the rows are filtered again while
  // the text grows. Typing an empty text leaves the filter as it was.
  QTest::keyClicks(review->findChild<QLineEdit*>(QStringLiteral("textFilter")), text);
  auto* table = review->findChild<QTableView*>(QStringLiteral("changeTable"));
  QCOMPARE(Column(table, ReviewBehaviour::kValue), values);
  QCOMPARE(review->findChild<QLabel*>(QStringLiteral("countLabel"))->text(),
           QStringLiteral("%1 of 8 changes shown").arg(values.size()));
  // A wait cursor set during the filtering must have been taken off again; one left behind would
  // stay over the whole application.
  QCOMPARE(QApplication::overrideCursor(), nullptr);
}

void TestMainWindow::reviewSortsByAnyColumn() {
  ReviewWindow* review = ReviewSample();
  QVERIFY(review != nullptr);
  auto* table = review->findChild<QTableView*>(QStringLiteral("changeTable"));
  // A click on the Value header: byte order, capitals first.
  QHeaderView* header = table->horizontalHeader();
  const int x = header->sectionViewportPosition(ReviewBehaviour::kValue) + 5;
  // The header takes its clicks in its viewport, and the position was computed in the viewport's
  // coordinates.
  QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
  QCOMPARE(header->sortIndicatorSection(), static_cast<int>(ReviewBehaviour::kValue));
  QStringList sorted = {"14.070", "QX5MG",    "QX9OP",        "op",
                        "Jan",    "Riverton", "PSK -> PSK31", "QX7OP"};
  // Gives 14.070, Jan, PSK -> PSK31, QX5MG, QX7OP, QX9OP, Riverton, op. Without regard to case,
  // "op" would come before the PSK value.
  sorted.sort(Qt::CaseSensitive);
  QCOMPARE(Column(table, ReviewBehaviour::kValue), sorted);
  // A second click sorts the other way.
  QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
  // Reversing is exact here because the eight values all differ, so no equal rows could keep their
  // order.
  std::reverse(sorted.begin(), sorted.end());
  QCOMPARE(Column(table, ReviewBehaviour::kValue), sorted);
  // Lines as numbers, last first; equal lines keep the report's order.
  table->sortByColumn(ReviewBehaviour::kLine, Qt::DescendingOrder);
  QCOMPARE(Column(table, ReviewBehaviour::kLine).first(), QStringLiteral("7"));
  QCOMPARE(Column(table, ReviewBehaviour::kValue).mid(1, 3),
           (QStringList{"14.070", "QX5MG", "QX9OP"}));
  QCOMPARE(QApplication::overrideCursor(), nullptr);
}

void TestMainWindow::reviewShowsTheRecordBeforeAndAfter() {
  ReviewWindow* review = ReviewSample();
  QVERIFY(review != nullptr);
  auto* table = review->findChild<QTableView*>(QStringLiteral("changeTable"));
  // The lambdas look the text up at each call, so they give what the pane shows at that moment.
  const auto before = [review] {
    return review->findChild<QPlainTextEdit*>(QStringLiteral("sourceText"))->toPlainText();
  };
  const auto after = [review] {
    return review->findChild<QPlainTextEdit*>(QStringLiteral("writtenText"))->toPlainText();
  };
  const auto caption = [review] {
    return review->findChild<QLabel*>(QStringLiteral("sourceCaption"))->text();
  };
  // With no row selected there is no record to show.
  QCOMPARE(before(), QString());

  // By a click on the last row, then by the keyboard up to the first record.
  const QRect last = table->visualRect(table->model()->index(7, ReviewBehaviour::kCall));
  // visualRect is in the viewport's coordinates, so the click goes to the viewport and not to the
  // table.
  QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, last.center());
  QCOMPARE(caption(), QStringLiteral("Source, line 7"));
  QCOMPARE(before(),
           QStringLiteral("<call:5>QX2AA <qso_date:8>20040316 <time_on:4>0900 <mode:3>SSB <eor>"));
  // Nothing but the operator is added to this record, and the fields are laid out on indented
  // lines as the output file has them.
  QCOMPARE(after(), QStringLiteral("<call:5>QX2AA <qso_date:8>20040316 \n"
                                   "   <time_on:4>0900 <mode:3>SSB \n"
                                   "   <operator:5>QX7OP \n"
                                   "   <eor>"));
  // One row up is the last change of the other record, so the panes move from one record to the
  // next.
  QTest::keyClick(table, Qt::Key_Up);
  QCOMPARE(caption(), QStringLiteral("Source, lines 3 to 6"));
  QCOMPARE(before(),
           QStringLiteral("<call:5>QX4AB <qso_date:8>20040315 <time_on:4>1830 <band:3>20M\n"
                          "<mode:3>PSK <rst_sent:3>599 <rst_rcvd:3>599 <notes:13>Jan, Riverton\n"
                          "<comment:32>14 070kHz QSL via QX5MG op QX9OP\n"
                          "<eor>"));
  // The comment was used up piece by piece: "14 070kHz" became freq 14.070, "via QX5MG" the
  // qsl_via and QX9OP the operator, leaving "op". "Jan, Riverton" from notes was split into name
  // and qth, and the mode, now PSK31, moved to the end.
  QCOMPARE(after(),
           QStringLiteral("<call:5>QX4AB <qso_date:8>20040315 <time_on:4>1830 \n"
                          "   <band:3>20M <rst_sent:3>599 <rst_rcvd:3>599 <freq:6>14.070 \n"
                          "   <qsl_via:5>QX5MG <operator:5>QX9OP <comment:2>op \n"
                          "   <name:3>Jan <qth:8>Riverton <mode:5>PSK31 <eor>"));
  QCOMPARE(review->findChild<QLabel*>(QStringLiteral("writtenCaption"))->text(),
           QStringLiteral("Written to /home/op/log_new.adi"));

  // An output gone since the run: the pane says so. The source still shows.
  files_->Rename("/home/op/log_new.adi", "/home/op/moved.adi");
  QTest::keyClick(table, Qt::Key_End, Qt::ControlModifier);
  QCOMPARE(caption(), QStringLiteral("Source, line 7"));
  QCOMPARE(
      after(),
      QStringLiteral("Nothing to show: the output file is gone (moved or deleted since the run)."));
  // Moving back to the first record shows that its source text is still read, while its output is
  // reported as gone as well.
  QTest::keyClick(table, Qt::Key_Home, Qt::ControlModifier);
  QVERIFY(before().startsWith(QStringLiteral("<call:5>QX4AB")));
  QVERIFY(after().startsWith(QStringLiteral("Nothing to show")));
  // The one message is the closing box of the run; the missing output is told in the pane, not in
  // a box.
  QCOMPARE(Messages().size(), 1u);
}

void TestMainWindow::reviewCopiesAndSavesTheRowsShown() {
  ReviewWindow* review = ReviewSample();
  QVERIFY(review != nullptr);
  auto* table = review->findChild<QTableView*>(QStringLiteral("changeTable"));
  auto* kinds = review->findChild<QComboBox*>(QStringLiteral("kindFilter"));
  kinds->setCurrentIndex(kinds->findText(QStringLiteral("Operator")));
  table->sortByColumn(ReviewBehaviour::kLine, Qt::DescendingOrder);
  const QString operatorRows = QStringLiteral(
      "/home/op/log.adi,7,QX2AA,20040316,0900,added OPERATOR (default),QX7OP\r\n"
      "/home/op/log.adi,3,QX4AB,20040315,1830,added OPERATOR (from comment),QX9OP\r\n");

  // Copy by the button and by the keyboard: the rows selected, in the order shown.
  QApplication::clipboard()->clear();
  // Row 1 as shown is the QX4AB row; before filter and sort, row 1 was another change.
  table->selectRow(1);
  Click(review, "copyButton");
  // Skips the first row up to and including its line end (2 characters), which leaves the second
  // row alone.
  QCOMPARE(QApplication::clipboard()->text(), operatorRows.mid(operatorRows.indexOf("\r\n") + 2));
  table->setFocus();
  // Selecting everything takes in the two rows that pass the filter, not all eight changes.
  QTest::keyClick(table, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(table, Qt::Key_C, Qt::ControlModifier);
  QCOMPARE(QApplication::clipboard()->text(), operatorRows);

  dialogs_->saveAnswer = "/home/op/changes.csv";
  Click(review, "saveButton");
  QCOMPARE(dialogs_->saves.size(), 1u);
  // The name offered comes from the output file, log_new.adi, with "_changes.csv" in place of its
  // extension.
  QCOMPARE(Q(dialogs_->saves[0].fileName), QStringLiteral("/home/op/log_new_changes.csv"));
  // The saved file starts with a line of column names, which the copied text does not have; the
  // rows are the same.
  QCOMPARE(Q(ReadFile("/home/op/changes.csv")),
           QStringLiteral("source,line,call,qso_date,time_on,change,value\r\n") + operatorRows);
  QCOMPARE(Messages().size(), 1u);
  QCOMPARE(QApplication::overrideCursor(), nullptr);
}

// Ctrl+A, Ctrl+C on more rows than a clipboard takes well offers Save as CSV instead, without
// going through the rows one by one.
void TestMainWindow::reviewOffersSaveAsCsvForACopyOfManyRows() {
  auto rows = std::make_shared<ChangeRows>();
  // One record with 200,000 changes gives as many rows without a large log having to be converted.
  const std::vector<RecordChange> changes(200'000, {Change::kModeChanged, "PSK -> PSK31"});
  rows->RecordChanged({1, "QX1AB", "20040315", "1830", changes, 1, 0, 0});
  // This review is built on its own, without a run, from the rows and the names of source and
  // output. It shares the test's dialogs and files, so its message is found in Messages.
  ReviewWindow review(*dialogs_, *files_,
                      {std::move(rows), "/home/op/log.adi", "/home/op/log_new.adi", {}});
  review.show();
  QVERIFY(QTest::qWaitForWindowExposed(&review));
  auto* table = review.findChild<QTableView*>(QStringLiteral("changeTable"));
  QCOMPARE(table->model()->rowCount(), 200'000);
  // A known text on the clipboard lets the end of the test tell that the copy left it untouched.
  QApplication::clipboard()->setText(QStringLiteral("kept"));
  table->setFocus();
  QTest::keyClick(table, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(table, Qt::Key_C, Qt::ControlModifier);
  QCOMPARE(Messages().size(), 1u);
  QVERIFY(Messages()[0].text.starts_with("200000 changes are selected"));
  QCOMPARE(Q(Messages()[0].action), QStringLiteral("Save as CSV..."));
  QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("kept"));
}

void TestMainWindow::reviewOpensOnlyWhenAskedAndANewRunClosesIt() {
  // QPointer turns null by itself when the review is deleted, so the test can ask after it without
  // touching a deleted object.
  QPointer<ReviewWindow> review = ReviewSample();
  QVERIFY(review != nullptr);
  // OK alone opens none; the run's rows replace the last run's, whose review goes.
  dialogs_->takeAction = false;
  // The source picked by ReviewSample is still in the box, so this converts the same log again.
  Click("goButton");
  // The old review is already deleted when the click returns, and with takeAction off no new one
  // takes its place.
  QVERIFY(review.isNull());
  QCOMPARE(window_->findChild<ReviewWindow*>(), nullptr);
}

void TestMainWindow::reviewClosesByEscapeAndCtrlW() {
  for (const QKeyCombination keys :
       {QKeyCombination(Qt::Key_Escape), QKeyCombination(Qt::ControlModifier, Qt::Key_W)}) {
    QPointer<ReviewWindow> review = ReviewSample();
    QVERIFY(review != nullptr);
    review->activateWindow();
    // Shortcuts reach a window only while it is active, so the test waits for that before it sends
    // the keys.
    QVERIFY(QTest::qWaitForWindowActive(review));
    auto* filter = review->findChild<QLineEdit*>(QStringLiteral("textFilter"));
    // The focus is in the text filter, a field that takes keys for itself, so the test shows that
    // both shortcuts still reach the window from there.
    filter->setFocus();
    QTest::keyClick(filter, keys.key(), keys.keyboardModifiers());
    // Closing deletes the review later, from the event loop. QTRY_VERIFY keeps the loop running
    // until the pointer is null or its time is up.
    QTRY_VERIFY(review.isNull());
  }
}

// Supplies main with a QApplication and runs the slots of the class. As the class with Q_OBJECT is
// declared in a source file, its generated moc code has to be included after it.
QTEST_MAIN(TestMainWindow)
#include "main_window_test.moc"
