// SPDX-License-Identifier: GPL-3.0-or-later
// The main window driven headless: scripted dialogs, a temporary settings folder.
#include "ui/tform1.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "engine/error.h"
#include "tests/support/memory_file_system.h"
#include "ui/dialogs.h"
#include "ui/progress_bar_sink.h"
#include "ui/texts.h"

using namespace qsomend;

namespace {

// Hands out queued answers and records every dialog it was asked to show.
class FakeDialogs final : public Dialogs {
 public:
  // Returns at once instead of waiting for a user, so when a click returns, each message it raised
  // can already be read in order from `messages`.
  void ShowMessage(QWidget*, const Message& message) override { messages.push_back(message); }
  // With no answer queued the box gives back its initial text, as if the user had accepted it
  // unchanged. The Add button asks with an empty initial text, so an unscripted Add counts as an
  // empty entry and adds nothing.
  QString InputBox(QWidget*, const InputRequest& request) override {
    inputs.push_back(request);
    if (inputAnswers.empty()) return request.initialText;
    QString answer = inputAnswers.front();
    inputAnswers.pop_front();
    return answer;
  }
  // A cancel has two forms here: an empty queue, or a queued nullopt. The second is needed to
  // place a cancel before a pick, as in {nullopt, picked, nullopt}.
  std::optional<QString> OpenFile(QWidget*, const OpenFileRequest& request) override {
    opens.push_back(request);
    if (openAnswers.empty()) return std::nullopt;
    // Tested and moved out in place: GCC 12 at -O2 takes a copy of the optional for
    // uninitialised (a false -Wmaybe-uninitialized).
    std::optional<QString> answer;
    if (openAnswers.front()) answer.emplace(std::move(*openAnswers.front()));
    // Popped for a cancel as well as for a name, so one queued entry answers exactly one dialog
    // and the script stays in step with the clicks.
    openAnswers.pop_front();
    return answer;
  }

  std::vector<Message> messages;
  std::vector<InputRequest> inputs;
  std::deque<QString> inputAnswers;
  // The requests are kept for their fileName too, which shows the name the window proposes when
  // Browse opens again.
  std::vector<OpenFileRequest> opens;
  std::deque<std::optional<QString>> openAnswers;
};

// Gives the texts in row order, so a comparison checks the sorting and the duplicates along with
// the contents.
QStringList Entries(const QListWidget* list) {
  QStringList entries;
  for (int i = 0; i < list->count(); ++i) entries << list->item(i)->text();
  return entries;
}

// The bytes of a file on the disk; "<missing>" when there is none.
QByteArray ReadDiskFile(const QString& path) {
  QFile file(path);
  // The marker keeps a file that cannot be opened apart from one that exists and is empty.
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void WriteDiskFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  // QVERIFY leaves the function it stands in by a plain return, so a helper that uses it has to be
  // void.
  QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  // The QFile closes itself, and so flushes, at the end of this function; the bytes are on the
  // disk when the caller goes on.
  file.write(bytes);
}

}  // namespace

Q_DECLARE_METATYPE(std::optional<QString>)

class TestTForm1 : public QObject {
  Q_OBJECT

 private slots:
  // Qt Test calls init() before and cleanup() after each test function, and for a data-driven test
  // around each row, so no row sees a window or files left by another.
  void init();
  void cleanup();

  void startsInItsInitialState();
  void controlsHaveTheirCaptionsPlacesAndTabOrder();
  void progressBarStaysAlongTheBottom();
  void applicationIconIsBuiltIn();

  // Qt Test pairs the functions by name: it runs the one ending in _data first to fill the table,
  // then the test itself once for each row. Renaming one of a pair means renaming the other.
  void loadsSettingsAtCreation_data();
  void loadsSettingsAtCreation();

  void addAsksForACall_data();
  void addAsksForACall();
  void addKeepsTheDefaultIndex();
  void deleteKeepsTheDefaultInStep_data();
  void deleteKeepsTheDefaultInStep();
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
  void emptyListIsSavedToo();
  void unreadableSettingsAreKeptAsideBeforeTheSave();
  void failedSaveKeepsTheWindowOpen();

  void goRefusesWithTheFirstFailedCheck_data();
  void goRefusesWithTheFirstFailedCheck();
  void goConvertsAndReportsTheCounts();
  void goReportsAFailedRunAndStaysUsable();
  void goRefusesAnOutputThatIsTheSourceOrAFolder();
  void goNamesFieldsLeftAsTheyStood();
  void goKeepsTheBandFromTheLastRun();
  void closeAndGoWaitWhileARunHoldsTheWindow();

  void errorReportAddsAFullStop_data();
  void errorReportAddsAFullStop();

  void progressRepaintsAreThrottled();
  void progressScalesHugeLineCounts();

 private:
  // Without an argument the stored settings file stays as the last window left it. With one, that
  // file is replaced first, so the new window loads exactly those bytes.
  void Restart(const std::optional<QByteArray>& settingsFile = std::nullopt);
  template <typename T>
  T* Find(const char* name) const {
    // The search goes through the whole tree below the window, so controls inside Panel1 are found
    // as well as direct children. The type has to fit too: a right name with a wrong T counts as
    // not found.
    auto* control = form_->findChild<T*>(QString::fromLatin1(name));
    // qFatal ends the whole test program, so callers may use the returned pointer without a check.
    if (control == nullptr) qFatal("no control %s", name);
    return control;
  }
  // Sends a press and a release to the button itself, so the test takes the same way through the
  // signals as a user's click.
  void Click(const char* button) { QTest::mouseClick(Find<QPushButton>(button), Qt::LeftButton); }
  void SetList(const QStringList& calls);
  void Select(int row) { Find<QListWidget>("ListBox1")->setCurrentRow(row); }
  // Files live in memory, in the user's folder; the window reaches them only through files_.
  static QString Path(const char* name) {
    return QStringLiteral("/home/op/") + QString::fromUtf8(name);
  }
  static QString SettingsPath() { return Path("qsomend.ini"); }
  // The window and the memory file system take paths as byte strings. encodeName is Qt's own
  // conversion for names on the disk, so the same helper also serves the test that works on real
  // files.
  static std::string Bytes(const QString& path) { return QFile::encodeName(path).toStdString(); }
  QByteArray ReadFile(const QString& path) const {
    const auto bytes = files_->Contents(Bytes(path));
    return bytes ? QByteArray::fromStdString(*bytes) : QByteArray("<missing>");
  }
  void WriteFile(const QString& path, const QByteArray& bytes) {
    files_->AddFile(Bytes(path), bytes.toStdString());
  }
  // A drag entering over `over`: true when the window takes it, with the action it chose.
  bool DragEnter(QWidget* over, const QMimeData& data, Qt::DropActions possible,
                 Qt::DropAction* action = nullptr);
  // Drags files in over the source box and drops them, as a file manager would; the window
  // handles a drop once it is over.
  void DropFiles(const QStringList& paths);

  // The window works on the objects held here and in files_. Both are declared before form_, so
  // they are destroyed after it; keep that order when adding members the window uses.
  std::unique_ptr<FakeDialogs> dialogs_;
  std::unique_ptr<testing::MemoryFileSystem> files_;
  // Counted by the watch that init() sets, and put back to zero by Restart().
  int saves_ = 0;                     // of the settings file
  std::function<void()> onOpenRead_;  // runs inside a conversion, between its steps
  std::unique_ptr<TForm1> form_;
  // Calls of the function the window is given to end the program. Nothing really ends in the
  // tests: Exit has to raise this count, a plain close must not.
  int programEnds_ = 0;
};

void TestTForm1::init() {
  files_ = std::make_unique<testing::MemoryFileSystem>();
  files_->AddFolder("/home/op");
  // The watch belongs to files_, not to the window, so it stays in place over a Restart() and sees
  // the file steps of each window on these files.
  files_->SetWatch([this](testing::FileStep step, const std::string& path) {
    // Only a created name ending in .ini counts. A converted log ends in .adi, and reading the
    // settings is another step, so neither raises the number.
    if (step == testing::FileStep::kCreate && path.ends_with(".ini")) ++saves_;
    // The hook is looked up at each opening, so a test can set or clear it while the window lives.
    if (step == testing::FileStep::kOpenRead && onOpenRead_) onOpenRead_();
  });
  // A test that failed halfway leaves its hook behind, and such a hook refers to locals of that
  // test that are gone. It has to be cleared before the new window opens its first file.
  onOpenRead_ = nullptr;
  Restart();
}

void TestTForm1::cleanup() {
  // The window goes first because it still refers to the files and the dialogs.
  form_.reset();
  files_.reset();
  dialogs_.reset();
}

