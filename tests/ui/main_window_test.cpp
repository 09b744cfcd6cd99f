// SPDX-License-Identifier: GPL-3.0-or-later
// The main window driven headless: scripted dialogs, a temporary settings folder.
#include "ui/main_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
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
#include "ui/review_window.h"
#include "ui/texts.h"

using namespace qsomend;

namespace {

// Hands out queued answers and records every dialog it was asked to show.
class FakeDialogs final : public Dialogs {
 public:
  bool ShowMessage(QWidget*, const Message& message) override {
    messages.push_back(message);
    return !message.action.isEmpty() && takeAction;
  }
  QString InputBox(QWidget*, const InputRequest& request) override {
    inputs.push_back(request);
    if (inputAnswers.empty()) return request.initialText;
    QString answer = inputAnswers.front();
    inputAnswers.pop_front();
    return answer;
  }
  std::optional<QString> OpenFile(QWidget*, const OpenFileRequest& request) override {
    opens.push_back(request);
    if (openAnswers.empty()) return std::nullopt;
    // Tested and moved out in place: GCC 12 at -O2 takes a copy of the optional for
    // uninitialised (a false -Wmaybe-uninitialized).
    std::optional<QString> answer;
    if (openAnswers.front()) answer.emplace(std::move(*openAnswers.front()));
    openAnswers.pop_front();
    return answer;
  }

  std::optional<QString> SaveFile(QWidget*, const SaveFileRequest& request) override {
    saves.push_back(request);
    return saveAnswer;
  }

  std::vector<Message> messages;
  bool takeAction = false;  // the answer to a message with an action button
  std::vector<SaveFileRequest> saves;
  std::optional<QString> saveAnswer;
  std::vector<InputRequest> inputs;
  std::deque<QString> inputAnswers;
  std::vector<OpenFileRequest> opens;
  std::deque<std::optional<QString>> openAnswers;
};

QStringList Entries(const QListWidget* list) {
  QStringList entries;
  for (int i = 0; i < list->count(); ++i) entries << list->item(i)->text();
  return entries;
}

// The bytes of a file on the disk; "<missing>" when there is none.
QByteArray ReadDiskFile(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void WriteDiskFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(bytes);
}

}  // namespace

Q_DECLARE_METATYPE(std::optional<QString>)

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
  void addKeepsTheDefaultIndex();
  void addedCallIsMatchedWrittenAndSavedWithoutItsSpaces();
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
  void goConvertsALogWithoutAHeader();
  void reviewShowsTheReportsRows();
  void reviewFiltersByKindAndByText_data();
  void reviewFiltersByKindAndByText();
  void reviewSortsByAnyColumn();
  void reviewShowsTheRecordBeforeAndAfter();
  void reviewCopiesAndSavesTheRowsShown();
  void reviewNeverSavesOverTheLog();
  void reviewOpensOnlyWhenAskedAndANewRunClosesIt();
  void reviewClosesByEscapeAndCtrlW();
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
  void Restart(const std::optional<QByteArray>& settingsFile = std::nullopt);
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
  void SetList(const QStringList& calls);
  void Select(int row) { Find<QListWidget>("operatorList")->setCurrentRow(row); }
  // Files live in memory, in the user's folder; the window reaches them only through files_.
  static QString Path(const char* name) {
    return QStringLiteral("/home/op/") + QString::fromUtf8(name);
  }
  static QString SettingsPath() { return Path("qsomend.ini"); }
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
  // Converts the README's sample record and one that gets the default operator, and presses
  // "Review changes..." in the closing box.
  ReviewWindow* ReviewSample();
  static QStringList Column(const QTableView* table, int column);
  // Drags files in over the source box and drops them, as a file manager would; the window
  // handles a drop once it is over.
  void DropFiles(const QStringList& paths);

  std::unique_ptr<FakeDialogs> dialogs_;
  std::unique_ptr<testing::MemoryFileSystem> files_;
  int saves_ = 0;                     // of the settings file
  std::function<void()> onOpenRead_;  // runs inside a conversion, between its steps
  std::unique_ptr<MainWindow> window_;
  int programEnds_ = 0;
};

void TestMainWindow::init() {
  files_ = std::make_unique<testing::MemoryFileSystem>();
  files_->AddFolder("/home/op");
  files_->SetWatch([this](testing::FileStep step, const std::string& path) {
    if (step == testing::FileStep::kCreate && path.ends_with(".ini")) ++saves_;
    if (step == testing::FileStep::kOpenRead && onOpenRead_) onOpenRead_();
  });
  onOpenRead_ = nullptr;
  Restart();
}

void TestMainWindow::cleanup() {
  window_.reset();
  files_.reset();
  dialogs_.reset();
}

// A new window on the same files, as the program started again.
void TestMainWindow::Restart(const std::optional<QByteArray>& settingsFile) {
  window_.reset();
  if (settingsFile) WriteFile(SettingsPath(), *settingsFile);
  dialogs_ = std::make_unique<FakeDialogs>();
  saves_ = 0;
  programEnds_ = 0;
  window_ = std::make_unique<MainWindow>(MainWindow::Environment{
      *dialogs_, Bytes(SettingsPath()), *files_, [this] { ++programEnds_; }});
}

void TestMainWindow::SetList(const QStringList& calls) {
  for (const QString& call : calls) {
    dialogs_->inputAnswers.push_back(call);
    Click("addButton");
  }
}

bool TestMainWindow::DragEnter(QWidget* over, const QMimeData& data, Qt::DropActions possible,
                               Qt::DropAction* action) {
  QDragEnterEvent enter(over->rect().center(), possible, &data, Qt::LeftButton, Qt::NoModifier);
  // Through the application, which offers the drag to the parents of a control that refuses it.
  QApplication::sendEvent(over, &enter);
  if (action != nullptr) *action = enter.dropAction();
  return enter.isAccepted();
}

void TestMainWindow::DropFiles(const QStringList& paths) {
  QMimeData data;
  QList<QUrl> urls;
  for (const QString& path : paths) urls << QUrl::fromLocalFile(path);
  data.setUrls(urls);
  auto* over = Find<QLineEdit>("sourceEdit");
  const Qt::DropActions possible = Qt::CopyAction | Qt::MoveAction;
  QVERIFY(DragEnter(over, data, possible));
  QDropEvent drop(QPointF(over->rect().center()), possible, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(over, &drop);
  QVERIFY(drop.isAccepted());
  QCOMPARE(drop.dropAction(), Qt::CopyAction);
  QCoreApplication::sendPostedEvents();
}

void TestMainWindow::startsInItsInitialState() {
  QCOMPARE(window_->windowTitle(), QStringLiteral("QSOMEND Conversion"));
  QCOMPARE(window_->pos(), QPoint(279, 197));
  QCOMPARE(Find<QLineEdit>("sourceEdit")->text(), QString());
  QCOMPARE(Find<QLineEdit>("defaultOperatorEdit")->text(), QString());
  QVERIFY(Find<QLineEdit>("sourceEdit")->isReadOnly());
  QVERIFY(Find<QLineEdit>("defaultOperatorEdit")->isReadOnly());
  QVERIFY(!Find<QProgressBar>("progressBar")->isVisibleTo(window_.get()));
  QCOMPARE(Find<QProgressBar>("progressBar")->maximum(), 100);
  QVERIFY(Find<QCheckBox>("useOperatorFieldBox")->isChecked());
  QVERIFY(Find<QCheckBox>("useDefaultOperatorBox")->isChecked());
  QVERIFY(Find<QCheckBox>("useDefaultOperatorBox")->isVisibleTo(window_.get()));
  QCOMPARE(Find<QListWidget>("operatorList")->count(), 0);
  QCOMPARE(window_->CurrentSettings().DefaultOperatorIndex, -1);
  QCOMPARE(window_->focusWidget(), Find<QPushButton>("browseButton"));
  QVERIFY(dialogs_->messages.empty());
}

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
    return std::abs(got - designed * factor) <= 1.0;
  };
  for (const Row& row : rows) {
    const QString name = QString::fromLatin1(row.name);
    auto* control = Find<QWidget>(row.name);
    QCOMPARE(control->parentWidget()->objectName(), QString::fromLatin1(row.parent));
    QVERIFY2(near(control->x(), row.place.x()) && near(control->y(), row.place.y()),
             qPrintable(name));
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
  window_->show();
  window_->resize(700, 500);
  QCOMPARE(bar->geometry().bottom(), window_->height() - 1);
  QCOMPARE(bar->x(), 0);
  QCOMPARE(bar->width(), 700);
  QCOMPARE(go->geometry(), goBefore);
}

