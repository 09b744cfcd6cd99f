// SPDX-License-Identifier: GPL-3.0-or-later
// What the window's behaviour (MainBehaviour, ReviewBehaviour) asks of a face: the Qt window on
// Linux, the Win32 window on Windows. A face builds its controls, hands each event to the
// behaviour and does what these calls ask; it decides nothing itself.
//
// The contract every face keeps:
//   - Calls come on the window's thread, inside a call the face made into the behaviour (or
//     from the face's own construction): the face never needs a lock.
//   - A call that sets what a control shows (a text, the list, a tick) never comes back into
//     the behaviour as an event: the face sets the control without reporting it.
//   - Texts are UTF-8, line breaks "\n"; a face converts to its own strings and line ends.
//   - Nothing here throws.
//   - While ShowProgress repaints during a run, the face may call MayClose() and Exit() back:
//     they only note the request, which the behaviour carries out once the run ends.
//
// The events a main window's face hands over: Browse, Info, Exit, Go!, Add, Delete and Use as
// default to the handler of that name; any mouse button pressed in the default operator box to
// ShowDefaultOperatorHint(); a switch ticked (by mouse or keyboard) to SetUseOperatorField() or
// SetUseDefaultOperator(); the window system's question whether the window may close to
// MayClose(), closing only on true; files dropped (none while Running()) or named when the
// program started to TakeFiles(). The focus starts on Browse.
//
// A review's face: the kind choice or the filter text changed to Filter(); a click on a column's
// header to Sort() (the face shows the sort mark; a second click on the same header sorts the
// other way, as SortColumn() and SortDescending() tell); the current row changed to
// ShowRecordOf(); Copy and Ctrl+C to Copy(); "Save as CSV..." to SaveAsCsv(). Escape and the
// desktop's key for closing a window close the review.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/change_rows.h"
#include "engine/file_system.h"

namespace qsomend {

// A run's changes as a review opens on them.
struct ReviewRun {
  std::shared_ptr<const ChangeRows> rows;
  std::string sourcePath;
  std::string outputPath;
  FileIdentity output;  // the output as the run left it
};

class MainFace {
 public:
  virtual ~MainFace() = default;

  // The source file box (read-only).
  virtual void ShowSource(const std::string& path) = 0;
  // The operator list, entries in this order; afterwards no entry is selected.
  virtual void ShowOperators(const std::vector<std::string>& calls) = 0;
  // The selected entry of the operator list, nullopt when none is.
  [[nodiscard]] virtual std::optional<std::size_t> SelectedOperator() const = 0;
  // The default operator box (read-only); empty: none.
  virtual void ShowDefaultOperator(const std::string& call) = 0;
  // Ticks both switches as given; the Use Default Operator switch shows only when
  // defaultSwitchShown (hidden, it keeps its tick).
  virtual void ShowSwitches(bool useOperatorField, bool useDefaultOperator,
                            bool defaultSwitchShown) = 0;
  // The progress bar: shown or hidden, its range 0 to maximum and its position (both at most
  // INT_MAX). A shown window is repainted before the call returns, while the run holds the
  // thread: what the window system asks is handled (paint; a close from the window's frame,
  // Alt+F4 or the task bar, which the face hands to MayClose as always), and so is a click on
  // Exit (to Exit()); the user's other input to the program's windows (clicks, keys, drops) is
  // dropped.
  virtual void ShowProgress(bool visible, int maximum, int position) = 0;
  // Keyboard focus to Go!, the window brought to the front.
  virtual void FocusGo() = 0;
  // Closes the window as its close button does: the face asks MayClose again.
  virtual void Close() = 0;
  // Ends the program without closing the window first (Exit).
  virtual void EndProgram() = 0;
  // Shows the review of run in a window of its own, beside the main window. One review at a
  // time: when one is open (of the same run, since a run closes it first), it is raised.
  virtual void OpenReview(const ReviewRun& run) = 0;
  // Closes the review, if one is open.
  virtual void CloseReview() = 0;
};

// The rows a review's selection covers: shown positions first to last, both included.
struct RowRange {
  std::size_t first = 0;
  std::size_t last = 0;
};

// The two panes under a review's table: the record as it stood in the source and as it was
// written.
struct RecordPanes {
  std::string sourceCaption;
  std::string sourceText;
  std::string writtenCaption;
  std::string writtenText;
};

class ReviewFace {
 public:
  virtual ~ReviewFace() = default;

  // The rows shown changed (a filter, a sort): the table reads ShownCount() and Cell() again,
  // and no row is selected or current.
  virtual void ShowRows() = 0;
  // The count beside the filters.
  virtual void ShowCount(const std::string& text) = 0;
  virtual void ShowRecord(const RecordPanes& panes) = 0;
  // The selected rows, as ranges of shown positions in any order.
  [[nodiscard]] virtual std::vector<RowRange> SelectedRows() const = 0;
  virtual void CopyToClipboard(const std::string& text) = 0;
  // A busy cursor over the face's windows while busy; it shows at once.
  virtual void ShowBusy(bool busy) = 0;
};

}  // namespace qsomend