// A new window on the same files, as the program started again.
void TestTForm1::Restart(const std::optional<QByteArray>& settingsFile) {
  // The old window has to be gone before dialogs_ is replaced below, since it holds on to the old
  // object. Destroying a widget sends no close event, so a test that wants the settings saved
  // calls close() first.
  form_.reset();
  if (settingsFile) WriteFile(SettingsPath(), *settingsFile);
  // New dialogs mean an empty record and an empty script: answers queued before a Restart() are
  // lost.
  dialogs_ = std::make_unique<FakeDialogs>();
  // Zeroed before the window is made, so a save during its creation would show up in the count.
  saves_ = 0;
  programEnds_ = 0;
  // The settings are loaded inside this constructor, so a complaint about the file is already in
  // dialogs_->messages when Restart() returns.
  form_ = std::make_unique<TForm1>(
      TForm1::Environment{*dialogs_, Bytes(SettingsPath()), *files_, [this] { ++programEnds_; }});
}

// Adds to the list instead of replacing it, one click on Add for each call. The window sorts what
// it is given, so a row passed to Select() later means the sorted place: after {"QX9OP", "QX7OP"},
// row 0 is QX7OP.
void TestTForm1::SetList(const QStringList& calls) {
  for (const QString& call : calls) {
    dialogs_->inputAnswers.push_back(call);
    Click("Button7");
  }
}

bool TestTForm1::DragEnter(QWidget* over, const QMimeData& data, Qt::DropActions possible,
                           Qt::DropAction* action) {
  QDragEnterEvent enter(over->rect().center(), possible, &data, Qt::LeftButton, Qt::NoModifier);
  // Through the application, which offers the drag to the parents of a control that refuses it.
  QApplication::sendEvent(over, &enter);
  // Read only after the event has been delivered, because the receiver writes its choice into it.
  if (action != nullptr) *action = enter.dropAction();
  return enter.isAccepted();
}