void TestMainWindow::windowCannotShrinkBelowItsDesignedSize() {
  const QSize designed = window_->size();
  QCOMPARE(window_->minimumSize(), designed);
  window_->show();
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
  QVERIFY(!icon.pixmap(32, 32).isNull());
}

void TestMainWindow::loadsSettingsAtCreation_data() {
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
  QTest::newRow("operator field off hides the other switch, which stays on")
      << QByteArray("FALSE\r\nTRUE\r\n-1\r\nQX1\r\n") << false << true << QStringList{"QX1"} << ""
      << "";
  QTest::newRow("both off") << QByteArray("false\r\nFalse\r\n0\r\nQX1\r\n") << false << false
                            << QStringList{"QX1"} << "QX1"
                            << "";
  // The file and the line in error; the file is kept aside before the next save.
  QTest::newRow("bad index: switches kept, no list")
      << QByteArray("FALSE\r\nFALSE\r\nQX1\r\nQX1\r\n") << false << false << QStringList{} << ""
      << "line 3: 'QX1' is not a valid integer value";
  QTest::newRow("index beyond the list: list kept, no default")
      << QByteArray("TRUE\r\nTRUE\r\n2\r\nB\r\nA\r\n") << true << true << QStringList{"A", "B"}
      << ""
      << "line 3: List index out of bounds (2)";
}

void TestMainWindow::loadsSettingsAtCreation() {
  QFETCH(QByteArray, file);
  QFETCH(bool, useOperatorField);
  QFETCH(bool, useDefaultOperator);
  QFETCH(QStringList, list);
  QFETCH(QString, defaultOperator);
  QFETCH(QString, error);

  Restart(file);
  QCOMPARE(Find<QCheckBox>("useOperatorFieldBox")->isChecked(), useOperatorField);
  QCOMPARE(Find<QCheckBox>("useDefaultOperatorBox")->isChecked(), useDefaultOperator);
  QCOMPARE(Find<QCheckBox>("useDefaultOperatorBox")->isVisibleTo(window_.get()), useOperatorField);
  QCOMPARE(Entries(Find<QListWidget>("operatorList")), list);
  QCOMPARE(Find<QLineEdit>("defaultOperatorEdit")->text(), defaultOperator);
  if (error.isEmpty()) {
    QVERIFY(dialogs_->messages.empty());
  } else {
    QCOMPARE(dialogs_->messages.size(), 1u);
    QCOMPARE(dialogs_->messages[0].caption, QStringLiteral("QSOMEND"));
    QCOMPARE(dialogs_->messages[0].icon, MessageIcon::Error);
    QCOMPARE(dialogs_->messages[0].text,
             QStringLiteral("settings file ") + SettingsPath() + QStringLiteral(", ") + error +
                 QStringLiteral(". The file will be renamed to qsomend.ini.bad before the settings "
                                "are saved."));
  }
}

void TestMainWindow::addAsksForACall_data() {
  QTest::addColumn<QStringList>("answers");
  QTest::addColumn<QStringList>("list");
  QTest::addColumn<int>("lastPosition");
  QTest::newRow("upper-cased") << QStringList{"qx2ab/p"} << QStringList{"QX2AB/P"} << 0;
  QTest::newRow("cancel or empty adds nothing") << QStringList{""} << QStringList{} << -1;
  QTest::newRow("one space adds nothing") << QStringList{" "} << QStringList{} << -1;
  QTest::newRow("spaces only add nothing") << QStringList{"   "} << QStringList{} << -1;
  QTest::newRow("spaces at the ends go") << QStringList{" qx7op "} << QStringList{"QX7OP"} << 0;
  QTest::newRow("sorted, duplicates kept")
      << QStringList{"QX9OP", "qx7op", "QX9OP"} << QStringList{"QX7OP", "QX9OP", "QX9OP"} << 2;
}

void TestMainWindow::addAsksForACall() {
  QFETCH(QStringList, answers);
  QFETCH(QStringList, list);
  QFETCH(int, lastPosition);
  SetList(answers);
  QCOMPARE(dialogs_->inputs.size(), static_cast<std::size_t>(answers.size()));
  const InputRequest& request = dialogs_->inputs.back();
  QCOMPARE(request.caption, QStringLiteral("Add Operator"));
  QCOMPARE(request.prompt, QStringLiteral("Enter Call"));
  QCOMPARE(request.initialText, QString());
  QCOMPARE(request.maxLength, 255);
  QCOMPARE(Entries(Find<QListWidget>("operatorList")), list);
  QVERIFY(dialogs_->messages.empty());
  if (lastPosition >= 0) {
    QCOMPARE(window_->CurrentSettings().Operators.At(static_cast<std::size_t>(lastPosition)),
             list.at(lastPosition).toStdString());
  }
}

void TestMainWindow::addKeepsTheDefaultIndex() {
  SetList({"B", "C"});
  Select(1);
  Click("useAsDefaultButton");
  QCOMPARE(window_->CurrentSettings().DefaultOperatorIndex, 1);
  SetList({"A"});
  QCOMPARE(Entries(Find<QListWidget>("operatorList")), (QStringList{"A", "B", "C"}));
  QCOMPARE(Find<QLineEdit>("defaultOperatorEdit")->text(), QStringLiteral("C"));
  QCOMPARE(window_->CurrentSettings().DefaultOperatorIndex, 2);
  window_->close();
  QCOMPARE(ReadFile(SettingsPath()), QByteArray("TRUE\r\nTRUE\r\n2\r\nA\r\nB\r\nC\r\n"));
}

void TestMainWindow::addedCallIsMatchedWrittenAndSavedWithoutItsSpaces() {
  SetList({" qx9op ", "  qx7op"});
  QCOMPARE(Entries(Find<QListWidget>("operatorList")), (QStringList{"QX7OP", "QX9OP"}));
  Select(0);
  Click("useAsDefaultButton");
  const QString source = Path("log.adi");
  WriteFile(source,
            "<eoh>\r\n<call:5>QX4AB <comment:8>op QX9OP <eor>\r\n"
            "<call:5>QX2AA <comment:3>tnx <eor>\r\n");
  dialogs_->openAnswers.push_back(source);
  Click("browseButton");
  Click("goButton");
  QCOMPARE(dialogs_->messages.size(), 1u);
  QCOMPARE(dialogs_->messages[0].text, QStringLiteral("End of Conversion!"));
  const QByteArray output = ReadFile(Path("log_new.adi"));
  QVERIFY(output.contains("<call:5>QX4AB \r\n   <operator:5>QX9OP \r\n   <comment:2>op "));
  QVERIFY(output.contains("<call:5>QX2AA \r\n   <operator:5>QX7OP \r\n   <comment:3>tnx "));
  QVERIFY(!output.contains("<operator:7>"));
  QVERIFY(window_->close());
  QCOMPARE(ReadFile(SettingsPath()), QByteArray("TRUE\r\nTRUE\r\n0\r\nQX7OP\r\nQX9OP\r\n"));
}

