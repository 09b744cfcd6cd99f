// SPDX-License-Identifier: GPL-3.0-or-later
// The program's one window: source file, operator panel, Go!, Info and Exit.
//
// The operator settings live in a Settings model; the controls show it and every handler
// edits the model first and then the controls, so the two never disagree. Each handler
// runs to its end on the window's thread; a failure ends it and goes to the error report.
#pragma once

#include <QList>
#include <QUrl>
#include <QWidget>
#include <functional>
#include <string>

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

class TForm1 : public QWidget {
  Q_OBJECT

 public:
  struct Environment {
    Dialogs& dialogs;
    std::string settingsPath;  // empty: DefaultSettingsPath(), looked up at every load and save
    FileSystem& files = RealFileSystem();
    std::function<void()> endProgram;  // empty: leave the application's event loop
  };

  explicit TForm1(Environment environment, QWidget* parent = nullptr);

  void FormCreate();
  void FormCloseQuery(bool& canClose);
  void Button1Click();  // Browse
  void Button2Click();  // Info
  void Button3Click();  // Exit
  void Button4Click();  // Go!
  void Button5Click();  // Delete
  void Button6Click();  // Use as default
  void Button7Click();  // Add
  void Edit2MouseDown();
  void CheckBox1Click();
  // Files dropped onto the window: one becomes the source, as Browse would pick it.
  void FormDragDrop(const QList<QUrl>& urls);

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
  void Show(MessageIcon icon, const char* caption, const QString& text,
            const QString& details = {});

  Environment env_;

  QLineEdit* Edit1 = nullptr;
  QPushButton* Button1 = nullptr;
  QPushButton* Button2 = nullptr;
  QPushButton* Button3 = nullptr;
  OpenFileRequest OpenDialog1;
  QPushButton* Button4 = nullptr;
  QProgressBar* ProgressBar1 = nullptr;
  QFrame* Panel1 = nullptr;
  QListWidget* ListBox1 = nullptr;
  QLineEdit* Edit2 = nullptr;
  QPushButton* Button5 = nullptr;
  QPushButton* Button6 = nullptr;
  QPushButton* Button7 = nullptr;
  QLabel* Label1 = nullptr;
  QLabel* Label2 = nullptr;
  QLabel* Label3 = nullptr;
  QLabel* Label4 = nullptr;
  QCheckBox* CheckBox1 = nullptr;
  QCheckBox* CheckBox2 = nullptr;

  Settings settings_;
  bool setAsideSettings_ = false;  // the file could not be loaded: moved aside before a save
  std::string sourcePath_;
  // Lives as long as the window: BandText carries over from one run to the next.
  Conversion conversion_;
  bool running_ = false;
  double fitFactor_ = 1.0;  // how much the designed places grew to fit the captions
};

}  // namespace qsomend