void TestTForm1::DropFiles(const QStringList& paths) {
  QMimeData data;
  QList<QUrl> urls;
  for (const QString& path : paths) urls << QUrl::fromLocalFile(path);
  data.setUrls(urls);
  auto* over = Find<QLineEdit>("Edit1");
  const Qt::DropActions possible = Qt::CopyAction | Qt::MoveAction;
  // The drag enter has to come first: the application hands the drop to the widget that took the
  // drag, which need not be the one under the pointer.
  QVERIFY(DragEnter(over, data, possible));
  QDropEvent drop(QPointF(over->rect().center()), possible, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(over, &drop);
  QVERIFY(drop.isAccepted());
  // A move was offered as well. The window must still answer with a copy, which tells the file
  // manager to leave the file where it is.
  QCOMPARE(drop.dropAction(), Qt::CopyAction);
  // No event loop runs inside a test function, so the work the window put off until after the drop
  // is run here. Without this line the callers would look at the window before it had handled the
  // files.
  QCoreApplication::sendPostedEvents();
}

void TestTForm1::startsInItsInitialState() {
  QCOMPARE(form_->windowTitle(), QStringLiteral("QSOMEND Conversion"));
  QCOMPARE(form_->pos(), QPoint(279, 197));
  QCOMPARE(Find<QLineEdit>("Edit1")->text(), QString());
  QCOMPARE(Find<QLineEdit>("Edit2")->text(), QString());
  QVERIFY(Find<QLineEdit>("Edit1")->isReadOnly());
  QVERIFY(Find<QLineEdit>("Edit2")->isReadOnly());
  // The window is not shown in this test, so isVisible() would be false for each of its controls.
  // isVisibleTo() asks whether the control would appear once the window does.
  QVERIFY(!Find<QProgressBar>("ProgressBar1")->isVisibleTo(form_.get()));
  QCOMPARE(Find<QProgressBar>("ProgressBar1")->maximum(), 100);
  QVERIFY(Find<QCheckBox>("CheckBox1")->isChecked());
  QVERIFY(Find<QCheckBox>("CheckBox2")->isChecked());
  QVERIFY(Find<QCheckBox>("CheckBox2")->isVisibleTo(form_.get()));
  QCOMPARE(Find<QListWidget>("ListBox1")->count(), 0);
  // An index of -1 stands for no default operator, in memory and in the settings file alike.
  QCOMPARE(form_->CurrentSettings().DefaultOperatorIndex, -1);
  // focusWidget() names the control that has the focus within this window, so it works without the
  // window being shown or active.
  QCOMPARE(form_->focusWidget(), Find<QPushButton>("Button1"));
  QVERIFY(dialogs_->messages.empty());
}

void TestTForm1::controlsHaveTheirCaptionsPlacesAndTabOrder() {
  struct Row {
    const char* name;
    const char* parent;
    QRect place;  // designed, at 96 dpi; labels: width and height 0
    const char* caption;
  };
  // Places are relative to the parent named in the second column. Button7 at x 136 in Panel1,
  // which itself stands at 16, is designed for x 152 in the window.
  const Row rows[] = {
      {"Label4", "Form1", {16, 0, 0, 0}, "Source file"},
      {"Edit1", "Form1", {16, 16, 337, 21}, ""},
      {"Button1", "Form1", {248, 48, 105, 25}, "Browse"},
      {"Button4", "Form1", {248, 80, 105, 49}, "Go!"},
      {"Button2", "Form1", {248, 136, 105, 25}, "Info"},
      {"Button3", "Form1", {248, 168, 105, 25}, "Exit"},
      {"Panel1", "Form1", {16, 48, 220, 145}, ""},
      {"CheckBox1", "Panel1", {8, 8, 113, 17}, "Use Operator Field"},
      {"CheckBox2", "Panel1", {8, 24, 121, 17}, "Use Default Operator"},
      {"Label1", "Panel1", {8, 42, 0, 0}, "Operators"},
      {"ListBox1", "Panel1", {8, 56, 121, 49}, ""},
      {"Edit2", "Panel1", {8, 112, 121, 21}, ""},
      {"Label2", "Panel1", {136, 112, 0, 0}, "Default"},
      {"Label3", "Panel1", {136, 123, 0, 0}, "Operator"},
      {"Button7", "Panel1", {136, 16, 75, 25}, "Add"},
      {"Button5", "Panel1", {136, 48, 75, 25}, "Delete"},
      {"Button6", "Panel1", {136, 80, 75, 25}, "Use as default"},
  };
  // The whole design grows by one factor when the face is wider than the design's.
  const double factor = form_->width() / 371.0;
  // The factor comes from the width alone, with 371 as the designed one. At 1.2, the designed x of
  // 248 becomes 297.6, and the check below takes 297 or 298.
  QVERIFY(factor >= 1.0 && factor <= 1.5);
  // Because the factor was taken from the width, this shows that the height grew by the same one.
  QVERIFY(std::abs(form_->height() - 212 * factor) <= 1.0);
  // One pixel of play allows for the rounding of each scaled value to whole pixels.
  const auto near = [factor](int got, int designed) {
    return std::abs(got - designed * factor) <= 1.0;
  };
  for (const Row& row : rows) {
    const QString name = QString::fromLatin1(row.name);
    auto* control = Find<QWidget>(row.name);
    QCOMPARE(control->parentWidget()->objectName(), QString::fromLatin1(row.parent));
    QVERIFY2(near(control->x(), row.place.x()) && near(control->y(), row.place.y()),
             qPrintable(name));
    // A width of 0 marks the labels, whose size depends on the font; for them only the place is
    // checked.
    if (row.place.width() > 0) {
      QVERIFY2(near(control->width(), row.place.width()), qPrintable(name));
      QVERIFY2(near(control->height(), row.place.height()), qPrintable(name));
    }
    QString caption;
    // Stays 0 for controls that are neither label nor button, so they pass the width check below,
    // and their caption stays empty as the table expects.
    int needed = 0;
    if (auto* label = qobject_cast<QLabel*>(control)) {
      caption = label->text();
      needed = label->sizeHint().width();
    } else if (auto* button = qobject_cast<QAbstractButton*>(control)) {
      caption = button->text();
      // A check box needs room for its box as well as its text, which the size hint covers. The
      // size hint of a push button would add the style's wide padding, so there the bare text plus
      // 4 pixels has to fit.
      needed = qobject_cast<QCheckBox*>(control)
                   ? control->sizeHint().width()
                   : button->fontMetrics().horizontalAdvance(caption) + 4;
    }
    QCOMPARE(caption, QString::fromUtf8(row.caption));
    // The widths are fixed by the design while the font comes from the system, so a wide font
    // shows up here as a caption that no longer fits.
    QVERIFY2(needed <= control->width(), qPrintable(name + QStringLiteral(" caption cut")));
  }
  QCOMPARE(form_->font().pointSize(), 8);

  // Keyboard focus order, from Browse on.
  const QStringList expected = {"Button1", "Button4",   "Button2",   "Button3",
                                "Edit1",   "CheckBox1", "CheckBox2", "ListBox1",
                                "Edit2",   "Button7",   "Button5",   "Button6"};
  QStringList order;
  QWidget* widget = Find<QWidget>("Button1");
  // The focus chain is a ring through the widgets of the window, whether they take the focus or
  // not, so the walk ends when it is back at Button1.
  do {
    // Only widgets that Tab can reach enter the list. Labels and the panel are passed over here
    // without a word; a control that stops taking Tab would be missed in the comparison below.
    if (widget->focusPolicy() & Qt::TabFocus) order << widget->objectName();
    widget = widget->nextInFocusChain();
  } while (widget != Find<QWidget>("Button1"));
  QCOMPARE(order, expected);
  QCOMPARE(Find<QProgressBar>("ProgressBar1")->focusPolicy(), Qt::NoFocus);
}

void TestTForm1::progressBarStaysAlongTheBottom() {
  auto* bar = Find<QProgressBar>("ProgressBar1");
  auto* go = Find<QPushButton>("Button4");
  const QRect goBefore = go->geometry();
  // A hidden widget gets its resize event only when it is shown. The window is shown first so that
  // the new size takes effect at once.
  form_->show();
  form_->resize(700, 500);
  // QRect::bottom() is the last row inside the rectangle, top + height - 1. In a window 500 high,
  // a bar that touches the lower edge therefore ends at 499.
  QCOMPARE(bar->geometry().bottom(), form_->height() - 1);
  QCOMPARE(bar->x(), 0);
  QCOMPARE(bar->width(), 700);
  // Only the bar follows the window's size; the designed controls keep their places.
  QCOMPARE(go->geometry(), goBefore);
}

void TestTForm1::applicationIconIsBuiltIn() {
  const QIcon icon(QStringLiteral(":/qsomend/qsomend.svg"));
  // A QIcon made from a name does not load the file yet. Only drawing a pixmap shows that the
  // resource is linked in and that the SVG can be rendered.
  QVERIFY(!icon.pixmap(32, 32).isNull());
}

void TestTForm1::loadsSettingsAtCreation_data() {
  QTest::addColumn<QByteArray>("file");
  QTest::addColumn<bool>("useOperatorField");
  QTest::addColumn<bool>("useDefaultOperator");
  QTest::addColumn<QStringList>("list");
  QTest::addColumn<QString>("defaultOperator");
  QTest::addColumn<QString>("error");

  QTest::newRow("sorted, index in sorted order")
      << QByteArray("TRUE\r\nTRUE\r\n1\r\nB\r\nA\r\nC\r\n") << true << true
      << QStringList{"A", "B", "C"} << "B"
      << "";
  // Here the index is -1, so no default is shown although the list has an entry.
  QTest::newRow("operator field off hides the other switch, which stays on")
      << QByteArray("FALSE\r\nTRUE\r\n-1\r\nQX1\r\n") << false << true << QStringList{"QX1"} << ""
      << "";
  // The switch words are written in mixed case and must still be read. The default comes from
  // index 0 even though both switches are off.
  QTest::newRow("both off") << QByteArray("false\r\nFalse\r\n0\r\nQX1\r\n") << false << false
                            << QStringList{"QX1"} << "QX1"
                            << "";
  // The file and the line in error; the file is kept aside before the next save.
  QTest::newRow("bad index: switches kept, no list")
      << QByteArray("FALSE\r\nFALSE\r\nQX1\r\nQX1\r\n") << false << false << QStringList{} << ""
      << "line 3: 'QX1' is not a valid integer value";
  // Two calls allow the indexes 0 and 1, so 2 is refused. Unlike the row above, the number itself
  // could be read, and the calls after it are kept.
  QTest::newRow("index beyond the list: list kept, no default")
      << QByteArray("TRUE\r\nTRUE\r\n2\r\nB\r\nA\r\n") << true << true << QStringList{"A", "B"}
      << ""
      << "line 3: List index out of bounds (2)";
}

void TestTForm1::loadsSettingsAtCreation() {
  QFETCH(QByteArray, file);
  QFETCH(bool, useOperatorField);
  QFETCH(bool, useDefaultOperator);
  QFETCH(QStringList, list);
  QFETCH(QString, defaultOperator);
  QFETCH(QString, error);

  // init() has already made a window without a settings file; this replaces it with one that loads
  // the row's bytes.
  Restart(file);
  QCOMPARE(Find<QCheckBox>("CheckBox1")->isChecked(), useOperatorField);
  QCOMPARE(Find<QCheckBox>("CheckBox2")->isChecked(), useDefaultOperator);
  // Whether CheckBox2 can be seen depends on CheckBox1, not on its own state.
  QCOMPARE(Find<QCheckBox>("CheckBox2")->isVisibleTo(form_.get()), useOperatorField);
  QCOMPARE(Entries(Find<QListWidget>("ListBox1")), list);
  QCOMPARE(Find<QLineEdit>("Edit2")->text(), defaultOperator);
  if (error.isEmpty()) {
    QVERIFY(dialogs_->messages.empty());
  } else {
    // One message per bad file: loading stops at the first line in error.
    QCOMPARE(dialogs_->messages.size(), 1u);
    QCOMPARE(dialogs_->messages[0].caption, QStringLiteral("QSOMEND"));
    QCOMPARE(dialogs_->messages[0].icon, MessageIcon::Error);
    QCOMPARE(dialogs_->messages[0].text,
             QStringLiteral("settings file ") + SettingsPath() + QStringLiteral(", ") + error +
                 QStringLiteral(". The file will be renamed to qsomend.ini.bad before the settings "
                                "are saved."));
  }
}

void TestTForm1::addAsksForACall_data() {
  QTest::addColumn<QStringList>("answers");
  QTest::addColumn<QStringList>("list");
  // The place of the last expected entry, or -1 when nothing may be added; then the look into the
  // settings is skipped.
  QTest::addColumn<int>("lastPosition");
  QTest::newRow("upper-cased") << QStringList{"qx2ab/p"} << QStringList{"QX2AB/P"} << 0;
  QTest::newRow("cancel or empty adds nothing") << QStringList{""} << QStringList{} << -1;
  QTest::newRow("one space adds nothing") << QStringList{" "} << QStringList{} << -1;
  QTest::newRow("two spaces are an entry") << QStringList{"  "} << QStringList{"  "} << 0;
  // QX9OP is given twice and both stay. The sorted rows are QX7OP, QX9OP, QX9OP, so the last place
  // is 2.
  QTest::newRow("sorted, duplicates kept")
      << QStringList{"QX9OP", "qx7op", "QX9OP"} << QStringList{"QX7OP", "QX9OP", "QX9OP"} << 2;
}

void TestTForm1::addAsksForACall() {
  QFETCH(QStringList, answers);
  QFETCH(QStringList, list);
  QFETCH(int, lastPosition);
  SetList(answers);
  // Each click asks exactly once, even when the answer adds nothing.
  QCOMPARE(dialogs_->inputs.size(), static_cast<std::size_t>(answers.size()));
  const InputRequest& request = dialogs_->inputs.back();
  QCOMPARE(request.caption, QStringLiteral("Add Operator"));
  QCOMPARE(request.prompt, QStringLiteral("Enter Call"));
  QCOMPARE(request.initialText, QString());
  QCOMPARE(request.maxLength, 255);
  QCOMPARE(Entries(Find<QListWidget>("ListBox1")), list);
  QVERIFY(dialogs_->messages.empty());
  if (lastPosition >= 0) {
    // Compares the settings with the list box, which are kept side by side and have to agree on
    // the order.
    QCOMPARE(form_->CurrentSettings().Operators.At(static_cast<std::size_t>(lastPosition)),
             list.at(lastPosition).toStdString());
  }
}

void TestTForm1::addKeepsTheDefaultIndex() {
  // The default is a call together with its row, and a new entry can push that row down. C is the
  // default at row 1 of B, C; adding A makes the list A, B, C, and the index has to move to 2 so
  // that it still means C.
  SetList({"B", "C"});
  Select(1);
  Click("Button6");
  QCOMPARE(form_->CurrentSettings().DefaultOperatorIndex, 1);
  SetList({"A"});
  QCOMPARE(Entries(Find<QListWidget>("ListBox1")), (QStringList{"A", "B", "C"}));
  QCOMPARE(Find<QLineEdit>("Edit2")->text(), QStringLiteral("C"));
  QCOMPARE(form_->CurrentSettings().DefaultOperatorIndex, 2);
  form_->close();
  // The saved index is the moved one, and the calls are written in sorted order, so the next start
  // finds C again.
  QCOMPARE(ReadFile(SettingsPath()), QByteArray("TRUE\r\nTRUE\r\n2\r\nA\r\nB\r\nC\r\n"));
}

void TestTForm1::deleteKeepsTheDefaultInStep_data() {
  QTest::addColumn<QStringList>("list");
  QTest::addColumn<int>("defaultRow");
  QTest::addColumn<int>("deletedRow");
  QTest::addColumn<QStringList>("after");
  QTest::addColumn<QString>("defaultOperator");
  QTest::addColumn<int>("index");
  // C is the default at row 2. Removing A at row 0 moves it up, so the index becomes 1 while the
  // text stays C.
  QTest::newRow("before the default")
      << QStringList{"A", "B", "C"} << 2 << 0 << QStringList{"B", "C"} << "C" << 1;
  QTest::newRow("the default itself")
      << QStringList{"A", "B", "C"} << 1 << 1 << QStringList{"A", "C"} << "" << -1;
  // The default was set from row 0 and its twin at row 1 is deleted. Equal calls count as the same
  // operator here, so the default is cleared although an A remains.
  QTest::newRow("one of two equal defaults")
      << QStringList{"A", "A"} << 0 << 1 << QStringList{"A"} << "" << -1;
  QTest::newRow("the last entry") << QStringList{"A"} << 0 << 0 << QStringList{} << "" << -1;
}

void TestTForm1::deleteKeepsTheDefaultInStep() {
  QFETCH(QStringList, list);
  QFETCH(int, defaultRow);
  QFETCH(int, deletedRow);
  QFETCH(QStringList, after);
  QFETCH(QString, defaultOperator);
  QFETCH(int, index);
  SetList(list);
  // The default has to be set before the selection moves on, because both buttons act on the
  // selected row.
  Select(defaultRow);
  Click("Button6");
  Select(deletedRow);
  Click("Button5");
  QCOMPARE(Entries(Find<QListWidget>("ListBox1")), after);
  QCOMPARE(Find<QLineEdit>("Edit2")->text(), defaultOperator);
  QCOMPARE(form_->CurrentSettings().DefaultOperatorIndex, index);
  QVERIFY(dialogs_->messages.empty());

  // What the window shows is what the next start loads.
  form_->close();
  // The new window has only the saved file to go by, so this also checks that index and list were
  // written to match.
  Restart();
  QCOMPARE(Entries(Find<QListWidget>("ListBox1")), after);
  QCOMPARE(Find<QLineEdit>("Edit2")->text(), defaultOperator);
  QVERIFY(dialogs_->messages.empty());
}

void TestTForm1::useAsDefaultTakesTheSelectedEntry() {
  SetList({"QX1", "QX2", "QX3", "QX4", "QX5"});
  // Rows count from 0, so row 3 is the fourth call, QX4.
  Select(3);
  Click("Button6");
  QCOMPARE(Find<QLineEdit>("Edit2")->text(), QStringLiteral("QX4"));
  QCOMPARE(form_->CurrentSettings().DefaultOperatorIndex, 3);
}

void TestTForm1::deleteAndUseAsDefaultNeedASelection_data() {
  QTest::addColumn<QByteArray>("button");
  QTest::addColumn<QStringList>("list");
  QTest::addColumn<QString>("message");
  QTest::newRow("delete, empty list")
      << QByteArray("Button5") << QStringList{} << "Highlight call to be deleted!";
  QTest::newRow("delete, nothing selected")
      << QByteArray("Button5") << QStringList{"A", "B"} << "Highlight call to be deleted!";
  QTest::newRow("use as default, empty list")
      << QByteArray("Button6") << QStringList{} << "Highlight call to be set as default!";
  QTest::newRow("use as default, nothing selected")
      << QByteArray("Button6") << QStringList{"A", "B"} << "Highlight call to be set as default!";
}

void TestTForm1::deleteAndUseAsDefaultNeedASelection() {
  QFETCH(QByteArray, button);
  QFETCH(QStringList, list);
  QFETCH(QString, message);
  SetList(list);
  // A default is set first so that the test can show the refused click leaves it alone.
  // clearSelection() removes the highlight but not the current row, so the window has to go by the
  // selection; going by the current row would act on A.
  if (!list.isEmpty()) {
    Select(0);
    Click("Button6");
    Find<QListWidget>("ListBox1")->clearSelection();
  }
  // A copy, so the comparison after the click is with the values from before it.
  const Settings before = form_->CurrentSettings();
  Click(button.constData());
  QCOMPARE(dialogs_->messages.size(), 1u);
  QCOMPARE(dialogs_->messages[0].caption, QStringLiteral("Error"));
  QCOMPARE(dialogs_->messages[0].icon, MessageIcon::Error);
  QCOMPARE(dialogs_->messages[0].text, message);
  QCOMPARE(Entries(Find<QListWidget>("ListBox1")), list);
  QCOMPARE(form_->CurrentSettings().DefaultOperator, before.DefaultOperator);
  QCOMPARE(form_->CurrentSettings().DefaultOperatorIndex, before.DefaultOperatorIndex);
}

void TestTForm1::clickIntoDefaultOperatorShowsTheHint_data() {
  QTest::addColumn<Qt::MouseButton>("button");
  QTest::newRow("left") << Qt::LeftButton;
  QTest::newRow("right") << Qt::RightButton;
}

void TestTForm1::clickIntoDefaultOperatorShowsTheHint() {
  QFETCH(Qt::MouseButton, button);
  SetList({"QX1"});
  Select(0);
  Click("Button6");
  auto* edit2 = Find<QLineEdit>("Edit2");
  QTest::mousePress(edit2, button);
  QTest::mouseRelease(edit2, button);
  // A press and a release together may bring only one message.
  QCOMPARE(dialogs_->messages.size(), 1u);
  QCOMPARE(dialogs_->messages[0].caption, QStringLiteral("Information"));
  QCOMPARE(dialogs_->messages[0].icon, MessageIcon::Exclamation);
  QCOMPARE(
      dialogs_->messages[0].text,
      QStringLiteral(" Add  Operator  call \n to the Operators list \nand use it as default!"));
  QCOMPARE(edit2->text(), QStringLiteral("QX1"));

  // Moving the focus here with the keyboard must not bring the hint, so the number of messages
  // stays at 1.
  edit2->setFocus(Qt::TabFocusReason);
  QCOMPARE(dialogs_->messages.size(), 1u);
}

void TestTForm1::operatorFieldSwitchShowsAndHidesTheOther() {
  auto* box1 = Find<QCheckBox>("CheckBox1");
  auto* box2 = Find<QCheckBox>("CheckBox2");
  // Switched off first, so that hiding and showing it again can prove that its state is kept and
  // not put back to the initial on.
  QTest::mouseClick(box2, Qt::LeftButton);
  QVERIFY(!box2->isChecked());
  QTest::mouseClick(box1, Qt::LeftButton);
  QVERIFY(!box1->isChecked());
  QVERIFY(!box2->isVisibleTo(form_.get()));
  QVERIFY(!box2->isChecked());
  QTest::mouseClick(box1, Qt::LeftButton);
  QVERIFY(box2->isVisibleTo(form_.get()));
  QVERIFY(!box2->isChecked());

  // Now the other state: on, then hidden. The hidden switch is saved with its own value, which is
  // why the file has FALSE followed by TRUE.
  box2->setChecked(true);
  QTest::mouseClick(box1, Qt::LeftButton);
  form_->close();
  QCOMPARE(ReadFile(SettingsPath()), QByteArray("FALSE\r\nTRUE\r\n-1\r\n"));
}

void TestTForm1::browseTakesThePickedFileAndKeepsItOnCancel() {
  auto* edit1 = Find<QLineEdit>("Edit1");
  auto* go = Find<QPushButton>("Button4");
  const QString picked = Path("does-not-exist.adi");
  // In order: a cancel with nothing picked yet, a pick, and a cancel that has to leave the pick
  // alone.
  dialogs_->openAnswers = {std::nullopt, picked, std::nullopt};

  Click("Button1");
  QCOMPARE(edit1->text(), QString());
  QCOMPARE(form_->focusWidget(), go);
  // The first click already moved the focus to Go!, so it is taken back here; otherwise the next
  // check would pass without the window doing anything.
  Find<QPushButton>("Button1")->setFocus();
  Click("Button1");
  QCOMPARE(edit1->text(), picked);
  QCOMPARE(form_->focusWidget(), go);
  Click("Button1");
  QCOMPARE(edit1->text(), picked);

  QCOMPARE(dialogs_->opens.size(), 3u);
  for (const OpenFileRequest& request : dialogs_->opens) {
    QCOMPARE(request.filters,
             (QStringList{QStringLiteral("ADIF files (*.ADI)"), QStringLiteral("All files (*)")}));
    QCOMPARE(request.filterIndex, 0);
  }
  QCOMPARE(dialogs_->opens[0].fileName, QString());
  // The third dialog opened after the pick and has to start from that file, while the first had
  // nothing to start from.
  QCOMPARE(dialogs_->opens[2].fileName, picked);

  // A name that does not exist is taken; Go! reports it.
  SetList({"QX1"});
  Select(0);
  // Both operator switches are on at the start. Without a default operator, Go! would stop at that
  // check and never come to the missing source.
  Click("Button6");
  Click("Button4");
  QCOMPARE(dialogs_->messages.back().text, QStringLiteral("Source file not exists!"));
}

void TestTForm1::droppedFileIsTakenAsBrowseTakesIt() {
  // With the operator field off, Go! asks for neither a list nor a default operator, so the log
  // can be converted at once.
  Find<QCheckBox>("CheckBox1")->setChecked(false);
  const QString source = Path("dropped log.adi");
  WriteFile(source, "<eoh>\r\n<call:3>QX1 <mode:3>PSK <eor>\r\n");
  DropFiles({source});
  QVERIFY(dialogs_->messages.empty());
  QCOMPARE(Find<QLineEdit>("Edit1")->text(), source);
  QCOMPARE(form_->focusWidget(), Find<QPushButton>("Button4"));

  // Go! converts the dropped log, and Browse opens on it.
  Click("Button4");
  QCOMPARE(dialogs_->messages.size(), 1u);
  QCOMPARE(dialogs_->messages[0].text, QStringLiteral("End of Conversion!"));
  // The output stands beside the source with "_new" before the extension. PSK has become PSK31,
  // which shows that the file was converted and not just copied.
  QVERIFY(ReadFile(Path("dropped log_new.adi")).contains("PSK31"));
  // No answer is queued, so this Browse is cancelled. It serves to read the proposed name from the
  // request, and the source must stay.
  Click("Button1");
  QCOMPARE(dialogs_->opens.size(), 1u);
  QCOMPARE(dialogs_->opens[0].fileName, source);
  QCOMPARE(Find<QLineEdit>("Edit1")->text(), source);
}

void TestTForm1::dropOfSeveralFilesOrAFolderIsExplained_data() {
  QTest::addColumn<QStringList>("dropped");  // names in the test's folder; "/" ends a folder
  QTest::addColumn<QString>("message");
  QTest::newRow("two files") << QStringList{"a.adi", "b.adi"} << kDropSeveralFilesMessage;
  // The number of items is judged before their kind: a file with a folder gets the message about
  // several files, not the one about folders.
  QTest::newRow("a file and a folder") << QStringList{"a.adi", "logs/"} << kDropSeveralFilesMessage;
  QTest::newRow("a folder") << QStringList{"logs/"} << kDropFolderMessage;
}

void TestTForm1::dropOfSeveralFilesOrAFolderIsExplained() {
  QFETCH(QStringList, dropped);
  QFETCH(QString, message);
  const QString picked = Path("picked.adi");
  dialogs_->openAnswers.push_back(picked);
  // Picks a file first, so that there is an earlier choice for the refused drop to leave alone.
  Click("Button1");
  // Browse has moved the focus to Go!, which is also where an accepted drop puts it. Taking it
  // away lets the check below tell a refused drop from an accepted one.
  Find<QPushButton>("Button1")->setFocus();

  QStringList paths;
  for (const QString& name : dropped) {
    QString path = QStringLiteral("/home/op/") + name;
    // The ending slash is only the table's mark for a folder. It is cut off, so "logs/" is made
    // and dropped as /home/op/logs.
    if (path.endsWith(QLatin1Char('/'))) {
      path.chop(1);
      files_->AddFolder(Bytes(path));
    } else {
      WriteFile(path, "<eoh>\r\n");
    }
    paths << path;
  }
  DropFiles(paths);
  QCOMPARE(dialogs_->messages.size(), 1u);
  QCOMPARE(dialogs_->messages[0].caption, QStringLiteral("Error"));
  QCOMPARE(dialogs_->messages[0].icon, MessageIcon::Error);
  QCOMPARE(dialogs_->messages[0].text, message);
  // The earlier choice stays.
  QCOMPARE(Find<QLineEdit>("Edit1")->text(), picked);
  QCOMPARE(form_->focusWidget(), Find<QPushButton>("Button1"));
  Click("Button1");
  QCOMPARE(dialogs_->opens.back().fileName, picked);
}

void TestTForm1::dragIsTakenOnlyForLocalFilesLeftInPlace_data() {
  QTest::addColumn<QByteArray>("kind");
  QTest::addColumn<Qt::DropActions>("possible");
  QTest::addColumn<Qt::DropAction>("taken");  // IgnoreAction: refused
  const Qt::DropActions all = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
  QTest::newRow("a file, copied") << QByteArray("file") << all << Qt::CopyAction;
  QTest::newRow("two files: taken, explained at the drop")
      << QByteArray("files") << all << Qt::CopyAction;
  // When the source offers nothing but a link, the window takes that; it too leaves the file in
  // place.
  QTest::newRow("a file offered for a link")
      << QByteArray("file") << Qt::DropActions(Qt::LinkAction) << Qt::LinkAction;
  // Taking a move would let the file manager delete the log.
  QTest::newRow("a file offered only for a move")
      << QByteArray("file") << Qt::DropActions(Qt::MoveAction) << Qt::IgnoreAction;
  QTest::newRow("plain text") << QByteArray("text") << all << Qt::IgnoreAction;
  QTest::newRow("text naming a file") << QByteArray("path as text") << all << Qt::IgnoreAction;
  QTest::newRow("a web address") << QByteArray("web") << all << Qt::IgnoreAction;
  // One address that is not a local file is enough to refuse the whole drag.
  QTest::newRow("a file and a web address")
      << QByteArray("file and web") << all << Qt::IgnoreAction;
  QTest::newRow("no addresses") << QByteArray("none") << all << Qt::IgnoreAction;
}

void TestTForm1::dragIsTakenOnlyForLocalFilesLeftInPlace() {
  QFETCH(QByteArray, kind);
  QFETCH(Qt::DropActions, possible);
  QFETCH(Qt::DropAction, taken);
  const QUrl file = QUrl::fromLocalFile(Path("log.adi"));
  const QUrl web(QStringLiteral("https://example.org/log.adi"));
  QMimeData data;
  if (kind == "file") data.setUrls({file});
  // The second item is a folder. It must not matter yet: the drag is taken on the strength of
  // local addresses, and number and kind are judged at the drop.
  if (kind == "files") data.setUrls({file, QUrl::fromLocalFile(QStringLiteral("/home/op"))});
  if (kind == "text") data.setText(QStringLiteral("QX1ABC"));
  // The text reads exactly like a path but carries no address list, and only the list counts.
  if (kind == "path as text") data.setText(file.toLocalFile());
  if (kind == "web") data.setUrls({web});
  if (kind == "file and web") data.setUrls({file, web});
  if (kind == "none") data.setUrls({});

  // Over the window itself and over the source box, which leaves it to the window.
  for (QWidget* over : {static_cast<QWidget*>(form_.get()), Find<QWidget>("Edit1")}) {
    Qt::DropAction action = Qt::IgnoreAction;
    const bool accepted = DragEnter(over, data, possible, &action);
    QVERIFY2(accepted == (taken != Qt::IgnoreAction), qPrintable(over->objectName()));
    // The action is compared only for a drag that was taken; for a refused one it has no meaning.
    if (accepted) QVERIFY2(action == taken, qPrintable(over->objectName()));
  }
  // Passing over the window may neither show a message nor change the source. That is left to the
  // drop.
  QVERIFY(dialogs_->messages.empty());
  QCOMPARE(Find<QLineEdit>("Edit1")->text(), QString());
}

void TestTForm1::infoShowsTheDescription() {
  Click("Button2");
  QCOMPARE(dialogs_->messages.size(), 1u);
  const Message& info = dialogs_->messages[0];
  QCOMPARE(info.caption, QStringLiteral("Information"));
  QCOMPARE(info.icon, MessageIcon::Information);
  const QString expected =
      QStringLiteral(
          "This program is designed to convert ADIF file generated by DX4WIN to \"more\" standard "
          "ADIF format.\n"
          " QSOMEND adds frequency field, if there is frequency in COMMENT field in file from "
          "DX4WIN. Additionally, if there is an information about QSL Manager in COMMENT field (in "
          "format: v.QSL_MANAGER_CALL or: via QSL_MANAGER_CALL, for example: v.QX1ABC or via "
          "QX1ABC), this information is placed in <QSL_VIA> field in output file.\n"
          "Modes PSK or PSK3 from DX4WIN are changed to standard ADIF mode: PSK31.\n"
          "If there are name and QTH in CALLSIGN NOTES field separated by (,) or (|), the first "
          "word is placed in <NAME> field and other words in the <QTH> field in the output file.If "
          "there is not (,) or (|) in NOTES field, the first SPACE is used as separator between "
          "NAME and QTH. If there is only one word in NOTES field, it is used as name.\n"
          "If there is any callsign from Operators list in COMMENT field and \"USE OPERATOR "
          "FIELD\" function is active, this callsign is added in OPERATOR field in output file\n"
          "Output file is saved in the same folder as source file is located, with the source file "
          "name with \"_new\" added.\n"
          "\n") +
      QString::fromLatin1(kVersionLine);
  QCOMPARE(info.text, expected);
  // The literal above has seven line breaks, so eight pieces mean that the version line adds none
  // of its own.
  QCOMPARE(info.text.split(QLatin1Char('\n')).size(), 8);
  QCOMPARE(Find<QLineEdit>("Edit1")->text(), QString());
  QCOMPARE(saves_, 0);
}

void TestTForm1::exitSavesOnceAndEnds() {
  SetList({"QX7OP"});
  Click("Button3");
  // Exit has to save once before it asks for the end of the program, and to ask only once. The
  // function passed in only counts, so the window is still there to look at.
  QCOMPARE(saves_, 1);
  QCOMPARE(programEnds_, 1);
  QCOMPARE(ReadFile(SettingsPath()), QByteArray("TRUE\r\nTRUE\r\n-1\r\nQX7OP\r\n"));
  QVERIFY(dialogs_->messages.empty());
}

void TestTForm1::closeSavesOnceAndCloses() {
  SetList({"QX7OP"});
  // Shown first, so that isVisible() below can prove that closing took it off the screen.
  form_->show();
  QVERIFY(form_->close());
  QVERIFY(!form_->isVisible());
  QCOMPARE(saves_, 1);
  // Closing the window saves like Exit but does not call the function that ends the program.
  QCOMPARE(programEnds_, 0);
  QCOMPARE(ReadFile(SettingsPath()), QByteArray("TRUE\r\nTRUE\r\n-1\r\nQX7OP\r\n"));
}

void TestTForm1::emptyListIsSavedToo() {
  // Deleting every operator survives the restart.
  Restart(QByteArray("TRUE\r\nTRUE\r\n0\r\nQX1\r\n"));
  Select(0);
  Click("Button5");
  QTest::mouseClick(Find<QCheckBox>("CheckBox2"), Qt::LeftButton);
  Click("Button3");
  // Three lines are the shortest saved file: the two switches and the index -1. It has to be
  // written even so, or the deleted call would come back at the next start.
  QCOMPARE(ReadFile(SettingsPath()), QByteArray("TRUE\r\nFALSE\r\n-1\r\n"));
  Restart();
  QCOMPARE(Find<QListWidget>("ListBox1")->count(), 0);
  QVERIFY(!Find<QCheckBox>("CheckBox2")->isChecked());
  QVERIFY(dialogs_->messages.empty());
}

// A settings file that could not be read is not overwritten with the little that was: it is
// renamed to qsomend.ini.bad (replacing an older one) before the first save, and only then.
void TestTForm1::unreadableSettingsAreKeptAsideBeforeTheSave() {
  // The third line has to be a number, so reading stops at abc. The two calls after it are not
  // loaded, and the renamed file is then the only place that still has them.
  const QByteArray unreadable = "TRUE\r\nTRUE\r\nabc\r\nQX7OP\r\nQX9OP\r\n";
  const QString aside = SettingsPath() + QStringLiteral(".bad");
  // An older kept file stands in the way, so the rename has to replace it.
  WriteFile(aside, "older");
  Restart(unreadable);
  QCOMPARE(dialogs_->messages.size(), 1u);
  QCOMPARE(Find<QListWidget>("ListBox1")->count(), 0);
  SetList({"QX1AA"});
  Click("Button3");
  QCOMPARE(programEnds_, 1);
  QCOMPARE(ReadFile(aside), unreadable);
  QCOMPARE(ReadFile(SettingsPath()), QByteArray("TRUE\r\nTRUE\r\n-1\r\nQX1AA\r\n"));
  // A second save replaces the new file, not the kept one.
  form_->show();
  QVERIFY(form_->close());
  QCOMPARE(ReadFile(aside), unreadable);
  // The two saves are the one by Exit and the one by the close. Exit only counted in programEnds_,
  // so the window was still there for the second.
  QCOMPARE(saves_, 2);
}

void TestTForm1::failedSaveKeepsTheWindowOpen() {
  // The settings folder's place is taken by a file.
  form_.reset();
  // The settings path needs "blocked" to be a folder. As it is a file, the folder cannot be made
  // and each save fails.
  WriteFile(Path("blocked"), "x");
  dialogs_ = std::make_unique<FakeDialogs>();
  form_ = std::make_unique<TForm1>(TForm1::Environment{
      *dialogs_, Bytes(Path("blocked/qsomend.ini")), *files_, [this] { ++programEnds_; }});
  programEnds_ = 0;
  SetList({"QX1"});
  form_->show();

  Click("Button3");
  QCOMPARE(programEnds_, 0);
  // close() returning false means that the window refused the close event. The window stays, so
  // the user does not lose a list that could not be written.
  QVERIFY(!form_->close());
  QVERIFY(form_->isVisible());
  // One message for Exit and one for the close: each attempt tries to save anew and reports its
  // own failure.
  QCOMPARE(dialogs_->messages.size(), 2u);
  for (const Message& m : dialogs_->messages) {
    QCOMPARE(m.caption, QStringLiteral("QSOMEND"));
    QCOMPARE(m.icon, MessageIcon::Error);
    QCOMPARE(m.text, QStringLiteral("cannot create ") + Path("blocked") +
                         QStringLiteral(": Not a directory."));
  }
  QCOMPARE(ReadFile(Path("blocked")), QByteArray("x"));
  // Still usable.
  SetList({"QX2"});
  QCOMPARE(Find<QListWidget>("ListBox1")->count(), 2);
}

void TestTForm1::goRefusesWithTheFirstFailedCheck_data() {
  QTest::addColumn<bool>("useOperatorField");
  QTest::addColumn<bool>("useDefaultOperator");
  QTest::addColumn<QStringList>("list");
  QTest::addColumn<bool>("setDefault");
  QTest::addColumn<QByteArray>("source");  // "" none picked; "missing" a name not there
  QTest::addColumn<QString>("message");
  // This row fails several checks at once: no default, an empty list and no source. Only the first
  // may be reported, which fixes the order the rows follow: default operator, list, source chosen,
  // source there, end of header.
  QTest::newRow("no default operator comes first")
      << true << true << QStringList{} << false << QByteArray() << kNoDefaultOperatorMessage;
  QTest::newRow("empty list") << true << false << QStringList{} << false << QByteArray()
                              << kEmptyOperatorListMessage;
  // CheckBox2 is on and there is neither a default nor a list, but with CheckBox1 off none of that
  // counts, and the next check, for the source, speaks up.
  QTest::newRow("operator field off skips both operator checks")
      << false << true << QStringList{} << false << QByteArray() << kNoSourceMessage;
  QTest::newRow("no source") << true << true << QStringList{"QX1"} << true << QByteArray()
                             << kNoSourceMessage;
  QTest::newRow("missing source") << true << true << QStringList{"QX1"} << true
                                  << QByteArray("missing") << kSourceMissingMessage;
  QTest::newRow("no header end") << false << true << QStringList{} << false
                                 << QByteArray("<call:3>QX1 <eor>\r\n") << kNoHeaderEndMessage;
}

void TestTForm1::goRefusesWithTheFirstFailedCheck() {
  QFETCH(bool, useOperatorField);
  QFETCH(bool, useDefaultOperator);
  QFETCH(QStringList, list);
  QFETCH(bool, setDefault);
  QFETCH(QByteArray, source);
  QFETCH(QString, message);
  SetList(list);
  if (setDefault) {
    Select(0);
    Click("Button6");
  }
  // setChecked() brings the switches to the row's state whatever they are now, where a click would
  // only turn them over.
  Find<QCheckBox>("CheckBox2")->setChecked(useDefaultOperator);
  Find<QCheckBox>("CheckBox1")->setChecked(useOperatorField);
  const QString path = Path("log.adi");
  if (!source.isEmpty()) {
    // For "missing" the name is picked without a file being written, so Browse takes it and only
    // Go! finds out.
    if (source != "missing") WriteFile(path, source);
    dialogs_->openAnswers.push_back(path);
    Click("Button1");
  }
  Click("Button4");
  QCOMPARE(dialogs_->messages.size(), 1u);
  QCOMPARE(dialogs_->messages[0].caption, QStringLiteral("Error"));
  QCOMPARE(dialogs_->messages[0].icon, MessageIcon::Error);
  QCOMPARE(dialogs_->messages[0].text, message);
  // A refused run may not leave an output behind. The last row matters most here, since its source
  // exists and is found wrong only by its content.
  QCOMPARE(ReadFile(Path("log_new.adi")), QByteArray("<missing>"));
  QVERIFY(!Find<QProgressBar>("ProgressBar1")->isVisibleTo(form_.get()));
}

void TestTForm1::goConvertsAndReportsTheCounts() {
  SetList({"QX9OP", "QX7OP"});
  // The list is sorted, so row 0 is QX7OP and becomes the default. The record's comment names
  // QX9OP, and the output below has that one: a call found in the comment goes before the default.
  Select(0);
  Click("Button6");
  const QString source = Path("log.adi");
  WriteFile(source,
            "ADIF export\r\n<EOH>\r\n"
            "<call:5>QX4AB <qso_date:8>20040315 <time_on:4>1830 <band:3>20M\r\n"
            "<mode:3>PSK <rst_sent:3>599 <rst_rcvd:3>599 <notes:13>Jan, Riverton\r\n"
            "<comment:32>14 070kHz QSL via QX5MG op QX9OP\r\n"
            "<eor>\r\n");
  dialogs_->openAnswers.push_back(source);
  Click("Button1");
  Click("Button4");

  QCOMPARE(dialogs_->messages.size(), 1u);
  const Message& done = dialogs_->messages[0];
  QCOMPARE(done.caption, QStringLiteral("Komunikat"));
  QCOMPARE(done.icon, MessageIcon::Information);
  QCOMPARE(done.text, QStringLiteral("End of Conversion!"));
  // The details name the output in full and give one count per line. The single record adds one
  // field of each kind, so each kind of addition counts 1.
  QCOMPARE(done.details,
           QStringLiteral("Output file: ") + Path("log_new.adi") +
               QStringLiteral("\n"
                              "Records written: 1\n"
                              "Frequency fields added: 1\n"
                              "QSL via fields added: 1\n"
                              "Operator fields added: 1\n"
                              "Name fields added: 1\n"
                              "QTH fields added: 1\n"
                              "Mode fields added: 1\n"
                              "Records passed through untouched (a value runs into <eor>): 0\n"
                              "Fields left as they stood (a length that cannot be used): 0\n"
                              "Unterminated last record copied: no"));
  // The comment is taken apart. "14 070kHz" with the 20M band gives 14.070, "via QX5MG" gives the
  // QSL manager, and QX9OP gives the operator; only "op" is left, so the comment's length shrinks
  // from 32 to 2. The notes "Jan, Riverton" are split at the comma into a name of 3 and a QTH of 8
  // characters.
  QCOMPARE(ReadFile(Path("log_new.adi")),
           QByteArray("ADIF export\r\n\r\n") + kConverterLine +
               QByteArray("\r\n<eoh>\r\n"
                          "<call:5>QX4AB <qso_date:8>20040315 <time_on:4>1830 \r\n"
                          "   <band:3>20M <rst_sent:3>599 <rst_rcvd:3>599 <freq:6>14.070 \r\n"
                          "   <qsl_via:5>QX5MG <operator:5>QX9OP <comment:2>op \r\n"
                          "   <name:3>Jan <qth:8>Riverton <mode:5>PSK31 <eor>\r\n"));
  QVERIFY(!Find<QProgressBar>("ProgressBar1")->isVisibleTo(form_.get()));
}

void TestTForm1::goNamesFieldsLeftAsTheyStood() {
  Find<QCheckBox>("CheckBox1")->setChecked(false);
  const QString source = Path("log.adi");
  // Six lengths cannot be used: 5:S, x, -2, an empty one, -5 and 5:s. Only the mode of the second
  // record has a usable length, so one mode field is added, yet all three records are written.
  WriteFile(source,
            "ADIF export\r\n<eoh>\r\n"
            "<call:5>QX4AB <comment:5:S>hello <mode:x>PSK\r\n"
            "<notes:-2> <band:> <eor>\r\n"
            "<call:5>QX5CD <comment:-5>7.025 tnx <mode:3>PSK <eor>\r\n"
            "<call:5>QX6EF <notes:5:s>Tom x <eor>\r\n");
  dialogs_->openAnswers.push_back(source);
  Click("Button1");
  Click("Button4");
  QCOMPARE(dialogs_->messages.size(), 1u);
  QCOMPARE(dialogs_->messages[0].text, QStringLiteral("End of Conversion!"));
  const QStringList details = dialogs_->messages[0].details.split(QLatin1Char('\n'));
  QVERIFY(details.contains(QStringLiteral("Records written: 3")));
  QVERIFY(details.contains(QStringLiteral("Mode fields added: 1")));
  QVERIFY(details.contains(QStringLiteral(
      "Fields left as they stood (a length that cannot be used): 6 (line 3: comment length "
      "'5:S', line 3: mode length 'x', line 4: notes length '-2', line 4: band length '', line "
      "5: comment length '-5', ...)")));
}

void TestTForm1::goReportsAFailedRunAndStaysUsable() {
  Find<QCheckBox>("CheckBox1")->setChecked(false);
  // A name with a byte that would steer a terminal: it is shown escaped.
  const QString source = Path("log\x1b[2J.adi");
  WriteFile(source, "<eoh>\r\n<call:3>QX1 <eor>\r\n");
  dialogs_->openAnswers.push_back(source);
  Click("Button1");
  // The source goes away between Go!'s check and the opening.
  onOpenRead_ = [&] { files_->Rename(Bytes(source), Bytes(source + QStringLiteral(".gone"))); };
  // The source is there for the check, and the hook renames it in the opening step, so the failure
  // comes from inside the run. It has to end as a message like any other.
  Click("Button4");
  QCOMPARE(dialogs_->messages.size(), 1u);
  QCOMPARE(dialogs_->messages[0].caption, QStringLiteral("QSOMEND"));
  QCOMPARE(dialogs_->messages[0].icon, MessageIcon::Error);
  // The single byte 0x1b in the name appears as the four characters \x1b, while the rest of the
  // name stays as it is.
  QCOMPARE(dialogs_->messages[0].text, QStringLiteral("cannot open ") + Path("log\\x1b[2J.adi") +
                                           QStringLiteral(": No such file or directory."));
  QVERIFY(!Find<QProgressBar>("ProgressBar1")->isVisibleTo(form_.get()));
  // The renamed source is the only file left, so the failed run leaves no output, not even a
  // partial one.
  QCOMPARE(files_->FilePaths(), std::vector<std::string>{Bytes(source + QStringLiteral(".gone"))});

  // The window goes on: a second run with the source back succeeds.
  onOpenRead_ = nullptr;
  // The hook was cleared first; otherwise the second opening would take the source away again.
  files_->Rename(Bytes(source + QStringLiteral(".gone")), Bytes(source));
  Click("Button4");
  QCOMPARE(dialogs_->messages.size(), 2u);
  QCOMPARE(dialogs_->messages[1].text, QStringLiteral("End of Conversion!"));
}

// Go! refuses an output that would destroy the source or that is a folder, as the command line
// does; nothing changes. On the disk, where a link can name the source.
void TestTForm1::goRefusesAnOutputThatIsTheSourceOrAFolder() {
  const QTemporaryDir dir;
  QVERIFY(dir.isValid());
  form_.reset();
  dialogs_ = std::make_unique<FakeDialogs>();
  // Same make-up as in Restart(), but on the real file system, because the memory files have no
  // links here.
  form_ = std::make_unique<TForm1>(
      TForm1::Environment{*dialogs_, Bytes(dir.filePath(QStringLiteral("qsomend.ini"))),
                          RealFileSystem(), [this] { ++programEnds_; }});
  Find<QCheckBox>("CheckBox1")->setChecked(false);
  const QString source = dir.filePath(QStringLiteral("log.adi"));
  const QString output = dir.filePath(QStringLiteral("log_new.adi"));
  const QByteArray log = "<eoh>\r\n<call:3>QX1 <eor>\r\n";
  WriteDiskFile(source, log);
  dialogs_->openAnswers.push_back(source);
  Click("Button1");

  // The link's text is relative and is resolved in the link's own folder, so log_new.adi leads to
  // log.adi, the very file Go! is about to read.
  QVERIFY(QFile::link(QStringLiteral("log.adi"), output));
  Click("Button4");
  // Removes the link and not the file it names. The name has to be free before the folder can be
  // made in its place.
  QVERIFY(QFile::remove(output));
  QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("log_new.adi")));
  Click("Button4");

  QCOMPARE(dialogs_->messages.size(), 2u);
  for (const Message& m : dialogs_->messages) {
    QCOMPARE(m.caption, QStringLiteral("Error"));
    QCOMPARE(m.icon, MessageIcon::Error);
  }
  QCOMPARE(dialogs_->messages[0].text, QStringLiteral("cannot write ") + output +
                                           QStringLiteral(": it is the same file as the source ") +
                                           source);
  QCOMPARE(dialogs_->messages[1].text,
           QStringLiteral("cannot write ") + output + QStringLiteral(": Is a directory"));
  // Writing through the link would have emptied the source; its bytes have to be the same as
  // before.
  QCOMPARE(ReadDiskFile(source), log);
  QVERIFY(QFileInfo(output).isDir());
  // The temporary folder is deleted when this function ends, which is before cleanup() runs. The
  // window that works in it has to go first.
  form_.reset();
}