void TestMainWindow::deleteKeepsTheDefaultInStep_data() {
  QTest::addColumn<QStringList>("list");
  QTest::addColumn<int>("defaultRow");
  QTest::addColumn<int>("deletedRow");
  QTest::addColumn<QStringList>("after");
  QTest::addColumn<QString>("defaultOperator");
  QTest::addColumn<int>("index");
  QTest::newRow("before the default")
      << QStringList{"A", "B", "C"} << 2 << 0 << QStringList{"B", "C"} << "C" << 1;
  QTest::newRow("the default itself")
      << QStringList{"A", "B", "C"} << 1 << 1 << QStringList{"A", "C"} << "" << -1;
  QTest::newRow("one of two equal defaults")
      << QStringList{"A", "A"} << 0 << 1 << QStringList{"A"} << "" << -1;
  QTest::newRow("the last entry") << QStringList{"A"} << 0 << 0 << QStringList{} << "" << -1;
}

void TestMainWindow::deleteKeepsTheDefaultInStep() {
  QFETCH(QStringList, list);
  QFETCH(int, defaultRow);
  QFETCH(int, deletedRow);
  QFETCH(QStringList, after);
  QFETCH(QString, defaultOperator);
  QFETCH(int, index);
  SetList(list);
  Select(defaultRow);
  Click("useAsDefaultButton");
  Select(deletedRow);
  Click("deleteButton");
  QCOMPARE(Entries(Find<QListWidget>("operatorList")), after);
  QCOMPARE(Find<QLineEdit>("defaultOperatorEdit")->text(), defaultOperator);
  QCOMPARE(window_->CurrentSettings().DefaultOperatorIndex, index);
  QVERIFY(dialogs_->messages.empty());

  // What the window shows is what the next start loads.
  window_->close();
  Restart();
  QCOMPARE(Entries(Find<QListWidget>("operatorList")), after);
  QCOMPARE(Find<QLineEdit>("defaultOperatorEdit")->text(), defaultOperator);
  QVERIFY(dialogs_->messages.empty());
}

void TestMainWindow::useAsDefaultTakesTheSelectedEntry() {
  SetList({"QX1", "QX2", "QX3", "QX4", "QX5"});
  Select(3);
  Click("useAsDefaultButton");
  QCOMPARE(Find<QLineEdit>("defaultOperatorEdit")->text(), QStringLiteral("QX4"));
  QCOMPARE(window_->CurrentSettings().DefaultOperatorIndex, 3);
}

void TestMainWindow::deleteAndUseAsDefaultNeedASelection_data() {
  QTest::addColumn<QByteArray>("button");
  QTest::addColumn<QStringList>("list");
  QTest::addColumn<QString>("message");
  QTest::newRow("delete, empty list")
      << QByteArray("deleteButton") << QStringList{} << "Highlight call to be deleted!";
  QTest::newRow("delete, nothing selected")
      << QByteArray("deleteButton") << QStringList{"A", "B"} << "Highlight call to be deleted!";
  QTest::newRow("use as default, empty list") << QByteArray("useAsDefaultButton") << QStringList{}
                                              << "Highlight call to be set as default!";
  QTest::newRow("use as default, nothing selected")
      << QByteArray("useAsDefaultButton") << QStringList{"A", "B"}
      << "Highlight call to be set as default!";
}

void TestMainWindow::deleteAndUseAsDefaultNeedASelection() {
  QFETCH(QByteArray, button);
  QFETCH(QStringList, list);
  QFETCH(QString, message);
  SetList(list);
  if (!list.isEmpty()) {
    Select(0);
    Click("useAsDefaultButton");
    Find<QListWidget>("operatorList")->clearSelection();
  }
  const Settings before = window_->CurrentSettings();
  Click(button.constData());
  QCOMPARE(dialogs_->messages.size(), 1u);
  QCOMPARE(dialogs_->messages[0].caption, QStringLiteral("Error"));
  QCOMPARE(dialogs_->messages[0].icon, MessageIcon::Error);
  QCOMPARE(dialogs_->messages[0].text, message);
  QCOMPARE(Entries(Find<QListWidget>("operatorList")), list);
  QCOMPARE(window_->CurrentSettings().DefaultOperator, before.DefaultOperator);
  QCOMPARE(window_->CurrentSettings().DefaultOperatorIndex, before.DefaultOperatorIndex);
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
  QTest::mousePress(edit2, button);
  QTest::mouseRelease(edit2, button);
  QCOMPARE(dialogs_->messages.size(), 1u);
  QCOMPARE(dialogs_->messages[0].caption, QStringLiteral("Information"));
  QCOMPARE(dialogs_->messages[0].icon, MessageIcon::Exclamation);
  QCOMPARE(
      dialogs_->messages[0].text,
      QStringLiteral(" Add  Operator  call \n to the Operators list \nand use it as default!"));
  QCOMPARE(edit2->text(), QStringLiteral("QX1"));

  edit2->setFocus(Qt::TabFocusReason);
  QCOMPARE(dialogs_->messages.size(), 1u);
}

void TestMainWindow::operatorFieldSwitchShowsAndHidesTheOther() {
  auto* box1 = Find<QCheckBox>("useOperatorFieldBox");
  auto* box2 = Find<QCheckBox>("useDefaultOperatorBox");
  QTest::mouseClick(box2, Qt::LeftButton);
  QVERIFY(!box2->isChecked());
  QTest::mouseClick(box1, Qt::LeftButton);
  QVERIFY(!box1->isChecked());
  QVERIFY(!box2->isVisibleTo(window_.get()));
  QVERIFY(!box2->isChecked());
  QTest::mouseClick(box1, Qt::LeftButton);
  QVERIFY(box2->isVisibleTo(window_.get()));
  QVERIFY(!box2->isChecked());

  box2->setChecked(true);
  QTest::mouseClick(box1, Qt::LeftButton);
  window_->close();
  QCOMPARE(ReadFile(SettingsPath()), QByteArray("FALSE\r\nTRUE\r\n-1\r\n"));
}

void TestMainWindow::browseTakesThePickedFileAndKeepsItOnCancel() {
  auto* edit1 = Find<QLineEdit>("sourceEdit");
  auto* go = Find<QPushButton>("goButton");
  const QString picked = Path("does-not-exist.adi");
  dialogs_->openAnswers = {std::nullopt, picked, std::nullopt};

  Click("browseButton");
  QCOMPARE(edit1->text(), QString());
  QCOMPARE(window_->focusWidget(), go);
  Find<QPushButton>("browseButton")->setFocus();
  Click("browseButton");
  QCOMPARE(edit1->text(), picked);
  QCOMPARE(window_->focusWidget(), go);
  Click("browseButton");
  QCOMPARE(edit1->text(), picked);

  QCOMPARE(dialogs_->opens.size(), 3u);
  for (const OpenFileRequest& request : dialogs_->opens) {
    QCOMPARE(request.filters,
             (QStringList{QStringLiteral("ADIF files (*.ADI)"), QStringLiteral("All files (*)")}));
    QCOMPARE(request.filterIndex, 0);
  }
  QCOMPARE(dialogs_->opens[0].fileName, QString());
  QCOMPARE(dialogs_->opens[2].fileName, picked);

  // A name that does not exist is taken; Go! reports it.
  SetList({"QX1"});
  Select(0);
  Click("useAsDefaultButton");
  Click("goButton");
  QCOMPARE(dialogs_->messages.back().text, QStringLiteral("Source file not exists!"));
}

