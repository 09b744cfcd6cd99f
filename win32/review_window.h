// SPDX-License-Identifier: GPL-3.0-or-later
// The review of a run on Win32: the face of ReviewBehaviour. A virtual list view over the
// behaviour's rows shown (it asks for the cells it paints, never holds them, so a million rows
// open at once), the filters, Copy and Save as CSV, and the current record before and after.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/file_system.h"
#include "win32/system.h"
#include "window/dialogs.h"
#include "window/face.h"
#include "window/review_behaviour.h"

namespace qsomend {

class ReviewWindow final : public ReviewFace {
 public:
  // A window of its own beside owner; closed is called once the user has closed it.
  ReviewWindow(Dialogs& dialogs, FileSystem& files, ReviewRun run, HWND owner,
               std::function<void()> closed);
  ~ReviewWindow() override;
  ReviewWindow(const ReviewWindow&) = delete;
  ReviewWindow& operator=(const ReviewWindow&) = delete;

  // Null once the window is closed.
  [[nodiscard]] HWND Handle() const { return window_; }
  [[nodiscard]] ReviewBehaviour& Behaviour() { return behaviour_; }
  // Shows the window in front, its table focused.
  void Raise();
  // Keyboard navigation in the review (Tab, Escape, Ctrl+W); false for the message loop.
  [[nodiscard]] bool PreTranslate(MSG& msg);

  // ReviewFace
  void ShowRows() override;
  void ShowCount(const std::string& text) override;
  void ShowRecord(const RecordPanes& panes) override;
  [[nodiscard]] std::vector<RowRange> SelectedRows() const override;
  void CopyToClipboard(const std::string& text) override;
  void ShowBusy(bool busy) override;

 private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);

  void CreateControls();
  // Fonts and column widths for the window's dpi, then the places.
  void ApplyDpi();
  void PlaceControls();
  void OnCommand(int id, int code);
  LRESULT OnNotify(const NMHDR& header);
  void OnCell(NMLVDISPINFOW& cell);
  void OnHeaderClick(int column);
  void OnKey(WORD key);
  void ShowSortMark();
  void ApplyFilter();
  [[nodiscard]] HWND Control(int id) const;

  ReviewBehaviour behaviour_;
  std::function<void()> closed_;
  HWND window_ = nullptr;
  HFONT font_ = nullptr;
  HFONT fixedFont_ = nullptr;
  int dpi_ = 96;
  bool quiet_ = false;  // the face is setting the table: no event goes to the behaviour
  bool busy_ = false;
};

}  // namespace qsomend