void TestTForm1::goKeepsTheBandFromTheLastRun() {
  Find<QCheckBox>("CheckBox1")->setChecked(false);
  const QString first = Path("first.adi");
  const QString second = Path("second.adi");
  WriteFile(first, "<eoh>\r\n<call:3>QX1 <band:3>20M <eor>\r\n");
  // No band field: the kHz form needs the band of the last record that had one.
  WriteFile(second, "<eoh>\r\n<call:3>QX2 <comment:9>14 070kHz <eor>\r\n");
  // Both runs use the same window, since the band is carried over inside it. The first log sets
  // 20M, and "14 070kHz" in the second has no band of its own but still becomes 14.070.
  dialogs_->openAnswers = {first, second};
  Click("Button1");
  Click("Button4");
  Click("Button1");
  Click("Button4");
  QCOMPARE(dialogs_->messages.size(), 2u);
  QVERIFY(dialogs_->messages[1].details.contains(QStringLiteral("Frequency fields added: 1\n")));
  QVERIFY(ReadFile(Path("second_new.adi")).contains("<freq:6>14.070 "));
}

void TestTForm1::closeAndGoWaitWhileARunHoldsTheWindow() {
  Find<QCheckBox>("CheckBox1")->setChecked(false);
  const QString source = Path("log.adi");
  WriteFile(source, "<eoh>\r\n<call:3>QX1 <eor>\r\n");
  dialogs_->openAnswers.push_back(source);
  Click("Button1");
  form_->show();
  int opens = 0;
  // Starts as true, so the check below also fails if the hook never ran.
  bool closed = true;
  onOpenRead_ = [&] {
    ++opens;
    // Only the first opening tries this. If the second Go! were let through, it would open the
    // source again and come back here, and without the condition that would go on without end.
    if (opens == 1) {
      // A close from the window system, and Go! again, while the run goes on.
      closed = form_->close();
      // Called as a method, so the test does not depend on whether the button would take a click
      // at this moment.
      form_->Button4Click();
    }
  };
  Click("Button4");
  QVERIFY(!closed);
  QVERIFY(form_->isVisible());
  // The refused close may not save either; saving belongs to the close that succeeds.
  QCOMPARE(saves_, 0);
  // One message for two calls of Go!: the inner one returns without a run and without a word.
  QCOMPARE(dialogs_->messages.size(), 1u);
  QCOMPARE(dialogs_->messages[0].text, QStringLiteral("End of Conversion!"));
  // Once the run is over, closing works as always.
  onOpenRead_ = nullptr;
  QVERIFY(form_->close());
  QCOMPARE(saves_, 1);
}