void TestMainWindow::droppedFileIsTakenAsBrowseTakesIt() {
  Find<QCheckBox>("useOperatorFieldBox")->setChecked(false);
  const QString source = Path("dropped log.adi");
  WriteFile(source, "<eoh>\r\n<call:3>QX1 <mode:3>PSK <eor>\r\n");
  DropFiles({source});
  QVERIFY(dialogs_->messages.empty());
  QCOMPARE(Find<QLineEdit>("sourceEdit")->text(), source);
  QCOMPARE(window_->focusWidget(), Find<QPushButton>("goButton"));

  // Go! converts the dropped log, and Browse opens on it.
  Click("goButton");
  QCOMPARE(dialogs_->messages.size(), 1u);
  QCOMPARE(dialogs_->messages[0].text, QStringLiteral("End of Conversion!"));
  QVERIFY(ReadFile(Path("dropped log_new.adi")).contains("PSK31"));
  Click("browseButton");
  QCOMPARE(dialogs_->opens.size(), 1u);
  QCOMPARE(dialogs_->opens[0].fileName, source);
  QCOMPARE(Find<QLineEdit>("sourceEdit")->text(), source);
}

void TestMainWindow::dropOfSeveralFilesOrAFolderIsExplained_data() {
  QTest::addColumn<QStringList>("dropped");  // names in the test's folder; "/" ends a folder
  QTest::addColumn<QString>("message");
  QTest::newRow("two files") << QStringList{"a.adi", "b.adi"} << kDropSeveralFilesMessage;
  QTest::newRow("a file and a folder") << QStringList{"a.adi", "logs/"} << kDropSeveralFilesMessage;
  QTest::newRow("a folder") << QStringList{"logs/"} << kDropFolderMessage;
}

void TestMainWindow::dropOfSeveralFilesOrAFolderIsExplained() {
  QFETCH(QStringList, dropped);
  QFETCH(QString, message);
  const QString picked = Path("picked.adi");
  dialogs_->openAnswers.push_back(picked);
  Click("browseButton");
  Find<QPushButton>("browseButton")->setFocus();

  QStringList paths;
  for (const QString& name : dropped) {
    QString path = QStringLiteral("/home/op/") + name;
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
  QCOMPARE(Find<QLineEdit>("sourceEdit")->text(), picked);
  QCOMPARE(window_->focusWidget(), Find<QPushButton>("browseButton"));
  Click("browseButton");
  QCOMPARE(dialogs_->opens.back().fileName, picked);
}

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
  const QUrl file = QUrl::fromLocalFile(Path("log.adi"));
  const QUrl web(QStringLiteral("https://example.org/log.adi"));
  QMimeData data;
  if (kind == "file") data.setUrls({file});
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
    if (accepted) QVERIFY2(action == taken, qPrintable(over->objectName()));
  }
  QVERIFY(dialogs_->messages.empty());
  QCOMPARE(Find<QLineEdit>("sourceEdit")->text(), QString());
}

void TestMainWindow::infoShowsTheDescription() {
  Click("infoButton");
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
  QCOMPARE(info.text.split(QLatin1Char('\n')).size(), 8);
  QCOMPARE(Find<QLineEdit>("sourceEdit")->text(), QString());
  QCOMPARE(saves_, 0);
}

void TestMainWindow::exitSavesOnceAndEnds() {
  SetList({"QX7OP"});
  Click("exitButton");
  QCOMPARE(saves_, 1);
  QCOMPARE(programEnds_, 1);
  QCOMPARE(ReadFile(SettingsPath()), QByteArray("TRUE\r\nTRUE\r\n-1\r\nQX7OP\r\n"));
  QVERIFY(dialogs_->messages.empty());
}

void TestMainWindow::closeSavesOnceAndCloses() {
  SetList({"QX7OP"});
  window_->show();
  QVERIFY(window_->close());
  QVERIFY(!window_->isVisible());
  QCOMPARE(saves_, 1);
  QCOMPARE(programEnds_, 0);
  QCOMPARE(ReadFile(SettingsPath()), QByteArray("TRUE\r\nTRUE\r\n-1\r\nQX7OP\r\n"));
}

void TestMainWindow::emptyListIsSavedToo() {
  // Deleting every operator survives the restart.
  Restart(QByteArray("TRUE\r\nTRUE\r\n0\r\nQX1\r\n"));
  Select(0);
  Click("deleteButton");
  QTest::mouseClick(Find<QCheckBox>("useDefaultOperatorBox"), Qt::LeftButton);
  Click("exitButton");
  QCOMPARE(ReadFile(SettingsPath()), QByteArray("TRUE\r\nFALSE\r\n-1\r\n"));
  Restart();
  QCOMPARE(Find<QListWidget>("operatorList")->count(), 0);
  QVERIFY(!Find<QCheckBox>("useDefaultOperatorBox")->isChecked());
  QVERIFY(dialogs_->messages.empty());
}

// A settings file that could not be read is not overwritten with the little that was: it is
// renamed to qsomend.ini.bad (replacing an older one) before the first save, and only then.
void TestMainWindow::unreadableSettingsAreKeptAsideBeforeTheSave() {
  const QByteArray unreadable = "TRUE\r\nTRUE\r\nabc\r\nQX7OP\r\nQX9OP\r\n";
  const QString aside = SettingsPath() + QStringLiteral(".bad");
  WriteFile(aside, "older");
  Restart(unreadable);
  QCOMPARE(dialogs_->messages.size(), 1u);
  QCOMPARE(Find<QListWidget>("operatorList")->count(), 0);
  SetList({"QX1AA"});
  Click("exitButton");
  QCOMPARE(programEnds_, 1);
  QCOMPARE(ReadFile(aside), unreadable);
  QCOMPARE(ReadFile(SettingsPath()), QByteArray("TRUE\r\nTRUE\r\n-1\r\nQX1AA\r\n"));
  // A second save replaces the new file, not the kept one.
  window_->show();
  QVERIFY(window_->close());
  QCOMPARE(ReadFile(aside), unreadable);
  QCOMPARE(saves_, 2);
}

void TestMainWindow::failedSaveKeepsTheWindowOpen() {
  // The settings folder's place is taken by a file.
  window_.reset();
  WriteFile(Path("blocked"), "x");
  dialogs_ = std::make_unique<FakeDialogs>();
  window_ = std::make_unique<MainWindow>(MainWindow::Environment{
      *dialogs_, Bytes(Path("blocked/qsomend.ini")), *files_, [this] { ++programEnds_; }});
  programEnds_ = 0;
  SetList({"QX1"});
  window_->show();

  Click("exitButton");
  QCOMPARE(programEnds_, 0);
  QVERIFY(!window_->close());
  QVERIFY(window_->isVisible());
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
  QCOMPARE(Find<QListWidget>("operatorList")->count(), 2);
}

