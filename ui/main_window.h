// SPDX-License-Identifier: GPL-3.0-or-later
// The main window on Qt: the face of MainBehaviour. It builds the controls in their designed
// places, hands every event to the behaviour and shows what the behaviour asks; the rules live
// there.
#pragma once

#include <QList>
#include <QPointer>
#include <QUrl>
#include <QWidget>
#include <functional>
#include <string>

#include "engine/file_system.h"
#include "window/dialogs.h"
#include "window/face.h"
#include "window/main_behaviour.h"

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;

namespace qsomend {

class ReviewWindow;

class MainWindow final : public QWidget, public MainFace {
  Q_OBJECT

 public:
  struct Environment {
    Dialogs& dialogs;
    std::string settingsPath;  // empty: DefaultSettingsPath(), looked up at every load and save
    FileSystem& files = RealFileSystem();
    std::function<void()> endProgram;  // empty: leave the application's event loop
  };

  // Builds the controls and loads the settings; an error report of the load shows before the
  // window does.
  explicit MainWindow(Environment environment, QWidget* parent = nullptr);
  ~MainWindow() override;

  [[nodiscard]] MainBehaviour& Behaviour() { return behaviour_; }
  // Files dropped onto the window or named when the program started.
  void TakeDroppedFiles(const QList<QUrl>& urls);

  // MainFace
  void ShowSource(const std::string& path) override;
  void ShowOperators(const std::vector<std::string>& calls) override;
  [[nodiscard]] std::optional<std::size_t> SelectedOperator() const override;
  void ShowDefaultOperator(const std::string& call) override;
  void ShowSwitches(bool useOperatorField, bool useDefaultOperator,
                    bool defaultSwitchShown) override;
  void ShowProgress(bool visible, int maximum, int position) override;
  void FocusGo() override;
  void Close() override;
  void EndProgram() override;
  void OpenReview(const ReviewRun& run) override;
  void CloseReview() override;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void BuildControls();
  void PlaceControls();
  void PlaceProgressBar();
  // Accepts a drag of local files with an action that leaves them where they are.
  bool AcceptFileDrag(QDropEvent* event);

  Environment env_;

  QLineEdit* sourceEdit_ = nullptr;
  QPushButton* browseButton_ = nullptr;
  QPushButton* infoButton_ = nullptr;
  QPushButton* exitButton_ = nullptr;
  QPushButton* goButton_ = nullptr;
  QProgressBar* progressBar_ = nullptr;
  QFrame* operatorPanel_ = nullptr;
  QListWidget* operatorList_ = nullptr;
  QLineEdit* defaultOperatorEdit_ = nullptr;
  QPushButton* deleteButton_ = nullptr;
  QPushButton* useAsDefaultButton_ = nullptr;
  QPushButton* addButton_ = nullptr;
  QLabel* operatorListLabel_ = nullptr;
  QLabel* defaultLabel_ = nullptr;
  QLabel* operatorLabel_ = nullptr;
  QLabel* sourceLabel_ = nullptr;
  QCheckBox* useOperatorFieldBox_ = nullptr;
  QCheckBox* useDefaultOperatorBox_ = nullptr;
  QPointer<ReviewWindow> review_;
  double fitFactor_ = 1.0;  // how much the designed places grew to fit the captions

  MainBehaviour behaviour_;
};

}  // namespace qsomend