void TestTForm1::errorReportAddsAFullStop_data() {
  QTest::addColumn<QByteArray>("text");
  QTest::addColumn<QByteArray>("shown");
  QTest::newRow("letter") << QByteArray("cannot open log.adi: Permission denied")
                          << QByteArray("cannot open log.adi: Permission denied.");
  QTest::newRow("digit") << QByteArray("line 5") << QByteArray("line 5.");
  QTest::newRow("quote") << QByteArray("'x' is not a valid integer value")
                         << QByteArray("'x' is not a valid integer value.");
  // The row has no stop added after a bracket, while the row before it has one after a quote.
  QTest::newRow("closing bracket")
      << QByteArray("List index out of bounds (3)") << QByteArray("List index out of bounds (3)");
  QTest::newRow("exclamation mark")
      << QByteArray("Source file not exists!") << QByteArray("Source file not exists!");
  QTest::newRow("full stop") << QByteArray("Done.") << QByteArray("Done.");
  // The slash, code 47, comes directly after the full stop, code 46, so this row marks the border:
  // the space (32), the exclamation mark (33) and the bracket (41) lie below it and get nothing.
  // The quote (39) gets a stop although it lies below too.
  QTest::newRow("slash sorts after the stop") << QByteArray("a/") << QByteArray("a/.");
  QTest::newRow("space") << QByteArray("a ") << QByteArray("a ");
  // Where char is signed, 0xe4 is the number -28 and would sort before the full stop. The byte has
  // to be compared as unsigned to get its stop.
  QTest::newRow("8-bit byte") << QByteArray("\xe4") << QByteArray("\xe4.");
  // An empty text has no last character to look at, and it has to stay empty instead of becoming a
  // lone stop.
  QTest::newRow("empty") << QByteArray() << QByteArray();
}