void TestMainWindow::goRefusesWithTheFirstFailedCheck_data() {
  QTest::addColumn<bool>("useOperatorField");
  QTest::addColumn<bool>("useDefaultOperator");
  QTest::addColumn<QStringList>("list");
  QTest::addColumn<bool>("setDefault");
  QTest::addColumn<QByteArray>("source");  // "" none picked; "missing" a name not there
  QTest::addColumn<QString>("message");
  QTest::newRow("no default operator comes first")
      << true << true << QStringList{} << false << QByteArray() << kNoDefaultOperatorMessage;
  QTest::newRow("empty list") << true << false << QStringList{} << false << QByteArray()
                              << kEmptyOperatorListMessage;
  QTest::newRow("operator field off skips both operator checks")
      << false << true << QStringList{} << false << QByteArray() << kNoSourceMessage;
  QTest::newRow("no source") << true << true << QStringList{"QX1"} << true << QByteArray()
                             << kNoSourceMessage;
  QTest::newRow("missing source") << true << true << QStringList{"QX1"} << true
                                  << QByteArray("missing") << kSourceMissingMessage;
  QTest::newRow("no header end") << false << true << QStringList{} << false
                                 << QByteArray("QX1\r\n<call:3>QX1 <eor>\r\n")
                                 << kNoHeaderEndMessage;
}

void TestMainWindow::goRefusesWithTheFirstFailedCheck() {
  QFETCH(bool, useOperatorField);
  QFETCH(bool, useDefaultOperator);
  QFETCH(QStringList, list);
  QFETCH(bool, setDefault);
  QFETCH(QByteArray, source);
  QFETCH(QString, message);
  SetList(list);
  if (setDefault) {
    Select(0);
    Click("useAsDefaultButton");
  }
  Find<QCheckBox>("useDefaultOperatorBox")->setChecked(useDefaultOperator);
  Find<QCheckBox>("useOperatorFieldBox")->setChecked(useOperatorField);
  const QString path = Path("log.adi");
  if (!source.isEmpty()) {
    if (source != "missing") WriteFile(path, source);
    dialogs_->openAnswers.push_back(path);
    Click("browseButton");
  }
  Click("goButton");
  QCOMPARE(dialogs_->messages.size(), 1u);
  QCOMPARE(dialogs_->messages[0].caption, QStringLiteral("Error"));
  QCOMPARE(dialogs_->messages[0].icon, MessageIcon::Error);
  QCOMPARE(dialogs_->messages[0].text, message);
  QCOMPARE(ReadFile(Path("log_new.adi")), QByteArray("<missing>"));
  QVERIFY(!Find<QProgressBar>("progressBar")->isVisibleTo(window_.get()));
}

void TestMainWindow::goConvertsAndReportsTheCounts() {
  SetList({"QX9OP", "QX7OP"});
  Select(0);
  Click("useAsDefaultButton");
  const QString source = Path("log.adi");
  WriteFile(source,
            "ADIF export\r\n<EOH>\r\n"
            "<call:5>QX4AB <qso_date:8>20040315 <time_on:4>1830 <band:3>20M\r\n"
            "<mode:3>PSK <rst_sent:3>599 <rst_rcvd:3>599 <notes:13>Jan, Riverton\r\n"
            "<comment:32>14 070kHz QSL via QX5MG op QX9OP\r\n"
            "<eor>\r\n");
  dialogs_->openAnswers.push_back(source);
  Click("browseButton");
  Click("goButton");

  QCOMPARE(dialogs_->messages.size(), 1u);
  const Message& done = dialogs_->messages[0];
  QCOMPARE(done.caption, QStringLiteral("Komunikat"));
  QCOMPARE(done.icon, MessageIcon::Information);
  QCOMPARE(done.text, QStringLiteral("End of Conversion!"));
  QCOMPARE(done.action, QStringLiteral("Review changes..."));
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
  QCOMPARE(ReadFile(Path("log_new.adi")),
           QByteArray("ADIF export\r\n\r\n") + kConverterLine +
               QByteArray("\r\n<eoh>\r\n"
                          "<call:5>QX4AB <qso_date:8>20040315 <time_on:4>1830 \r\n"
                          "   <band:3>20M <rst_sent:3>599 <rst_rcvd:3>599 <freq:6>14.070 \r\n"
                          "   <qsl_via:5>QX5MG <operator:5>QX9OP <comment:2>op \r\n"
                          "   <name:3>Jan <qth:8>Riverton <mode:5>PSK31 <eor>\r\n"));
  QVERIFY(!Find<QProgressBar>("progressBar")->isVisibleTo(window_.get()));
}

ReviewWindow* TestMainWindow::ReviewSample() {
  SetList({"QX9OP", "QX7OP"});
  Select(0);
  Click("useAsDefaultButton");
  WriteFile(Path("log.adi"),
            "ADIF export\r\n<EOH>\r\n"
            "<call:5>QX4AB <qso_date:8>20040315 <time_on:4>1830 <band:3>20M\r\n"
            "<mode:3>PSK <rst_sent:3>599 <rst_rcvd:3>599 <notes:13>Jan, Riverton\r\n"
            "<comment:32>14 070kHz QSL via QX5MG op QX9OP\r\n"
            "<eor>\r\n"
            "<call:5>QX2AA <qso_date:8>20040316 <time_on:4>0900 <mode:3>SSB <eor>\r\n");
  dialogs_->openAnswers.push_back(Path("log.adi"));
  Click("browseButton");
  dialogs_->takeAction = true;
  Click("goButton");
  auto* review = window_->findChild<ReviewWindow*>(QStringLiteral("reviewWindow"));
  // Laid out as a user sees it, so that clicks land where they should; nullptr when none opened.
  if (review != nullptr && !QTest::qWaitForWindowExposed(review)) return nullptr;
  return review;
}

QStringList TestMainWindow::Column(const QTableView* table, int column) {
  QStringList texts;
  const QAbstractItemModel* model = table->model();
  for (int row = 0; row < model->rowCount(); ++row) {
    texts << model->index(row, column).data().toString();
  }
  return texts;
}

// The rows are the change report's rows, as `--report` writes them for this source.
void TestMainWindow::reviewShowsTheReportsRows() {
  ReviewWindow* review = ReviewSample();
  QVERIFY(review != nullptr);
  QVERIFY(review->isVisible());
  auto* table = review->findChild<QTableView*>(QStringLiteral("changeTable"));
  QCOMPARE(table->model()->rowCount(), 8);
  QCOMPARE(review->findChild<QLabel*>(QStringLiteral("countLabel"))->text(),
           QStringLiteral("8 of 8 changes shown"));
  QStringList headers;
  for (int c = 0; c < table->model()->columnCount(); ++c) {
    headers << table->model()->headerData(c, Qt::Horizontal).toString();
  }
  QCOMPARE(headers, (QStringList{"Line", "CALL", "QSO_DATE", "TIME_ON", "Change", "Value"}));
  QCOMPARE(Column(table, ChangeTableModel::kCall),
           (QStringList{"QX4AB", "QX4AB", "QX4AB", "QX4AB", "QX4AB", "QX4AB", "QX4AB", "QX2AA"}));

  table->selectAll();
  review->CopySelectedRows();
  const QString source = Path("log.adi");
  QCOMPARE(QApplication::clipboard()->text(),
           source + ",3,QX4AB,20040315,1830,added FREQ,14.070\r\n" + source +
               ",3,QX4AB,20040315,1830,added QSL_VIA,QX5MG\r\n" + source +
               ",3,QX4AB,20040315,1830,added OPERATOR (from comment),QX9OP\r\n" + source +
               ",3,QX4AB,20040315,1830,rewrote COMMENT,op\r\n" + source +
               ",3,QX4AB,20040315,1830,added NAME (from notes),Jan\r\n" + source +
               ",3,QX4AB,20040315,1830,added QTH (from notes),Riverton\r\n" + source +
               ",3,QX4AB,20040315,1830,changed MODE,PSK -> PSK31\r\n" + source +
               ",7,QX2AA,20040316,0900,added OPERATOR (default),QX7OP\r\n");
}

