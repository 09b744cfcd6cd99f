// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/main_window.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDropEvent>
#include <QFontDatabase>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <algorithm>
#include <cmath>

#include "ui/qt_text.h"
#include "ui/review_window.h"
#include "window/texts.h"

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

// While a run holds the thread and lets the window repaint, the user's clicks, keys and drops
// are dropped, but for a click on spared (Exit): what the window system asks (paint, a close)
// is handled. Qt holds the close button's request back with the input when told to exclude
// input, and the closing box then drops it, so the input is filtered here instead: at the
// controls, after the window has passed it on to them.
class DroppedInput final : public QObject {
 public:
  explicit DroppedInput(const QWidget* spared) : spared_(spared) {
    QCoreApplication::instance()->installEventFilter(this);
  }
  ~DroppedInput() override { QCoreApplication::instance()->removeEventFilter(this); }
  DroppedInput(const DroppedInput&) = delete;
  DroppedInput& operator=(const DroppedInput&) = delete;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == spared_ || watched->isWindowType()) return false;
    switch (event->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::Wheel:
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
      case QEvent::ShortcutOverride:
      case QEvent::Shortcut:
      case QEvent::ContextMenu:
      case QEvent::DragEnter:
      case QEvent::DragMove:
      case QEvent::Drop:
      case QEvent::TouchBegin:
      case QEvent::TouchUpdate:
      case QEvent::TouchEnd:
      case QEvent::TabletPress:
      case QEvent::TabletRelease:
      case QEvent::InputMethod:
        return true;
      default:
        return false;
    }
  }

 private:
  const QWidget* spared_;
};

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
    : QWidget(parent),
      env_(std::move(environment)),
      behaviour_(*this, {env_.dialogs, env_.settingsPath, env_.files}) {
  if (!env_.endProgram) env_.endProgram = [] { QCoreApplication::exit(0); };
  BuildControls();
  behaviour_.Start();
}

MainWindow::~MainWindow() = default;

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
  progressBar_->hide();

  PlaceControls();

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
  for (std::size_t i = 1; i < std::size(tabOrder); ++i) {
    setTabOrder(tabOrder[i - 1], tabOrder[i]);
  }
  browseButton_->setFocus();

  MainBehaviour* const behaviour = &behaviour_;
  connect(browseButton_, &QPushButton::clicked, this, [behaviour] { behaviour->Browse(); });
  connect(infoButton_, &QPushButton::clicked, this, [behaviour] { behaviour->ShowInfo(); });
  connect(exitButton_, &QPushButton::clicked, this, [behaviour] { behaviour->Exit(); });
  connect(goButton_, &QPushButton::clicked, this, [behaviour] { behaviour->Convert(); });
  connect(deleteButton_, &QPushButton::clicked, this, [behaviour] { behaviour->DeleteOperator(); });
  connect(useAsDefaultButton_, &QPushButton::clicked, this,
          [behaviour] { behaviour->UseAsDefault(); });
  connect(addButton_, &QPushButton::clicked, this, [behaviour] { behaviour->AddOperator(); });
  // toggled, not clicked: a tick set from the keyboard or by a test counts as the user's.
  connect(useOperatorFieldBox_, &QCheckBox::toggled, this,
          [behaviour](bool on) { behaviour->SetUseOperatorField(on); });
  connect(useDefaultOperatorBox_, &QCheckBox::toggled, this,
          [behaviour](bool on) { behaviour->SetUseDefaultOperator(on); });
}

void MainWindow::ShowSource(const std::string& path) {
  sourceEdit_->setText(ToQString(path));
}

void MainWindow::ShowOperators(const std::vector<std::string>& calls) {
  operatorList_->clear();
  for (const std::string& call : calls) operatorList_->addItem(ToQString(call));
}

std::optional<std::size_t> MainWindow::SelectedOperator() const {
  const QModelIndexList rows = operatorList_->selectionModel()->selectedRows();
  if (rows.isEmpty()) return std::nullopt;
  return static_cast<std::size_t>(rows.front().row());
}

void MainWindow::ShowDefaultOperator(const std::string& call) {
  defaultOperatorEdit_->setText(ToQString(call));
}

void MainWindow::ShowSwitches(bool useOperatorField, bool useDefaultOperator,
                              bool defaultSwitchShown) {
  const QSignalBlocker quietField(useOperatorFieldBox_);
  const QSignalBlocker quietDefault(useDefaultOperatorBox_);
  useOperatorFieldBox_->setChecked(useOperatorField);
  useDefaultOperatorBox_->setChecked(useDefaultOperator);
  useDefaultOperatorBox_->setVisible(defaultSwitchShown);
}

void MainWindow::ShowProgress(bool visible, int maximum, int position) {
  progressBar_->setRange(0, maximum);
  progressBar_->setValue(position);
  progressBar_->setVisible(visible);
  // Painted now, while the run holds the thread.
  if (!isVisible()) return;
  const DroppedInput dropped(exitButton_);
  QCoreApplication::processEvents();
}

void MainWindow::FocusGo() {
  activateWindow();
  goButton_->setFocus();
}

void MainWindow::Close() {
  close();
}

void MainWindow::EndProgram() {
  env_.endProgram();
}

void MainWindow::OpenReview(const ReviewRun& run) {
  if (review_ == nullptr) {
    review_ = new ReviewWindow(env_.dialogs, env_.files, run, this);
    review_->setAttribute(Qt::WA_DeleteOnClose);
  }
  review_->show();
  review_->raise();
  review_->activateWindow();
}

void MainWindow::CloseReview() {
  delete review_;
}

void MainWindow::closeEvent(QCloseEvent* event) {
  if (behaviour_.MayClose()) {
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

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == defaultOperatorEdit_ &&
      (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)) {
    behaviour_.ShowDefaultOperatorHint();
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

bool MainWindow::AcceptFileDrag(QDropEvent* event) {
  const Qt::DropAction action = LeavingFilesInPlace(event->possibleActions());
  if (behaviour_.Running() || action == Qt::IgnoreAction || !OnlyLocalFiles(event->mimeData())) {
    event->ignore();
    return false;
  }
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
  std::vector<std::string> paths;
  for (const QUrl& url : urls) paths.push_back(ToPath(url.toLocalFile()));
  behaviour_.TakeFiles(paths);
}

}  // namespace qsomend