void TestTForm1::errorReportAddsAFullStop() {
  QFETCH(QByteArray, text);
  QFETCH(QByteArray, shown);
  QCOMPARE(QByteArray::fromStdString(WithFullStop(text.toStdString())), shown);
}

void TestTForm1::progressRepaintsAreThrottled() {
  QProgressBar bar;
  ProgressBarSink::Clock::time_point now{};
  int repaints = 0;
  {
    // The sink reads the time from the test's own variable by reference, so a second passes
    // without waiting and the count does not depend on the machine's speed.
    ProgressBarSink sink(&bar, [&now] { return now; });
    // valueChanged comes only when the bar's value really changes, so it counts the positions that
    // were let through.
    QSignalSpy values(&bar, &QProgressBar::valueChanged);
    sink.SetMaximum(2000);
    QCOMPARE(bar.maximum(), 2000);
    sink.SetVisible(true);
    QVERIFY(bar.isVisibleTo(nullptr) || !bar.isHidden());
    // 1000 positions, 1 ms apart: one second, so about 30 repaints.
    for (int line = 1; line <= 1000; ++line) {
      now += std::chrono::milliseconds(1);
      sink.SetPosition(line);
    }
    repaints = static_cast<int>(values.count());
    // Thirty repaints a second are about 33 ms apart, and 1000 / 33 gives 30. The range leaves
    // room for rounding and for an interval of up to about 40 ms.
    QVERIFY2(repaints >= 25 && repaints <= 31, qPrintable(QString::number(repaints)));
    // The last position let through may lag behind 1000 by less than one interval, and at 1 ms a
    // line that stays under 50 lines.
    QVERIFY(bar.value() > 950);
    // Positions that come faster than the interval are not painted.
    const int shown = bar.value();
    // The clock has not moved since position 1000, so this one is dropped and the old value stays.
    sink.SetPosition(1001);
    QCOMPARE(bar.value(), shown);
  }
  // Nobody called SetVisible(false): the sink hides the bar when it is destroyed at the end of the
  // inner block. A run that ends early by an exception thus leaves no bar behind.
  QVERIFY(bar.isHidden());
}