void TestMainWindow::reviewFiltersByKindAndByText_data() {
  QTest::addColumn<QString>("kind");
  QTest::addColumn<QString>("text");
  QTest::addColumn<QStringList>("values");
  QTest::newRow("all") << "All changes"
                       << "" << QStringList{"14.070", "QX5MG",    "QX9OP",        "op",
                                            "Jan",    "Riverton", "PSK -> PSK31", "QX7OP"};
  QTest::newRow("frequency") << "Frequency"
                             << "" << QStringList{"14.070"};
  QTest::newRow("operator") << "Operator"
                            << "" << QStringList{"QX9OP", "QX7OP"};
  QTest::newRow("name and QTH") << "Name and QTH"
                                << "" << QStringList{"Jan", "Riverton"};
  QTest::newRow("mode") << "Mode"
                        << "" << QStringList{"PSK -> PSK31"};
  QTest::newRow("comment") << "Comment"
                           << "" << QStringList{"op"};
  QTest::newRow("left as it stood") << "Left as it stood"
                                    << "" << QStringList{};
  QTest::newRow("text in a value, any case") << "All changes"
                                             << "rIVER" << QStringList{"Riverton"};
  QTest::newRow("text in the call") << "All changes"
                                    << "qx2aa" << QStringList{"QX7OP"};
  QTest::newRow("text in the change") << "All changes"
                                      << "default" << QStringList{"QX7OP"};
  QTest::newRow("text in the date") << "All changes"
                                    << "0316" << QStringList{"QX7OP"};
  QTest::newRow("kind and text") << "Operator"
                                 << "qx9" << QStringList{"QX9OP"};
  QTest::newRow("nothing holds it") << "All changes"
                                    << "zz" << QStringList{};
}

void TestMainWindow::reviewFiltersByKindAndByText() {
  QFETCH(QString, kind);
  QFETCH(QString, text);
  QFETCH(QStringList, values);
  ReviewWindow* review = ReviewSample();
  QVERIFY(review != nullptr);
  auto* kinds = review->findChild<QComboBox*>(QStringLiteral("kindFilter"));
  QVERIFY(kinds->findText(kind) >= 0);
  kinds->setCurrentIndex(kinds->findText(kind));
  QTest::keyClicks(review->findChild<QLineEdit*>(QStringLiteral("textFilter")), text);
  auto* table = review->findChild<QTableView*>(QStringLiteral("changeTable"));
  QCOMPARE(Column(table, ChangeTableModel::kValue), values);
  QCOMPARE(review->findChild<QLabel*>(QStringLiteral("countLabel"))->text(),
           QStringLiteral("%1 of 8 changes shown").arg(values.size()));
}

void TestMainWindow::reviewSortsByAnyColumn() {
  ReviewWindow* review = ReviewSample();
  QVERIFY(review != nullptr);
  auto* table = review->findChild<QTableView*>(QStringLiteral("changeTable"));
  // A click on the Value header: byte order, capitals first.
  QHeaderView* header = table->horizontalHeader();
  const int x = header->sectionViewportPosition(ChangeTableModel::kValue) + 5;
  QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
  QCOMPARE(header->sortIndicatorSection(), static_cast<int>(ChangeTableModel::kValue));
  QStringList sorted = {"14.070", "QX5MG",    "QX9OP",        "op",
                        "Jan",    "Riverton", "PSK -> PSK31", "QX7OP"};
  sorted.sort(Qt::CaseSensitive);
  QCOMPARE(Column(table, ChangeTableModel::kValue), sorted);
  // Lines as numbers, last first; equal lines keep the report's order.
  table->sortByColumn(ChangeTableModel::kLine, Qt::DescendingOrder);
  QCOMPARE(Column(table, ChangeTableModel::kLine).first(), QStringLiteral("7"));
  table->sortByColumn(ChangeTableModel::kCall, Qt::AscendingOrder);
  QCOMPARE(Column(table, ChangeTableModel::kCall).first(), QStringLiteral("QX2AA"));
  QCOMPARE(Column(table, ChangeTableModel::kValue).mid(1, 3),
           (QStringList{"14.070", "QX5MG", "QX9OP"}));
  // Sorting and filtering together.
  QTest::keyClicks(review->findChild<QLineEdit*>(QStringLiteral("textFilter")), "qx");
  QCOMPARE(
      Column(table, ChangeTableModel::kValue),
      (QStringList{"QX7OP", "14.070", "QX5MG", "QX9OP", "op", "Jan", "Riverton", "PSK -> PSK31"}));
}

void TestMainWindow::reviewShowsTheRecordBeforeAndAfter() {
  ReviewWindow* review = ReviewSample();
  QVERIFY(review != nullptr);
  auto* table = review->findChild<QTableView*>(QStringLiteral("changeTable"));
  const auto before = [review] {
    return review->findChild<QPlainTextEdit*>(QStringLiteral("sourceText"))->toPlainText();
  };
  const auto after = [review] {
    return review->findChild<QPlainTextEdit*>(QStringLiteral("writtenText"))->toPlainText();
  };
  const auto caption = [review] {
    return review->findChild<QLabel*>(QStringLiteral("sourceCaption"))->text();
  };
  QCOMPARE(before(), QString());

  // By a click on the last row, then by the keyboard up to the first record.
  const QRect last = table->visualRect(table->model()->index(7, ChangeTableModel::kCall));
  QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, last.center());
  QCOMPARE(caption(), QStringLiteral("Source, line 7"));
  QCOMPARE(before(),
           QStringLiteral("<call:5>QX2AA <qso_date:8>20040316 <time_on:4>0900 <mode:3>SSB <eor>"));
  QCOMPARE(after(), QStringLiteral("<call:5>QX2AA <qso_date:8>20040316 \n"
                                   "   <time_on:4>0900 <mode:3>SSB \n"
                                   "   <operator:5>QX7OP \n"
                                   "   <eor>"));
  QTest::keyClick(table, Qt::Key_Up);
  QCOMPARE(caption(), QStringLiteral("Source, lines 3 to 6"));
  QCOMPARE(before(),
           QStringLiteral("<call:5>QX4AB <qso_date:8>20040315 <time_on:4>1830 <band:3>20M\n"
                          "<mode:3>PSK <rst_sent:3>599 <rst_rcvd:3>599 <notes:13>Jan, Riverton\n"
                          "<comment:32>14 070kHz QSL via QX5MG op QX9OP\n"
                          "<eor>"));
  QCOMPARE(after(),
           QStringLiteral("<call:5>QX4AB <qso_date:8>20040315 <time_on:4>1830 \n"
                          "   <band:3>20M <rst_sent:3>599 <rst_rcvd:3>599 <freq:6>14.070 \n"
                          "   <qsl_via:5>QX5MG <operator:5>QX9OP <comment:2>op \n"
                          "   <name:3>Jan <qth:8>Riverton <mode:5>PSK31 <eor>"));
  QCOMPARE(review->findChild<QLabel*>(QStringLiteral("writtenCaption"))->text(),
           QStringLiteral("Written to ") + Path("log_new.adi"));

  // An output gone since the run: what is read on from the open file still shows; going back
  // means opening it again, which fails, and is said in its box. The source still shows.
  files_->Rename(Bytes(Path("log_new.adi")), Bytes(Path("moved.adi")));
  QTest::keyClick(table, Qt::Key_End, Qt::ControlModifier);
  QVERIFY(after().startsWith(QStringLiteral("<call:5>QX2AA")));
  QTest::keyClick(table, Qt::Key_Home, Qt::ControlModifier);
  QCOMPARE(caption(), QStringLiteral("Source, lines 3 to 6"));
  QVERIFY(before().startsWith(QStringLiteral("<call:5>QX4AB")));
  QCOMPARE(after(), QStringLiteral("cannot open ") + Path("log_new.adi") +
                        QStringLiteral(": No such file or directory"));
  QVERIFY(dialogs_->messages.size() == 1u);
}

