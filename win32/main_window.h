// SPDX-License-Identifier: GPL-3.0-or-later
// The main window on Win32: the face of MainBehaviour. It creates the controls from one table
// of places, hands every event to the behaviour and shows what the behaviour asks; the rules
// live there.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/file_system.h"
#include "win32/system.h"
#include "window/dialogs.h"
#include "window/face.h"
#include "window/main_behaviour.h"

namespace qsomend {

class ReviewWindow;

class MainWindow final : public MainFace {
 public:
  struct Environment {
    Dialogs& dialogs;
    std::string settingsPath;  // empty: DefaultSettingsPath()
    FileSystem& files = RealFileSystem();
  };

  // Creates the window and its controls and loads the settings; an error report of the load
  // shows before the window does.
  explicit MainWindow(Environment environment);
  ~MainWindow() override;
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  // Shows the window; files named when the program started are then taken as a drop is.
  void Show(int showCommand, std::vector<std::string> startFiles);
  // Handles msg when it is keyboard navigation in this window or the review (Tab, Space,
  // Escape); false for the message loop to dispatch it.
  [[nodiscard]] bool PreTranslate(MSG& msg);

  [[nodiscard]] MainBehaviour& Behaviour() { return behaviour_; }
  [[nodiscard]] HWND Handle() const { return window_; }
  [[nodiscard]] HWND Review() const;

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

 private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  static LRESULT CALLBACK DefaultOperatorBoxProcedure(HWND box, UINT message, WPARAM wParam,
                                                      LPARAM lParam, UINT_PTR id, DWORD_PTR self);
  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);

  void CreateControls();
  void PlaceControls();
  void PlaceProgressBar();
  void OnCommand(int id, int code);
  void OnClose();
  void OnDpiChanged(int dpi, const RECT& suggested);
  void OnDropFiles(HDROP drop);
  void OnActivate(bool active);
  void OnPaint();
  void OnMinMaxInfo(MINMAXINFO& info) const;
  // Lets the window repaint while a run holds the thread: what the window system asks is
  // handled, and a click on Exit; other input is dropped.
  void RepaintDuringRun();
  [[nodiscard]] bool DroppedDuringRun(const MSG& msg) const;
  [[nodiscard]] HWND Control(int id) const;
  [[nodiscard]] RECT PlaceOf(int left, int top, int width, int height) const;

  Environment env_;
  HWND window_ = nullptr;
  HFONT font_ = nullptr;
  int dpi_ = 96;
  double fitFactor_ = 1.0;  // how much the designed places grew to fit the captions
  HWND lastFocus_ = nullptr;
  std::vector<std::string> startFiles_;
  std::unique_ptr<ReviewWindow> review_;
  MainBehaviour behaviour_;
};

}  // namespace qsomend
