// SPDX-License-Identifier: GPL-3.0-or-later
// The window's seams faked for its tests: dialogs that hand out queued answers and record every
// dialog asked for, and faces that record what the behaviour had them show. The Qt window's
// tests use the same dialogs.
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "window/dialogs.h"
#include "window/face.h"
#include "window/main_behaviour.h"

namespace qsomend::testing {

class FakeDialogs final : public Dialogs {
 public:
  bool ShowMessage(const Message& message) override {
    messages.push_back(message);
    if (onMessage) onMessage(message);
    return !message.action.empty() && takeAction;
  }
  std::string InputBox(const InputRequest& request) override {
    inputs.push_back(request);
    if (inputAnswers.empty()) return request.initialText;
    std::string answer = std::move(inputAnswers.front());
    inputAnswers.pop_front();
    return answer;
  }
  std::optional<std::string> OpenFile(const OpenFileRequest& request) override {
    opens.push_back(request);
    if (openAnswers.empty()) return std::nullopt;
    // Tested and moved out in place: GCC 12 at -O2 takes a copy of the optional for
    // uninitialised (a false -Wmaybe-uninitialized).
    std::optional<std::string> answer;
    if (openAnswers.front()) answer.emplace(std::move(*openAnswers.front()));
    openAnswers.pop_front();
    return answer;
  }
  std::optional<std::string> SaveFile(const SaveFileRequest& request) override {
    saves.push_back(request);
    return saveAnswer;
  }

  std::vector<Message> messages;
  std::function<void(const Message&)> onMessage;  // while the box is up
  bool takeAction = false;                        // the answer to a message with an action button
  std::vector<SaveFileRequest> saves;
  std::optional<std::string> saveAnswer;
  std::vector<InputRequest> inputs;
  std::deque<std::string> inputAnswers;
  std::vector<OpenFileRequest> opens;
  std::deque<std::optional<std::string>> openAnswers;
};

// The main window's face as a record of what it shows. Close() asks the behaviour again, as a
// window system does.
class FakeMainFace final : public MainFace {
 public:
  struct Progress {
    bool visible;
    int maximum;
    int position;
  };

  void ShowSource(const std::string& path) override { source = path; }
  void ShowOperators(const std::vector<std::string>& calls) override {
    operators = calls;
    selected.reset();
  }
  [[nodiscard]] std::optional<std::size_t> SelectedOperator() const override { return selected; }
  void ShowDefaultOperator(const std::string& call) override { defaultOperator = call; }
  void ShowSwitches(bool field, bool useDefault, bool shown) override {
    useOperatorField = field;
    useDefaultOperator = useDefault;
    defaultSwitchShown = shown;
  }
  void ShowProgress(bool visible, int maximum, int position) override {
    progress.push_back({visible, maximum, position});
  }
  void FocusGo() override { ++focusGo; }
  void Close() override {
    if (behaviour != nullptr && behaviour->MayClose()) closed = true;
  }
  void EndProgram() override { ++programEnds; }
  void OpenReview(const ReviewRun& run) override { review = run; }
  void CloseReview() override { review.reset(); }

  [[nodiscard]] bool ProgressShown() const { return !progress.empty() && progress.back().visible; }

  MainBehaviour* behaviour = nullptr;
  std::string source = "<never shown>";
  std::vector<std::string> operators;
  std::optional<std::size_t> selected;
  std::string defaultOperator = "<never shown>";
  bool useOperatorField = false;
  bool useDefaultOperator = false;
  bool defaultSwitchShown = false;
  std::vector<Progress> progress;
  int focusGo = 0;
  bool closed = false;
  int programEnds = 0;
  std::optional<ReviewRun> review;  // the one open
};

class FakeReviewFace final : public ReviewFace {
 public:
  void ShowRows() override {
    ++rowChanges;
    busyWhenShown = busyNow;
  }
  void ShowCount(const std::string& text) override { count = text; }
  void ShowRecord(const RecordPanes& shown) override { panes = shown; }
  [[nodiscard]] std::vector<RowRange> SelectedRows() const override { return selection; }
  void CopyToClipboard(const std::string& text) override {
    clipboard = text;
    busyWhenShown = busyNow;
  }
  void ShowBusy(bool busy) override {
    if (busy) ++busyTimes;
    busyNow = busy;
  }

  int rowChanges = 0;
  std::string count;
  RecordPanes panes;
  std::vector<RowRange> selection;
  std::optional<std::string> clipboard;
  int busyTimes = 0;
  bool busyNow = false;
  bool busyWhenShown = false;  // at the last rows or clipboard shown
};

}  // namespace qsomend::testing