void TestMainWindow::reviewCopiesAndSavesTheRowsShown() {
  ReviewWindow* review = ReviewSample();
  QVERIFY(review != nullptr);
  auto* table = review->findChild<QTableView*>(QStringLiteral("changeTable"));
  auto* kinds = review->findChild<QComboBox*>(QStringLiteral("kindFilter"));
  kinds->setCurrentIndex(kinds->findText(QStringLiteral("Operator")));
  table->sortByColumn(ChangeTableModel::kLine, Qt::DescendingOrder);
  const QString source = Path("log.adi");
  const QString operatorRows =
      source + ",7,QX2AA,20040316,0900,added OPERATOR (default),QX7OP\r\n" + source +
      ",3,QX4AB,20040315,1830,added OPERATOR (from comment),QX9OP\r\n";

  // Copy by the button and by the keyboard: the rows selected, in the order shown.
  QApplication::clipboard()->clear();
  table->selectRow(1);
  Click(review, "copyButton");
  QCOMPARE(QApplication::clipboard()->text(), operatorRows.mid(operatorRows.indexOf("\r\n") + 2));
  table->setFocus();
  QTest::keyClick(table, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(table, Qt::Key_C, Qt::ControlModifier);
  QCOMPARE(QApplication::clipboard()->text(), operatorRows);

  dialogs_->saveAnswer = Path("changes.csv");
  Click(review, "saveButton");
  QCOMPARE(dialogs_->saves.size(), 1u);
  QCOMPARE(dialogs_->saves[0].caption, QStringLiteral("Save as CSV"));
  QCOMPARE(dialogs_->saves[0].fileName, Path("log_new_changes.csv"));
  QCOMPARE(ReadFile(Path("changes.csv")),
           "source,line,call,qso_date,time_on,change,value\r\n" + operatorRows.toUtf8());
  QCOMPARE(dialogs_->messages.size(), 1u);

  // Cancel writes nothing.
  dialogs_->saveAnswer.reset();
  Click(review, "saveButton");
  QCOMPARE(dialogs_->saves.size(), 2u);
  QCOMPARE(dialogs_->messages.size(), 1u);
}

void TestMainWindow::reviewNeverSavesOverTheLog() {
  ReviewWindow* review = ReviewSample();
  QVERIFY(review != nullptr);
  const QByteArray log = ReadFile(Path("log.adi"));
  const QByteArray converted = ReadFile(Path("log_new.adi"));
  for (const char* name : {"log.adi", "log_new.adi"}) {
    dialogs_->saveAnswer = Path(name);
    Click(review, "saveButton");
  }
  QCOMPARE(dialogs_->messages.size(), 3u);
  QCOMPARE(dialogs_->messages[1].caption, QStringLiteral("QSOMEND"));
  QCOMPARE(dialogs_->messages[1].icon, MessageIcon::Error);
  QCOMPARE(dialogs_->messages[1].text, QStringLiteral("cannot write ") + Path("log.adi") +
                                           QStringLiteral(": it is the same file as the source ") +
                                           Path("log.adi") + QStringLiteral("."));
  QCOMPARE(dialogs_->messages[2].text, QStringLiteral("cannot write ") + Path("log_new.adi") +
                                           QStringLiteral(": it is the same file as the source ") +
                                           Path("log_new.adi") + QStringLiteral("."));
  QCOMPARE(ReadFile(Path("log.adi")), log);
  QCOMPARE(ReadFile(Path("log_new.adi")), converted);
}

void TestMainWindow::reviewOpensOnlyWhenAskedAndANewRunClosesIt() {
  QPointer<ReviewWindow> review = ReviewSample();
  QVERIFY(review != nullptr);
  // OK alone opens none; the run's rows replace the last run's, whose review goes.
  dialogs_->takeAction = false;
  Click("goButton");
  QVERIFY(review.isNull());
  QCOMPARE(window_->findChild<ReviewWindow*>(), nullptr);
  // A refused run offers no review.
  Find<QCheckBox>("useOperatorFieldBox")->setChecked(true);
  files_->Rename(Bytes(Path("log.adi")), Bytes(Path("gone.adi")));
  dialogs_->takeAction = true;
  Click("goButton");
  QCOMPARE(dialogs_->messages.back().text, QStringLiteral("Source file not exists!"));
  QVERIFY(dialogs_->messages.back().action.isEmpty());
  QCOMPARE(window_->findChild<ReviewWindow*>(), nullptr);
}

void TestMainWindow::reviewClosesByEscapeAndCtrlW() {
  for (const QKeyCombination keys :
       {QKeyCombination(Qt::Key_Escape), QKeyCombination(Qt::ControlModifier, Qt::Key_W)}) {
    QPointer<ReviewWindow> review = ReviewSample();
    QVERIFY(review != nullptr);
    review->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(review));
    auto* filter = review->findChild<QLineEdit*>(QStringLiteral("textFilter"));
    filter->setFocus();
    QTest::keyClick(filter, keys.key(), keys.keyboardModifiers());
    QTRY_VERIFY(review.isNull());
  }
}

void TestMainWindow::goConvertsALogWithoutAHeader() {
  Find<QCheckBox>("useOperatorFieldBox")->setChecked(false);
  const QString source = Path("log.adi");
  WriteFile(source, "<call:5>QX4AB <mode:3>PSK <eor>\n");
  dialogs_->openAnswers.push_back(source);
  Click("browseButton");
  Click("goButton");
  QCOMPARE(dialogs_->messages.size(), 1u);
  QCOMPARE(dialogs_->messages[0].text, QStringLiteral("End of Conversion!"));
  const QStringList details = dialogs_->messages[0].details.split(QLatin1Char('\n'));
  QVERIFY(details.contains(QStringLiteral("Source header: no header")));
  QVERIFY(details.contains(QStringLiteral("Records written: 1")));
  QCOMPARE(
      ReadFile(Path("log_new.adi")),
      kConverterLine + QByteArray("\r\n<eoh>\r\n"
                                  "<call:5>QX4AB \r\n   <mode:5>PSK31 \r\n   <eor>\r\n   \r\n"));
}

