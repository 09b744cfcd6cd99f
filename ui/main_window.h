// SPDX-License-Identifier: GPL-3.0-or-later
// The program's main window: source file, operator panel, Go! (and a review of what it changed),
// Info and Exit.
//
// The operator settings live in a Settings model; the controls show it and every handler
// edits the model first and then the controls, so the two never disagree. Each handler
// runs to its end on the window's thread; a failure ends it and goes to the error report.
#pragma once

#include <QList>
#include <QPointer>
#include <QUrl>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>

#include "engine/change_rows.h"
#include "engine/conversion.h"
#include "engine/file_system.h"
#include "settings/settings.h"
#include "ui/dialogs.h"

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;

namespace qsomend {

class MainWindow : public QWidget {
  Q_OBJECT

 public:
  struct Environment {
    Dialogs& dialogs;
    std::string settingsPath;  // empty: DefaultSettingsPath(), looked up at every load and save
    FileSystem& files = RealFileSystem();
    std::function<void()> endProgram;  // empty: leave the application's event loop
  };

  explicit MainWindow(Environment environment, QWidget* parent = nullptr);

  void ResetAndLoadSettings();
  void SaveBeforeClose(bool& canClose);
  void Browse();
  void ShowInfo();
  void SaveAndExit();  // Exit
  void Convert();      // Go!
  void DeleteOperator();
  void UseAsDefault();
  void AddOperator();
  void ShowDefaultOperatorHint();
  void ApplyUseOperatorField();
  // The last successful run's changes, in a window of their own.
  void ReviewChanges();
  // Files dropped onto the window: one becomes the source, as Browse would pick it.
  void TakeDroppedFiles(const QList<QUrl>& urls);

  [[nodiscard]] const Settings& CurrentSettings() const { return settings_; }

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
  void ShowSettings();
  [[nodiscard]] std::string SettingsPath() const;
  [[nodiscard]] int SelectedPosition() const;
  // Accepts a drag of local files with an action that leaves them where they are.
  bool AcceptFileDrag(QDropEvent* event) const;
  // Runs action; an error goes to the error report. False when it failed.
  bool Guard(const std::function<void()>& action);
  void ReportError(const std::string& text);
  // Saves through the error report; false when it failed.
  bool SaveSettingsNow();
  // True when the message's action button closed it.
  bool Show(MessageIcon icon, const char* caption, const QString& text, const QString& details = {},
            const QString& action = {});

  Environment env_;

  QLineEdit* sourceEdit_ = nullptr;
  QPushButton* browseButton_ = nullptr;
  QPushButton* infoButton_ = nullptr;
  QPushButton* exitButton_ = nullptr;
  OpenFileRequest openFileRequest_;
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

  Settings settings_;
  bool setAsideSettings_ = false;  // the file could not be loaded: moved aside before a save
  std::string sourcePath_;
  // Lives as long as the window: BandText carries over from one run to the next.
  Conversion conversion_;
  bool running_ = false;
  // The last successful run's change rows; a new run replaces them and closes their review,
  // whose output it replaces.
  std::shared_ptr<const ChangeRows> changes_;
  std::string changedSource_;
  std::string changedOutput_;
  QPointer<QWidget> review_;
  double fitFactor_ = 1.0;  // how much the designed places grew to fit the captions
};

}  // namespace qsomend
