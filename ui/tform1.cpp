// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/tform1.h"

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
#include "ui/texts.h"

namespace qsomend {
namespace {

// Places and sizes are for 96 dpi; Qt scales them with the screen.
constexpr QRect kWindowPlace(279, 197, 371, 212);  // left, top; client width, height
constexpr int kProgressBarHeight = 16;
// A typeface much wider than the design's would need a window too large to be useful.
constexpr double kMaxFitFactor = 1.5;

// The parent passed in owns the control and deletes it with itself, so callers keep plain pointers
// and never delete them. The name becomes the Qt object name, by which a control can be looked up.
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

// Starts checked, but that is only a placeholder: no signal is connected yet, and ShowSettings
// later sets the state from settings_.
QCheckBox* MakeCheckBox(const char* name, QWidget* parent, const char* caption) {
  auto* box = Make<QCheckBox>(name, parent);
  box->setText(QString::fromUtf8(caption));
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
  // A check box's size hint covers the indicator as well as the text. A button is measured by its
  // text plus padding, so "Browse" with an advance of 40 needs 52. Labels and edits fall through
  // to 0 and never drive the scaling.
  if (const auto* box = qobject_cast<const QCheckBox*>(control)) return box->sizeHint().width();
  if (const auto* button = qobject_cast<const QPushButton*>(control)) {
    constexpr int kButtonPadding = 12;
    return button->fontMetrics().horizontalAdvance(button->text()) + kButtonPadding;
  }
  return 0;
}

// Rounds to the nearest pixel, halves away from zero: 25 at factor 1.5 is 37.5 and becomes 38.
int ScaledBy(int length, double factor) {
  return static_cast<int>(std::lround(length * factor));
}

// Never a move: the program the files come from would delete the user's log once the drop
// is accepted.
Qt::DropAction LeavingFilesInPlace(Qt::DropActions possible) {
  // Copy is preferred to link. A source that offers only a move gets IgnoreAction, which
  // AcceptFileDrag treats as a refusal.
  if (possible.testFlag(Qt::CopyAction)) return Qt::CopyAction;
  if (possible.testFlag(Qt::LinkAction)) return Qt::LinkAction;
  return Qt::IgnoreAction;
}

bool OnlyLocalFiles(const QMimeData* data) {
  if (data == nullptr || !data->hasUrls()) return false;
  const QList<QUrl> urls = data->urls();
  // The empty test is needed because all_of is true for an empty list. Folders pass here too,
  // since their URLs are local; FormDragDrop sorts them out.
  return !urls.isEmpty() &&
         std::all_of(urls.begin(), urls.end(), [](const QUrl& url) { return url.isLocalFile(); });
}

}  // namespace

TForm1::TForm1(Environment environment, QWidget* parent)
    : QWidget(parent), env_(std::move(environment)) {
  // Button3Click calls endProgram without testing it, so an empty one is filled here, before any
  // control can be clicked. BuildControls must then run before FormCreate, which writes to the
  // controls.
  if (!env_.endProgram) env_.endProgram = [] { QCoreApplication::exit(0); };
  BuildControls();
  FormCreate();
}

void TForm1::BuildControls() {
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(QString::fromLatin1(kWindowCaption));
  // The font has to be set before PlaceControls, because the caption widths measured there decide
  // the scale of the whole window.
  QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  font.setPointSize(8);
  setFont(font);
  move(kWindowPlace.topLeft());

  Label4 = MakeLabel("Label4", this, "Source file");
  Edit1 = MakeReadOnlyEdit("Edit1", this);
  Button1 = MakeButton("Button1", this, "Browse");
  Button4 = MakeButton("Button4", this, "Go!");
  Button2 = MakeButton("Button2", this, "Info");
  Button3 = MakeButton("Button3", this, "Exit");

  Panel1 = Make<QFrame>("Panel1", this);
  Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
  CheckBox1 = MakeCheckBox("CheckBox1", Panel1, "Use Operator Field");
  CheckBox2 = MakeCheckBox("CheckBox2", Panel1, "Use Default Operator");
  Label1 = MakeLabel("Label1", Panel1, "Operators");
  ListBox1 = Make<QListWidget>("ListBox1", Panel1);
  ListBox1->setSelectionMode(QAbstractItemView::SingleSelection);
  ListBox1->setUniformItemSizes(true);
  Edit2 = MakeReadOnlyEdit("Edit2", Panel1);
  // Without a context menu, a right press reaches the edit as an ordinary mouse press, so
  // eventFilter answers it with the hint like any other button.
  Edit2->setContextMenuPolicy(Qt::NoContextMenu);
  Edit2->installEventFilter(this);
  Label2 = MakeLabel("Label2", Panel1, "Default");
  Label3 = MakeLabel("Label3", Panel1, "Operator");
  Button7 = MakeButton("Button7", Panel1, "Add");
  Button5 = MakeButton("Button5", Panel1, "Delete");
  Button6 = MakeButton("Button6", Panel1, "Use as default");

  setAcceptDrops(true);

  ProgressBar1 = Make<QProgressBar>("ProgressBar1", this);
  ProgressBar1->setRange(0, 100);
  ProgressBar1->setTextVisible(false);

  // Needs every control made, captions and font included: it measures the captions and also places
  // ProgressBar1.
  PlaceControls();

  OpenDialog1.filters = {QStringLiteral("ADIF files (*.ADI)"), QStringLiteral("All files (*)")};

  // Tab order: Browse, Go!, Info, Exit, the source box, then the panel's controls.
  QWidget* const tabOrder[] = {Button1,   Button4,  Button2, Button3, Edit1,   CheckBox1,
                               CheckBox2, ListBox1, Edit2,   Button7, Button5, Button6};
  // setTabOrder links one pair at a time, so the pairs must run front to back, each starting where
  // the last one ended.
  for (std::size_t i = 1; i < std::size(tabOrder); ++i) {
    setTabOrder(tabOrder[i - 1], tabOrder[i]);
  }
  Button1->setFocus();

  connect(Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
  connect(Button2, &QPushButton::clicked, this, &TForm1::Button2Click);
  connect(Button3, &QPushButton::clicked, this, &TForm1::Button3Click);
  connect(Button4, &QPushButton::clicked, this, &TForm1::Button4Click);
  connect(Button5, &QPushButton::clicked, this, &TForm1::Button5Click);
  connect(Button6, &QPushButton::clicked, this, &TForm1::Button6Click);
  connect(Button7, &QPushButton::clicked, this, &TForm1::Button7Click);
  // toggled, not clicked: a switch set by the settings load couples like a user's click.
  connect(CheckBox1, &QCheckBox::toggled, this, &TForm1::CheckBox1Click);
  connect(CheckBox2, &QCheckBox::toggled, this,
          [this](bool on) { settings_.UseDefaultOperator = on; });
}

void TForm1::FormCreate() {
  ProgressBar1->hide();
  Edit1->clear();
  sourcePath_.clear();
  settings_ = Settings{};
  // Shows the defaults first, so the window is already consistent if the load below fails and
  // opens an error box.
  ShowSettings();
  try {
    LoadSettings(settings_, SettingsPath(), env_.files);
  } catch (const Error& e) {
    // A save would replace the file with the little that was read: it is moved aside first.
    setAsideSettings_ = true;
    const std::string path = SettingsPath();
    // Keeps the part after the last slash. With no slash, npos + 1 wraps to 0 and the whole path
    // is the name.
    const std::string name = path.substr(path.find_last_of('/') + 1);
    // Nothing is renamed yet; the flag makes SaveSettingsNow do it just before the next save. The
    // text ends without a full stop because ReportError adds one.
    ReportError(e.Message() + ". The file will be renamed to " + name + kSetAsideSuffix +
                " before the settings are saved");
  }
  // Also after a failed load: it keeps what it had read.
  ShowSettings();
}

void TForm1::ShowSettings() {
  CheckBox1->setChecked(settings_.UseOperatorField);
  CheckBox2->setChecked(settings_.UseDefaultOperator);
  // Set here as well as in CheckBox1Click, because toggled is not emitted when the box already has
  // the wanted state.
  CheckBox2->setVisible(settings_.UseOperatorField);
  // Emptied first, as this runs twice at start. The rows are then filled in the order of
  // Operators, so a row number is also the index of that call in settings_; Delete, Use as default
  // and Add all rely on this.
  ListBox1->clear();
  for (const std::string& call : settings_.Operators.Entries()) ListBox1->addItem(ToQString(call));
  Edit2->setText(ToQString(settings_.DefaultOperator));
}

std::string TForm1::SettingsPath() const {
  return env_.settingsPath.empty() ? DefaultSettingsPath() : env_.settingsPath;
}

// Reads the selection rather than the current row, which can remain set when nothing is
// highlighted. Returns -1 for no selection; single selection mode allows one row at most.
int TForm1::SelectedPosition() const {
  const QModelIndexList rows = ListBox1->selectionModel()->selectedRows();
  return rows.isEmpty() ? -1 : rows.front().row();
}

// Runs an action and turns its exceptions into error boxes; true means it ran to its end.
// bad_alloc is caught ahead of std::exception, its base class, to get its own text. An exception
// of another type passes through.
bool TForm1::Guard(const std::function<void()>& action) {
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

void TForm1::ReportError(const std::string& text) {
  // Control bytes are escaped before the full stop is decided, so the rule looks at the last
  // character the user will really see.
  Show(MessageIcon::Error, kApplicationTitle, ToQString(WithFullStop(EscapeControlBytes(text))));
}

bool TForm1::SaveSettingsNow() {
  return Guard([this] {
    // The unreadable file is moved aside before the new one is written. The flag is cleared only
    // after that succeeds: if the move throws, the save is skipped, the old file is not
    // overwritten, and the next attempt tries the move again.
    if (setAsideSettings_) {
      (void)SetAsideSettings(SettingsPath(), env_.files);
      setAsideSettings_ = false;
    }
    SaveSettings(settings_, SettingsPath(), env_.files);
  });
}

void TForm1::Show(MessageIcon icon, const char* caption, const QString& text,
                  const QString& details) {
  env_.dialogs.ShowMessage(this, {QString::fromUtf8(caption), icon, text, details});
}

void TForm1::FormCloseQuery(bool& canClose) {
  // A close that the window system delivers while Go! runs waits for the run to end.
  if (running_) {
    canClose = false;
    return;
  }
  // A failed save keeps the window open, after its error has been shown, so the settings in memory
  // are not lost.
  canClose = SaveSettingsNow();
}

void TForm1::closeEvent(QCloseEvent* event) {
  bool canClose = true;
  FormCloseQuery(canClose);
  if (canClose) {
    event->accept();
  } else {
    event->ignore();
  }
}

void TForm1::PlaceControls() {
  // Designed places (left, top, width, height at 96 dpi); labels size themselves.
  const std::pair<QWidget*, QRect> places[] = {
      {Label4, {16, 0, 0, 0}},       {Edit1, {16, 16, 337, 21}},     {Button1, {248, 48, 105, 25}},
      {Button4, {248, 80, 105, 49}}, {Button2, {248, 136, 105, 25}}, {Button3, {248, 168, 105, 25}},
      {Panel1, {16, 48, 220, 145}},  {CheckBox1, {8, 8, 113, 17}},   {CheckBox2, {8, 24, 121, 17}},
      {Label1, {8, 42, 0, 0}},       {ListBox1, {8, 56, 121, 49}},   {Edit2, {8, 112, 121, 21}},
      {Label2, {136, 112, 0, 0}},    {Label3, {136, 123, 0, 0}},     {Button7, {136, 16, 75, 25}},
      {Button5, {136, 48, 75, 25}},  {Button6, {136, 80, 75, 25}},
  };
  // The design was made for a narrow 8-point face; with a wider one the whole window grows
  // in proportion until every caption fits, so nothing moves relative to anything else.
  double factor = 1.0;
  for (const auto& [control, place] : places) {
    const int needed = CaptionWidth(control);
    // The largest ratio wins: a caption needing 90 in a button 75 wide gives 1.2, and then
    // everything grows by 1.2. Controls with a caption to measure have a non-zero width in the
    // table, so the division is sound.
    if (needed > 0) factor = std::max(factor, static_cast<double>(needed) / place.width());
  }
  // A ratio of 1.6 is cut to 1.5, in which case the widest caption may not fit whole. The factor
  // is kept because PlaceProgressBar needs it on later resizes.
  fitFactor_ = std::min(factor, kMaxFitFactor);

  for (const auto& [control, place] : places) {
    const QPoint at(ScaledBy(place.left(), fitFactor_), ScaledBy(place.top(), fitFactor_));
    // Width 0 marks a label: only its corner is scaled, and its size follows from its text.
    if (place.width() == 0) {
      control->move(at);
      control->adjustSize();
    } else {
      control->setGeometry(
          {at, QSize(ScaledBy(place.width(), fitFactor_), ScaledBy(place.height(), fitFactor_))});
    }
  }
  resize(ScaledBy(kWindowPlace.width(), fitFactor_), ScaledBy(kWindowPlace.height(), fitFactor_));
  // Called directly because resizing a window that is not yet shown delivers its resize event only
  // when it is shown.
  PlaceProgressBar();
}

void TForm1::PlaceProgressBar() {
  const int barHeight = ScaledBy(kProgressBarHeight, fitFactor_);
  // Anchored to the bottom edge at full width. Unscaled, the bar's top is 212 - 16 = 196, just
  // below the buttons and panel, which end at 193.
  ProgressBar1->setGeometry(0, height() - barHeight, width(), barHeight);
}

void TForm1::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  PlaceProgressBar();
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Edit2 &&
      (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)) {
    Edit2MouseDown();
    // Returning true swallows the press, so the edit never starts a text selection from it.
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

bool TForm1::AcceptFileDrag(QDropEvent* event) const {
  const Qt::DropAction action = LeavingFilesInPlace(event->possibleActions());
  if (running_ || action == Qt::IgnoreAction || !OnlyLocalFiles(event->mimeData())) {
    event->ignore();
    return false;
  }
  // The chosen action is set and then accepted with accept(); acceptProposedAction() would bring
  // back the source's proposal, which may be a move.
  event->setDropAction(action);
  event->accept();
  return true;
}

void TForm1::dragEnterEvent(QDragEnterEvent* event) {
  (void)AcceptFileDrag(event);
}

void TForm1::dragMoveEvent(QDragMoveEvent* event) {
  (void)AcceptFileDrag(event);
}

void TForm1::dropEvent(QDropEvent* event) {
  // The URLs are copied into the queued call because the mime data belongs to the drag and may be
  // gone when the call runs.
  if (!AcceptFileDrag(event)) return;
  // Handled once the drop is over: a message box opened here would hold the program the
  // files come from until it is closed.
  QMetaObject::invokeMethod(
      this, [this, urls = event->mimeData()->urls()] { FormDragDrop(urls); }, Qt::QueuedConnection);
}

void TForm1::FormDragDrop(const QList<QUrl>& urls) {
  // Tested again, since a run may have started between the drop and this queued call.
  if (running_) return;
  if (urls.size() != 1) {
    Show(MessageIcon::Error, "Error", QString::fromLatin1(kDropSeveralFilesMessage));
    return;
  }
  const std::string path = QFile::encodeName(urls.front().toLocalFile()).toStdString();
  if (env_.files.IdentifySource(path).kind == FileIdentity::Kind::kFolder) {
    Show(MessageIcon::Error, "Error", QString::fromLatin1(kDropFolderMessage));
    return;
  }
  // Reached only after the checks, so a refused drop leaves the earlier source in place.
  sourcePath_ = path;
  Edit1->setText(ToQString(sourcePath_));
  activateWindow();
  Button4->setFocus();
}

void TForm1::Button1Click() {
  OpenDialog1.filterIndex = 0;
  OpenDialog1.fileName = ToQString(sourcePath_);
  // A cancelled dialog returns nothing and the earlier path stays; the edit is then rewritten with
  // the same text.
  if (const auto picked = env_.dialogs.OpenFile(this, OpenDialog1)) {
    sourcePath_ = QFile::encodeName(*picked).toStdString();
  }
  Edit1->setText(ToQString(sourcePath_));
  Button4->setFocus();
}

void TForm1::Button2Click() {
  Show(MessageIcon::Information, "Information", InfoText());
}

void TForm1::Button3Click() {
  if (SaveSettingsNow()) env_.endProgram();
}

void TForm1::Button4Click() {
  if (running_) return;
  // Blocks a second run, drops and closing until the closing or error box is dismissed, since
  // those boxes open inside Guard. Guard reports the failures it catches instead of passing them
  // on, so the reset at the end is still reached.
  running_ = true;
  Guard([this] {
    RunResult result;
    {
      // The inner block ends the sink's life before any message box opens, also when the
      // conversion throws.
      ProgressBarSink progress(ProgressBar1);
      result = RunConversion(conversion_, RunRequest{sourcePath_, {}},
                             ToOperatorSettings(settings_), progress, env_.files);
    }
    // A refusal comes back as a result, not as an exception, and is shown without the full stop
    // rule of ReportError.
    if (!result.refusal.empty()) {
      Show(MessageIcon::Error, "Error", ToQString(EscapeControlBytes(result.refusal)));
      return;
    }
    Show(MessageIcon::Information, "Komunikat", QString::fromLatin1(kEndOfConversionMessage),
         ConversionDetails(result));
  });
  running_ = false;
}

void TForm1::Button5Click() {
  const int position = SelectedPosition();
  if (position < 0) {
    Show(MessageIcon::Error, "Error", QString::fromLatin1(kHighlightToDeleteMessage));
    return;
  }
  DeleteOperator(settings_, static_cast<std::size_t>(position));
  // takeItem hands over ownership of the item, so it must be deleted here. Removing the same
  // position from settings_ and the list keeps rows and indexes in step.
  delete ListBox1->takeItem(position);
  // Removing a row can leave a neighbour selected; clearing it means another Delete needs a fresh
  // highlight.
  ListBox1->clearSelection();
  Edit2->setText(ToQString(settings_.DefaultOperator));
}

void TForm1::Button6Click() {
  const int position = SelectedPosition();
  if (position < 0) {
    Show(MessageIcon::Error, "Error", QString::fromLatin1(kHighlightToSetDefaultMessage));
    return;
  }
  UseAsDefault(settings_, static_cast<std::size_t>(position));
  Edit2->setText(ToQString(settings_.DefaultOperator));
}

void TForm1::Button7Click() {
  const QString answer = env_.dialogs.InputBox(
      this, {QStringLiteral("Add Operator"), QStringLiteral("Enter Call"), QString(), 255});
  const std::string call = ToBytes(answer);
  // No position means nothing was added, and the list stays as it is. Otherwise the row goes in at
  // the position given, with the text read back from settings_, so the list shows the call as
  // stored rather than as typed.
  if (const auto position = AddOperator(settings_, call)) {
    ListBox1->insertItem(static_cast<int>(*position), ToQString(settings_.Operators.At(*position)));
  }
}

void TForm1::Edit2MouseDown() {
  Show(MessageIcon::Exclamation, "Information", QString::fromLatin1(kDefaultOperatorHint));
}

void TForm1::CheckBox1Click() {
  settings_.UseOperatorField = CheckBox1->isChecked();
  // Hiding the box leaves UseDefaultOperator unchanged, so its state is back when the operator
  // field is switched on again.
  CheckBox2->setVisible(settings_.UseOperatorField);
}

}  // namespace qsomend
