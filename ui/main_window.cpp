// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/main_window.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDropEvent>
#include <QFile>
#include <QFontDatabase>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <algorithm>
#include <cmath>
#include <new>

#include "engine/error.h"
#include "engine/escape.h"
#include "engine/run.h"
#include "settings/settings_file.h"
#include "ui/progress_bar_sink.h"
#include "ui/review_window.h"
#include "ui/texts.h"

namespace qsomend {
namespace {

// Places and sizes are for 96 dpi; Qt scales them with the screen.
constexpr QRect kWindowPlace(279, 197, 371, 212);  // left, top; client width, height
constexpr int kProgressBarHeight = 16;
// A typeface much wider than the design's would need a window too large to be useful.
constexpr double kMaxFitFactor = 1.5;

// The parent owns the new control and deletes it with itself, so the window keeps plain pointers
// and frees none of them.
template <typename T>
T* Make(const char* name, QWidget* parent) {
  auto* control = new T(parent);
  control->setObjectName(QString::fromLatin1(name));
  return control;
}

QLabel* MakeLabel(const char* name, QWidget* parent, const char* caption) {
  auto* label = Make<QLabel>(name, parent);
  label->setText(QString::fromUtf8(caption));
  return label;
}

QPushButton* MakeButton(const char* name, QWidget* parent, const char* caption) {
  auto* button = Make<QPushButton>(name, parent);
  button->setText(QString::fromUtf8(caption));
  button->setAutoDefault(false);
  return button;
}

QCheckBox* MakeCheckBox(const char* name, QWidget* parent, const char* caption) {
  auto* box = Make<QCheckBox>(name, parent);
  box->setText(QString::fromUtf8(caption));
  // Set before BuildControls connects the toggled signals, so this starting state never reaches
  // settings_. ShowSettings later sets the box from the settings.
  box->setChecked(true);
  return box;
}

QLineEdit* MakeReadOnlyEdit(const char* name, QWidget* parent) {
  auto* edit = Make<QLineEdit>(name, parent);
  edit->setReadOnly(true);
  return edit;
}

// Width a control needs to show its caption whole, 0 when it has none to show.
int CaptionWidth(const QWidget* control) {
  // A check box's size hint already counts its indicator and spacing. A button's text is measured
  // by itself, with a fixed padding added for the frame.
  if (const auto* box = qobject_cast<const QCheckBox*>(control)) return box->sizeHint().width();
  if (const auto* button = qobject_cast<const QPushButton*>(control)) {
    constexpr int kButtonPadding = 12;
    return button->fontMetrics().horizontalAdvance(button->text()) + kButtonPadding;
  }
  // Labels, edits and the list end here, so they have no say in how far the window grows.
  return 0;
}

// Rounds to the nearest pixel, halves away from zero: 21 at factor 1.5 is 31.5 and becomes 32.
int ScaledBy(int length, double factor) {
  return static_cast<int>(std::lround(length * factor));
}

// Never a move: the program the files come from would delete the user's log once the drop
// is accepted.
Qt::DropAction LeavingFilesInPlace(Qt::DropActions possible) {
  // Copy is preferred to link. A source that offers nothing but a move gets IgnoreAction, which
  // AcceptFileDrag takes as a refusal.
  if (possible.testFlag(Qt::CopyAction)) return Qt::CopyAction;
  if (possible.testFlag(Qt::LinkAction)) return Qt::LinkAction;
  return Qt::IgnoreAction;
}

bool OnlyLocalFiles(const QMimeData* data) {
  if (data == nullptr || !data->hasUrls()) return false;
  const QList<QUrl> urls = data->urls();
  // The empty check is needed because all_of is true for an empty list. One URL that is not a
  // local file refuses the whole drag.
  return !urls.isEmpty() &&
         std::all_of(urls.begin(), urls.end(), [](const QUrl& url) { return url.isLocalFile(); });
}

}  // namespace

MainWindow::MainWindow(Environment environment, QWidget* parent)
    : QWidget(parent), env_(std::move(environment)) {
  // Filled in here so that SaveAndExit can call endProgram without testing it.
  if (!env_.endProgram) env_.endProgram = [] { QCoreApplication::exit(0); };
  BuildControls();
  // The controls must exist first: loading fills them, and a failed load opens a message box over
  // this window.
  ResetAndLoadSettings();
}

void MainWindow::BuildControls() {
  setObjectName(QStringLiteral("mainWindow"));
  setWindowTitle(QString::fromLatin1(kWindowCaption));
  QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  font.setPointSize(8);
  setFont(font);
  move(kWindowPlace.topLeft());

  sourceLabel_ = MakeLabel("sourceLabel", this, "Source file");
  sourceEdit_ = MakeReadOnlyEdit("sourceEdit", this);
  browseButton_ = MakeButton("browseButton", this, "Browse");
  goButton_ = MakeButton("goButton", this, "Go!");
  infoButton_ = MakeButton("infoButton", this, "Info");
  exitButton_ = MakeButton("exitButton", this, "Exit");

  operatorPanel_ = Make<QFrame>("operatorPanel", this);
  operatorPanel_->setFrameStyle(QFrame::Panel | QFrame::Raised);
  useOperatorFieldBox_ = MakeCheckBox("useOperatorFieldBox", operatorPanel_, "Use Operator Field");
  useDefaultOperatorBox_ =
      MakeCheckBox("useDefaultOperatorBox", operatorPanel_, "Use Default Operator");
  operatorListLabel_ = MakeLabel("operatorListLabel", operatorPanel_, "Operators");
  operatorList_ = Make<QListWidget>("operatorList", operatorPanel_);
  operatorList_->setSelectionMode(QAbstractItemView::SingleSelection);
  operatorList_->setUniformItemSizes(true);
  defaultOperatorEdit_ = MakeReadOnlyEdit("defaultOperatorEdit", operatorPanel_);
  defaultOperatorEdit_->setContextMenuPolicy(Qt::NoContextMenu);
  // The window sees the box's events before the box does, and eventFilter turns a mouse press
  // there into the hint.
  defaultOperatorEdit_->installEventFilter(this);
  defaultLabel_ = MakeLabel("defaultLabel", operatorPanel_, "Default");
  operatorLabel_ = MakeLabel("operatorLabel", operatorPanel_, "Operator");
  addButton_ = MakeButton("addButton", operatorPanel_, "Add");
  deleteButton_ = MakeButton("deleteButton", operatorPanel_, "Delete");
  useAsDefaultButton_ = MakeButton("useAsDefaultButton", operatorPanel_, "Use as default");

  setAcceptDrops(true);

  progressBar_ = Make<QProgressBar>("progressBar", this);
  progressBar_->setRange(0, 100);
  progressBar_->setTextVisible(false);

  // Comes after every control has been made and given its caption, because it measures the
  // captions and also places the progress bar.
  PlaceControls();

  openFileRequest_.filters = {QStringLiteral("ADIF files (*.ADI)"),
                              QStringLiteral("All files (*)")};

  // Tab order: Browse, Go!, Info, Exit, the source box, then the panel's controls.
  QWidget* const tabOrder[] = {browseButton_,
                               goButton_,
                               infoButton_,
                               exitButton_,
                               sourceEdit_,
                               useOperatorFieldBox_,
                               useDefaultOperatorBox_,
                               operatorList_,
                               defaultOperatorEdit_,
                               addButton_,
                               deleteButton_,
                               useAsDefaultButton_};
  // Each call links one neighbouring pair, so the loop starts at the second entry and the pairs
  // join into one chain.
  for (std::size_t i = 1; i < std::size(tabOrder); ++i) {
    setTabOrder(tabOrder[i - 1], tabOrder[i]);
  }
  browseButton_->setFocus();

  connect(browseButton_, &QPushButton::clicked, this, &MainWindow::Browse);
  connect(infoButton_, &QPushButton::clicked, this, &MainWindow::ShowInfo);
  connect(exitButton_, &QPushButton::clicked, this, &MainWindow::SaveAndExit);
  connect(goButton_, &QPushButton::clicked, this, &MainWindow::Convert);
  connect(deleteButton_, &QPushButton::clicked, this, &MainWindow::DeleteOperator);
  connect(useAsDefaultButton_, &QPushButton::clicked, this, &MainWindow::UseAsDefault);
  connect(addButton_, &QPushButton::clicked, this, &MainWindow::AddOperator);
  // toggled, not clicked: a switch set by the settings load couples like a user's click.
  connect(useOperatorFieldBox_, &QCheckBox::toggled, this, &MainWindow::ApplyUseOperatorField);
  // Only settings_ changes here. The file is written by SaveSettingsNow, on Exit or when the
  // window closes.
  connect(useDefaultOperatorBox_, &QCheckBox::toggled, this,
          [this](bool on) { settings_.UseDefaultOperator = on; });
}

void MainWindow::ResetAndLoadSettings() {
  progressBar_->hide();
  sourceEdit_->clear();
  sourcePath_.clear();
  settings_ = Settings{};
  // Shows the defaults before the load, so that the window behind an error box is already filled
  // in.
  ShowSettings();
  try {
    LoadSettings(settings_, SettingsPath(), env_.files);
  } catch (const Error& e) {
    // A save would replace the file with the little that was read: it is moved aside first.
    setAsideSettings_ = true;
    const std::string path = SettingsPath();
    // Without a slash find_last_of gives npos, and npos + 1 wraps to 0, so the whole path is taken
    // as the name. "/a/b.ini" gives "b.ini".
    const std::string name = path.substr(path.find_last_of('/') + 1);
    ReportError(e.Message() + ". The file will be renamed to " + name + kSetAsideSuffix +
                " before the settings are saved");
  }
  // Also after a failed load: it keeps what it had read.
  ShowSettings();
}

// Copies settings_ into the controls. A setChecked that changes a box fires toggled, whose handler
// writes the same value back, so settings_ stays as it was. The visibility is set here as well,
// because toggled does not fire when the box already has the right state.
void MainWindow::ShowSettings() {
  useOperatorFieldBox_->setChecked(settings_.UseOperatorField);
  useDefaultOperatorBox_->setChecked(settings_.UseDefaultOperator);
  useDefaultOperatorBox_->setVisible(settings_.UseOperatorField);
  // Cleared first because loading calls this twice. Row n of the list must stay entry n of
  // settings_.Operators: DeleteOperator and UseAsDefault pass the row number on as the entry's
  // position.
  operatorList_->clear();
  for (const std::string& call : settings_.Operators.Entries())
    operatorList_->addItem(ToQString(call));
  defaultOperatorEdit_->setText(ToQString(settings_.DefaultOperator));
}

std::string MainWindow::SettingsPath() const {
  return env_.settingsPath.empty() ? DefaultSettingsPath() : env_.settingsPath;
}

int MainWindow::SelectedPosition() const {
  // Asks for the selected row, not the current one: a list can have a current row with nothing
  // selected. Single selection means there is at most one, and -1 stands for none.
  const QModelIndexList rows = operatorList_->selectionModel()->selectedRows();
  return rows.isEmpty() ? -1 : rows.front().row();
}

// Runs an action and turns its exceptions into an error box, so that they do not travel up through
// Qt's event handling. The result is false when something was reported. bad_alloc is itself a
// std::exception, so its handler has to come before the general one.
bool MainWindow::Guard(const std::function<void()>& action) {
  try {
    action();
    return true;
  } catch (const Error& e) {
    ReportError(e.Message());
  } catch (const std::bad_alloc&) {
    ReportError("Out of memory");
  } catch (const std::exception& e) {
    ReportError(e.what());
  }
  return false;
}

void MainWindow::ReportError(const std::string& text) {
  Show(MessageIcon::Error, kApplicationTitle, ToQString(WithFullStop(EscapeControlBytes(text))));
}

bool MainWindow::SaveSettingsNow() {
  return Guard([this] {
    // The flag is cleared only once the old file has been moved. If the move throws, nothing is
    // saved and the next attempt tries the move again. If only the save fails, the next attempt
    // does not move the file a second time.
    if (setAsideSettings_) {
      (void)SetAsideSettings(SettingsPath(), env_.files);
      setAsideSettings_ = false;
    }
    SaveSettings(settings_, SettingsPath(), env_.files);
  });
}

// The result is true only when the action button closed the box, so callers that pass no action
// can ignore it.
bool MainWindow::Show(MessageIcon icon, const char* caption, const QString& text,
                      const QString& details, const QString& action) {
  return env_.dialogs.ShowMessage(this, {QString::fromUtf8(caption), icon, text, details, action});
}

void MainWindow::SaveBeforeClose(bool& canClose) {
  // A close that the window system delivers while Go! runs waits for the run to end.
  if (running_) {
    canClose = false;
    return;
  }
  // A failed save has already shown its error, and the window then stays open with the settings
  // still in memory.
  canClose = SaveSettingsNow();
}

void MainWindow::closeEvent(QCloseEvent* event) {
  bool canClose = true;
  SaveBeforeClose(canClose);
  if (canClose) {
    event->accept();
  } else {
    event->ignore();
  }
}

void MainWindow::PlaceControls() {
  // Designed places (left, top, width, height at 96 dpi); labels size themselves.
  const std::pair<QWidget*, QRect> places[] = {
      {sourceLabel_, {16, 0, 0, 0}},
      {sourceEdit_, {16, 16, 337, 21}},
      {browseButton_, {248, 48, 105, 25}},
      {goButton_, {248, 80, 105, 49}},
      {infoButton_, {248, 136, 105, 25}},
      {exitButton_, {248, 168, 105, 25}},
      {operatorPanel_, {16, 48, 220, 145}},
      {useOperatorFieldBox_, {8, 8, 113, 17}},
      {useDefaultOperatorBox_, {8, 24, 121, 17}},
      {operatorListLabel_, {8, 42, 0, 0}},
      {operatorList_, {8, 56, 121, 49}},
      {defaultOperatorEdit_, {8, 112, 121, 21}},
      {defaultLabel_, {136, 112, 0, 0}},
      {operatorLabel_, {136, 123, 0, 0}},
      {addButton_, {136, 16, 75, 25}},
      {deleteButton_, {136, 48, 75, 25}},
      {useAsDefaultButton_, {136, 80, 75, 25}},
  };
  // The design was made for a narrow 8-point face; with a wider one the whole window grows
  // in proportion until every caption fits, so nothing moves relative to anything else.
  double factor = 1.0;
  for (const auto& [control, place] : places) {
    // The first pass finds the control whose caption needs the most growth. A button 75 wide that
    // needs 90 gives 90 / 75 = 1.2. Entries of width 0 are labels, for which CaptionWidth returns
    // 0, so the division never meets a zero width.
    const int needed = CaptionWidth(control);
    if (needed > 0) factor = std::max(factor, static_cast<double>(needed) / place.width());
  }
  // At 1.2 the client area of 371 by 212 becomes 445 by 254. At the limit of 1.5 it is 557 by 318,
  // and wider captions may then be cut.
  fitFactor_ = std::min(factor, kMaxFitFactor);

  for (const auto& [control, place] : places) {
    const QPoint at(ScaledBy(place.left(), fitFactor_), ScaledBy(place.top(), fitFactor_));
    // Width 0 in the table marks a label: only its position is scaled, and its size follows its
    // text.
    if (place.width() == 0) {
      control->move(at);
      control->adjustSize();
    } else {
      control->setGeometry(
          {at, QSize(ScaledBy(place.width(), fitFactor_), ScaledBy(place.height(), fitFactor_))});
    }
  }
  const QSize designed(ScaledBy(kWindowPlace.width(), fitFactor_),
                       ScaledBy(kWindowPlace.height(), fitFactor_));
  resize(designed);
  // Controls keep their places: a smaller window would cut Go!, Info and Exit off.
  setMinimumSize(designed);
  // The bar is not in the table because it follows the window's present size, not a designed
  // place.
  PlaceProgressBar();
}

void MainWindow::PlaceProgressBar() {
  const int barHeight = ScaledBy(kProgressBarHeight, fitFactor_);
  // Spans the bottom edge. At factor 1 and the designed height it starts at 212 - 16 = 196, just
  // below Exit and the panel, which both end at 193.
  progressBar_->setGeometry(0, height() - barHeight, width(), barHeight);
}

void MainWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  PlaceProgressBar();
}