void TestMainWindow::goNamesFieldsLeftAsTheyStood() {
  Find<QCheckBox>("useOperatorFieldBox")->setChecked(false);
  const QString source = Path("log.adi");
  WriteFile(source,
            "ADIF export\r\n<eoh>\r\n"
            "<call:5>QX4AB <comment:5:S>hello <mode:x>PSK\r\n"
            "<notes:-2> <band:> <eor>\r\n"
            "<call:5>QX5CD <comment:-5>7.025 tnx <mode:3>PSK <eor>\r\n"
            "<call:5>QX6EF <notes:5:s>Tom x <eor>\r\n");
  dialogs_->openAnswers.push_back(source);
  Click("browseButton");
  Click("goButton");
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

void TestMainWindow::goReportsAFailedRunAndStaysUsable() {
  Find<QCheckBox>("useOperatorFieldBox")->setChecked(false);
  // A name with a byte that would steer a terminal: it is shown escaped.
  const QString source = Path("log\x1b[2J.adi");
  WriteFile(source, "<eoh>\r\n<call:3>QX1 <eor>\r\n");
  dialogs_->openAnswers.push_back(source);
  Click("browseButton");
  // The source goes away between Go!'s check and the opening.
  onOpenRead_ = [&] { files_->Rename(Bytes(source), Bytes(source + QStringLiteral(".gone"))); };
  Click("goButton");
  QCOMPARE(dialogs_->messages.size(), 1u);
  QCOMPARE(dialogs_->messages[0].caption, QStringLiteral("QSOMEND"));
  QCOMPARE(dialogs_->messages[0].icon, MessageIcon::Error);
  QCOMPARE(dialogs_->messages[0].text, QStringLiteral("cannot open ") + Path("log\\x1b[2J.adi") +
                                           QStringLiteral(": No such file or directory."));
  QVERIFY(!Find<QProgressBar>("progressBar")->isVisibleTo(window_.get()));
  QCOMPARE(files_->FilePaths(), std::vector<std::string>{Bytes(source + QStringLiteral(".gone"))});

  // The window goes on: a second run with the source back succeeds.
  onOpenRead_ = nullptr;
  files_->Rename(Bytes(source + QStringLiteral(".gone")), Bytes(source));
  Click("goButton");
  QCOMPARE(dialogs_->messages.size(), 2u);
  QCOMPARE(dialogs_->messages[1].text, QStringLiteral("End of Conversion!"));
}

// Go! refuses an output that would destroy the source or that is a folder, as the command line
// does; nothing changes. On the disk, where a link can name the source.
void TestMainWindow::goRefusesAnOutputThatIsTheSourceOrAFolder() {
  const QTemporaryDir dir;
  QVERIFY(dir.isValid());
  window_.reset();
  dialogs_ = std::make_unique<FakeDialogs>();
  window_ = std::make_unique<MainWindow>(
      MainWindow::Environment{*dialogs_, Bytes(dir.filePath(QStringLiteral("qsomend.ini"))),
                              RealFileSystem(), [this] { ++programEnds_; }});
  Find<QCheckBox>("useOperatorFieldBox")->setChecked(false);
  const QString source = dir.filePath(QStringLiteral("log.adi"));
  const QString output = dir.filePath(QStringLiteral("log_new.adi"));
  const QByteArray log = "<eoh>\r\n<call:3>QX1 <eor>\r\n";
  WriteDiskFile(source, log);
  dialogs_->openAnswers.push_back(source);
  Click("browseButton");

  QVERIFY(QFile::link(QStringLiteral("log.adi"), output));
  Click("goButton");
  QVERIFY(QFile::remove(output));
  QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("log_new.adi")));
  Click("goButton");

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
  QCOMPARE(ReadDiskFile(source), log);
  QVERIFY(QFileInfo(output).isDir());
  window_.reset();
}

void TestMainWindow::goKeepsTheBandFromTheLastRun() {
  Find<QCheckBox>("useOperatorFieldBox")->setChecked(false);
  const QString first = Path("first.adi");
  const QString second = Path("second.adi");
  WriteFile(first, "<eoh>\r\n<call:3>QX1 <band:3>20M <eor>\r\n");
  // No band field: the kHz form needs the band of the last record that had one.
  WriteFile(second, "<eoh>\r\n<call:3>QX2 <comment:9>14 070kHz <eor>\r\n");
  dialogs_->openAnswers = {first, second};
  Click("browseButton");
  Click("goButton");
  Click("browseButton");
  Click("goButton");
  QCOMPARE(dialogs_->messages.size(), 2u);
  QVERIFY(dialogs_->messages[1].details.contains(QStringLiteral("Frequency fields added: 1\n")));
  QVERIFY(ReadFile(Path("second_new.adi")).contains("<freq:6>14.070 "));
}

void TestMainWindow::closeAndGoWaitWhileARunHoldsTheWindow() {
  Find<QCheckBox>("useOperatorFieldBox")->setChecked(false);
  const QString source = Path("log.adi");
  WriteFile(source, "<eoh>\r\n<call:3>QX1 <eor>\r\n");
  dialogs_->openAnswers.push_back(source);
  Click("browseButton");
  window_->show();
  int opens = 0;
  bool closed = true;
  onOpenRead_ = [&] {
    ++opens;
    if (opens == 1) {
      // A close from the window system, and Go! again, while the run goes on.
      closed = window_->close();
      window_->Convert();
    }
  };
  Click("goButton");
  QVERIFY(!closed);
  QVERIFY(window_->isVisible());
  QCOMPARE(saves_, 0);
  QCOMPARE(dialogs_->messages.size(), 1u);
  QCOMPARE(dialogs_->messages[0].text, QStringLiteral("End of Conversion!"));
  // Once the run is over, closing works as always.
  onOpenRead_ = nullptr;
  QVERIFY(window_->close());
  QCOMPARE(saves_, 1);
}

void TestMainWindow::errorReportAddsAFullStop_data() {
  QTest::addColumn<QByteArray>("text");
  QTest::addColumn<QByteArray>("shown");
  QTest::newRow("letter") << QByteArray("cannot open log.adi: Permission denied")
                          << QByteArray("cannot open log.adi: Permission denied.");
  QTest::newRow("digit") << QByteArray("line 5") << QByteArray("line 5.");
  QTest::newRow("quote") << QByteArray("'x' is not a valid integer value")
                         << QByteArray("'x' is not a valid integer value.");
  QTest::newRow("closing bracket")
      << QByteArray("List index out of bounds (3)") << QByteArray("List index out of bounds (3)");
  QTest::newRow("exclamation mark")
      << QByteArray("Source file not exists!") << QByteArray("Source file not exists!");
  QTest::newRow("full stop") << QByteArray("Done.") << QByteArray("Done.");
  QTest::newRow("slash sorts after the stop") << QByteArray("a/") << QByteArray("a/.");
  QTest::newRow("space") << QByteArray("a ") << QByteArray("a ");
  QTest::newRow("8-bit byte") << QByteArray("\xe4") << QByteArray("\xe4.");
  QTest::newRow("empty") << QByteArray() << QByteArray();
}

void TestMainWindow::errorReportAddsAFullStop() {
  QFETCH(QByteArray, text);
  QFETCH(QByteArray, shown);
  QCOMPARE(QByteArray::fromStdString(WithFullStop(text.toStdString())), shown);
}

void TestMainWindow::progressRepaintsAreThrottled() {
  QProgressBar bar;
  ProgressBarSink::Clock::time_point now{};
  int repaints = 0;
  {
    ProgressBarSink sink(&bar, [&now] { return now; });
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
    QVERIFY2(repaints >= 25 && repaints <= 31, qPrintable(QString::number(repaints)));
    QVERIFY(bar.value() > 950);
    // Positions that come faster than the interval are not painted.
    const int shown = bar.value();
    sink.SetPosition(1001);
    QCOMPARE(bar.value(), shown);
  }
  QVERIFY(bar.isHidden());
}

void TestMainWindow::progressScalesHugeLineCounts() {
  QProgressBar bar;
  ProgressBarSink::Clock::time_point now{};
  ProgressBarSink sink(&bar, [&now] { return now; });
  const std::int64_t lines = 5'000'000'000;
  sink.SetMaximum(lines);
  QVERIFY(bar.maximum() > 0);
  now += std::chrono::seconds(1);
  sink.SetPosition(lines);
  QCOMPARE(bar.value(), bar.maximum());
  now += std::chrono::seconds(1);
  sink.SetPosition(lines / 2);
  QVERIFY(std::abs(bar.value() - bar.maximum() / 2) <= 1);
}

QTEST_MAIN(TestMainWindow)
#include "main_window_test.moc"