void TestTForm1::progressScalesHugeLineCounts() {
  QProgressBar bar;
  ProgressBarSink::Clock::time_point now{};
  ProgressBarSink sink(&bar, [&now] { return now; });
  // QProgressBar counts in int, at most 2,147,483,647. Five billion lines are beyond that, so
  // maximum and position have to be scaled down by the same factor.
  const std::int64_t lines = 5'000'000'000;
  sink.SetMaximum(lines);
  QVERIFY(bar.maximum() > 0);
  // A full second passes before each position, so that neither is dropped by the throttling.
  now += std::chrono::seconds(1);
  sink.SetPosition(lines);
  QCOMPARE(bar.value(), bar.maximum());
  now += std::chrono::seconds(1);
  sink.SetPosition(lines / 2);
  // This catches a plain cut to 32 bits, which the checks above let pass: 5,000,000,000 would
  // become 705,032,704 both as maximum and as position, but half of it, 2,500,000,000, would turn
  // negative. The 1 allows for rounding.
  QVERIFY(std::abs(bar.value() - bar.maximum() / 2) <= 1);
}

// Makes a main() with an application object and runs the private slots above. The moc output is
// included below because the class with Q_OBJECT is defined in this source file and not in a
// header.
QTEST_MAIN(TestTForm1)
#include "tform1_test.moc"