// Returning true keeps the press from the edit box. A double click arrives as an event type of its
// own, so it is tested too. Everything else goes on to the base class.
bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == defaultOperatorEdit_ &&
      (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)) {
    ShowDefaultOperatorHint();
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

// Enter, move and drop all ask here, so the three give the same answer for the same drag. Nothing
// is accepted while a conversion runs.
bool MainWindow::AcceptFileDrag(QDropEvent* event) const {
  const Qt::DropAction action = LeavingFilesInPlace(event->possibleActions());
  if (running_ || action == Qt::IgnoreAction || !OnlyLocalFiles(event->mimeData())) {
    event->ignore();
    return false;
  }
  // The action is set explicitly and followed by accept(), since acceptProposedAction() would
  // restore the source's own proposal, which may be a move.
  event->setDropAction(action);
  event->accept();
  return true;
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
  (void)AcceptFileDrag(event);
}

void MainWindow::dragMoveEvent(QDragMoveEvent* event) {
  (void)AcceptFileDrag(event);
}

// The queued call holds its own copy of the URLs, because the event and its data do not outlast
// the drop. Naming this window as the context cancels the call if the window is destroyed first.
void MainWindow::dropEvent(QDropEvent* event) {
  if (!AcceptFileDrag(event)) return;
  // Handled once the drop is over: a message box opened here would hold the program the
  // files come from until it is closed.
  QMetaObject::invokeMethod(
      this, [this, urls = event->mimeData()->urls()] { TakeDroppedFiles(urls); },
      Qt::QueuedConnection);
}

void MainWindow::TakeDroppedFiles(const QList<QUrl>& urls) {
  // Tested again because a conversion may have started between the drop and this queued call.
  if (running_) return;
  if (urls.size() != 1) {
    Show(MessageIcon::Error, "Error", QString::fromLatin1(kDropSeveralFilesMessage));
    return;
  }
  // sourcePath_ holds the name in the file system's encoding, as the engine receives it. ToQString
  // is used only to show it.
  const std::string path = QFile::encodeName(urls.front().toLocalFile()).toStdString();
  if (env_.files.IdentifySource(path).kind == FileIdentity::Kind::kFolder) {
    Show(MessageIcon::Error, "Error", QString::fromLatin1(kDropFolderMessage));
    return;
  }
  // Reached only after both refusals, so a rejected drop leaves the earlier source in place.
  sourcePath_ = path;
  sourceEdit_->setText(ToQString(sourcePath_));
  activateWindow();
  goButton_->setFocus();
}

void MainWindow::Browse() {
  openFileRequest_.filterIndex = 0;
  openFileRequest_.fileName = ToQString(sourcePath_);
  // Cancel gives nullopt and keeps the earlier source. The focus moves to Go! either way.
  if (const auto picked = env_.dialogs.OpenFile(this, openFileRequest_)) {
    sourcePath_ = QFile::encodeName(*picked).toStdString();
  }
  sourceEdit_->setText(ToQString(sourcePath_));
  goButton_->setFocus();
}

void MainWindow::ShowInfo() {
  Show(MessageIcon::Information, "Information", InfoText());
}

void MainWindow::SaveAndExit() {
  // If the save fails the program goes on running, so the user can try again.
  if (SaveSettingsNow()) env_.endProgram();
}

void MainWindow::Convert() {
  if (running_) return;
  // Stays set until the closing message has been answered, not just until the conversion ends.
  // Meanwhile another Go!, a drop or a close of the window has no effect.
  running_ = true;
  // An open review shows the rows of the run before, so it goes before they are released. Deleting
  // a null pointer does nothing.
  delete review_;
  // A run that is refused or fails leaves this empty, and ReviewChanges then does nothing.
  changes_.reset();
  Guard([this] {
    auto changes = std::make_shared<ChangeRows>();
    RunRequest request{sourcePath_, {}};
    // The request gets a plain pointer. The local shared pointer keeps the rows alive throughout
    // the run, and they become changes_ only once it has succeeded.
    request.changes = changes.get();
    RunResult result;
    {
      // The inner block ends the sink's life before any message box opens.
      ProgressBarSink progress(progressBar_);
      result =
          RunConversion(conversion_, request, ToOperatorSettings(settings_), progress, env_.files);
    }
    if (!result.refusal.empty()) {
      Show(MessageIcon::Error, "Error", ToQString(EscapeControlBytes(result.refusal)));
      return;
    }
    changes_ = std::move(changes);
    // The paths are copied because Browse or a drop may change sourcePath_ later, while the review
    // still belongs to this run.
    changedSource_ = sourcePath_;
    changedOutput_ = result.outputPath;
    if (Show(MessageIcon::Information, "Komunikat", QString::fromLatin1(kEndOfConversionMessage),
             ConversionDetails(result), QString::fromLatin1(kReviewChangesButton))) {
      ReviewChanges();
    }
  });
  // Reached after a failure too, because Guard reports the exception instead of passing it on.
  running_ = false;
}

void MainWindow::ReviewChanges() {
  if (changes_ == nullptr) return;
  // A review that is already open is brought to the front instead of a second one being made.
  if (review_ == nullptr) {
    review_ = new ReviewWindow(env_.dialogs, env_.files, {changes_, changedSource_, changedOutput_},
                               this);
    // Closing the review deletes it, where Qt would otherwise only hide it.
    review_->setAttribute(Qt::WA_DeleteOnClose);
  }
  review_->show();
  review_->raise();
  review_->activateWindow();
}

void MainWindow::DeleteOperator() {
  const int position = SelectedPosition();
  if (position < 0) {
    Show(MessageIcon::Error, "Error", QString::fromLatin1(kHighlightToDeleteMessage));
    return;
  }
  // The qualified name is needed: inside the class, DeleteOperator alone means this method and
  // hides the function that changes the settings.
  qsomend::DeleteOperator(settings_, static_cast<std::size_t>(position));
  // takeItem hands the item over to the caller, so it is deleted here.
  delete operatorList_->takeItem(position);
  // Removing a row can leave a neighbour selected. Clearing that means another press of Delete
  // asks for a choice instead of removing an operator the user did not pick.
  operatorList_->clearSelection();
  defaultOperatorEdit_->setText(ToQString(settings_.DefaultOperator));
}

void MainWindow::UseAsDefault() {
  const int position = SelectedPosition();
  if (position < 0) {
    Show(MessageIcon::Error, "Error", QString::fromLatin1(kHighlightToSetDefaultMessage));
    return;
  }
  qsomend::UseAsDefault(settings_, static_cast<std::size_t>(position));
  defaultOperatorEdit_->setText(ToQString(settings_.DefaultOperator));
}

void MainWindow::AddOperator() {
  // InputBox returns the initial text on Cancel, and that is empty here, so a cancelled box goes
  // on as an empty call.
  const QString answer = env_.dialogs.InputBox(
      this, {QStringLiteral("Add Operator"), QStringLiteral("Enter Call"), QString(), 255});
  const std::string call = ToBytes(answer);
  if (const auto position = qsomend::AddOperator(settings_, call)) {
    // The row goes in at the position the settings report, which keeps list and settings in step.
    // It shows the entry as stored, not as typed. Without a position the list stays unchanged.
    operatorList_->insertItem(static_cast<int>(*position),
                              ToQString(settings_.Operators.At(*position)));
  }
}

void MainWindow::ShowDefaultOperatorHint() {
  Show(MessageIcon::Exclamation, "Information", QString::fromLatin1(kDefaultOperatorHint));
}

void MainWindow::ApplyUseOperatorField() {
  settings_.UseOperatorField = useOperatorFieldBox_->isChecked();
  // Only hides the box: settings_.UseDefaultOperator keeps its value and shows again when the
  // field is switched back on.
  useDefaultOperatorBox_->setVisible(settings_.UseOperatorField);
}

}  // namespace qsomend
