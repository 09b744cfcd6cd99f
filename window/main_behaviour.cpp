// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/main_behaviour.h"

#include <memory>
#include <new>
#include <utility>

#include "engine/error.h"
#include "engine/escape.h"
#include "engine/run.h"
#include "settings/settings_file.h"
#include "window/progress.h"
#include "window/texts.h"

namespace qsomend {
namespace {

// Turns the main window's events into changes of settings_ and sourcePath_, then has the face show
// the result. Start loads the settings, and MayClose and Exit save them before the program goes.
// Convert keeps running_ set through the conversion and its closing box; a close or exit that
// arrives meanwhile is only noted in leave_, and LeaveAsAsked carries it out afterwards. Saving
// and converting run inside Guard, which turns exceptions into error boxes.
const std::vector<FileFilter> kLogFilters = {{"ADIF files (*.ADI)", "*.ADI"}, {"All files", "*"}};

// The last part of a path, as the user knows the file.
std::string FileNameOf(const std::string& path) {
#if defined(_WIN32)
  // Windows accepts both separators, even mixed: "C:\logs/a.adi" gives "a.adi".
  const auto separator = path.find_last_of("/\\");
#else
  // On other systems a backslash is an ordinary character of a file name.
  const auto separator = path.find_last_of('/');
#endif
  return path.substr(separator == std::string::npos ? 0 : separator + 1);
}

}  // namespace

MainBehaviour::MainBehaviour(MainFace& face, Environment environment)
    : face_(face), env_(std::move(environment)) {}

void MainBehaviour::Start() {
  face_.ShowProgress(false, 100, 0);
  sourcePath_.clear();
  face_.ShowSource(sourcePath_);
  // LoadSettings fills this object in place, so what a failed load did not reach keeps its
  // default.
  settings_ = Settings{};
  ShowSettings();
  try {
    LoadSettings(settings_, SettingsPath(), env_.files);
  } catch (const Error& e) {
    // A save would replace the file with the little that was read: it is moved aside first.
    setAsideSettings_ = true;
    ReportError(e.Message() + ". The file will be renamed to " + FileNameOf(SettingsPath()) +
                kSetAsideSuffix + " before the settings are saved");
  }
  // Also after a failed load: it keeps what it had read.
  ShowSettings();
}

void MainBehaviour::ShowSettings() {
  // The third argument shows the Use Default Operator switch only while Use Operator Field is on.
  face_.ShowSwitches(settings_.UseOperatorField, settings_.UseDefaultOperator,
                     settings_.UseOperatorField);
  face_.ShowOperators(settings_.Operators.Entries());
  face_.ShowDefaultOperator(settings_.DefaultOperator);
}

std::string MainBehaviour::SettingsPath() const {
  return env_.settingsPath.empty() ? DefaultSettingsPath() : env_.settingsPath;
}

std::optional<std::size_t> MainBehaviour::SelectedEntry() const {
  const std::optional<std::size_t> selected = face_.SelectedOperator();
  // Callers index the operator list with this position, so it is checked against the list's
  // present size.
  if (selected && *selected < settings_.Operators.Size()) return selected;
  return std::nullopt;
}

bool MainBehaviour::Guard(const std::function<void()>& action) {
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

void MainBehaviour::ReportError(const std::string& text) {
  Show(MessageIcon::Error, kApplicationTitle, WithFullStop(EscapeControlBytes(text)));
}

bool MainBehaviour::SaveSettingsNow() {
  return Guard([this] {
    if (setAsideSettings_) {
      (void)SetAsideSettings(SettingsPath(), env_.files);
      // Cleared only once the file has been moved: if that throws, the flag stays set, nothing is
      // saved over the old file, and the next save tries again.
      setAsideSettings_ = false;
    }
    SaveSettings(settings_, SettingsPath(), env_.files);
  });
}

bool MainBehaviour::Show(MessageIcon icon, const char* caption, const std::string& text,
                         const std::string& details, const std::string& action) {
  return env_.dialogs.ShowMessage({caption, icon, text, details, action});
}

bool MainBehaviour::MayClose() {
  if (running_) {
    // The first request wins: an Exit after a noted close leaves kClose in place.
    if (leave_ == Leave::kStay) leave_ = Leave::kClose;
    return false;
  }
  // A failed save answers false, so the window stays open with the settings still in memory.
  return SaveSettingsNow();
}

void MainBehaviour::Exit() {
  if (running_) {
    if (leave_ == Leave::kStay) leave_ = Leave::kExit;
    return;
  }
  if (SaveSettingsNow()) face_.EndProgram();
}

void MainBehaviour::LeaveAsAsked() {
  // leave_ is reset before acting, so a request whose save then fails is not left over for the
  // next run. Close makes the face ask MayClose again, which does the saving; Exit saves by
  // itself.
  switch (std::exchange(leave_, Leave::kStay)) {
    case Leave::kClose:
      face_.Close();
      break;
    case Leave::kExit:
      Exit();
      break;
    case Leave::kStay:
      break;
  }
}

void MainBehaviour::Browse() {
  OpenFileRequest request{kLogFilters, 0, sourcePath_};
  // Cancel keeps the earlier source; the box is shown again and Go! focused either way.
  if (auto picked = env_.dialogs.OpenFile(request)) sourcePath_ = std::move(*picked);
  face_.ShowSource(sourcePath_);
  face_.FocusGo();
}

void MainBehaviour::TakeFiles(const std::vector<std::string>& paths) {
  if (running_) return;
  // An empty list gets this message too.
  if (paths.size() != 1) {
    Show(MessageIcon::Error, "Error", kDropSeveralFilesMessage);
    return;
  }
  // Only a folder is turned away here; a path of another kind becomes the source, and problems
  // with it show up when it is converted.
  if (env_.files.IdentifySource(paths.front()).kind == FileIdentity::Kind::kFolder) {
    Show(MessageIcon::Error, "Error", kDropFolderMessage);
    return;
  }
  sourcePath_ = paths.front();
  face_.ShowSource(sourcePath_);
  face_.FocusGo();
}

void MainBehaviour::ShowInfo() {
  Show(MessageIcon::Information, "Information", InfoText());
}

void MainBehaviour::Convert() {
  if (running_) return;
  // Set before anything that can handle window events, so that a second Go! or a drop during the
  // run returns at once.
  running_ = true;
  face_.CloseReview();
  lastRun_.reset();
  // Guard comes back here after a reported failure or an early return, so running_ is still
  // cleared and a noted close still carried out.
  Guard([this] {
    // The run writes through a borrowed pointer while this shared pointer owns the rows; after
    // success ownership moves into lastRun_, which the review shares.
    auto changes = std::make_shared<ChangeRows>();
    RunRequest request{sourcePath_, {}};
    request.changes = changes.get();
    // A FIFO that no program reads would hold the window in its open.
    request.waitForReader = false;
    RunResult result;
    {
      // The inner scope destroys the progress object before a message box opens.
      FaceProgress progress(face_);
      result =
          RunConversion(conversion_, request, ToOperatorSettings(settings_), progress, env_.files);
    }
    // A refusal leaves lastRun_ empty, so there is nothing to review.
    if (!result.refusal.empty()) {
      Show(MessageIcon::Error, "Error", EscapeControlBytes(result.refusal));
      return;
    }
    // Stored before the box opens, because ReviewChanges reads lastRun_ when the box's button is
    // chosen.
    lastRun_ = ReviewRun{std::move(changes), sourcePath_, result.outputPath,
                         env_.files.IdentifyOutput(result.outputPath)};
    // A close asked for during the run follows the box, which then offers no review.
    const bool leaving = leave_ != Leave::kStay;
    if (Show(MessageIcon::Information, "Komunikat", kEndOfConversionMessage,
             ConversionDetails(result), leaving ? "" : kReviewChangesButton)) {
      ReviewChanges();
    }
  });
  // Must come before LeaveAsAsked: with running_ still true, MayClose and Exit would only note the
  // request again.
  running_ = false;
  LeaveAsAsked();
}

void MainBehaviour::ReviewChanges() {
  if (lastRun_) face_.OpenReview(*lastRun_);
}

void MainBehaviour::AddOperator() {
  const std::string answer = env_.dialogs.InputBox({"Add Operator", "Enter Call", "", 255});
  // The qualified name picks the free function over this member. Cancel gives the empty initial
  // text, treated like an empty answer; the list is redrawn only when the function returns true.
  if (qsomend::AddOperator(settings_, answer)) face_.ShowOperators(settings_.Operators.Entries());
}

void MainBehaviour::DeleteOperator() {
  const std::optional<std::size_t> position = SelectedEntry();
  if (!position) {
    Show(MessageIcon::Error, "Error", kHighlightToDeleteMessage);
    return;
  }
  qsomend::DeleteOperator(settings_, *position);
  face_.ShowOperators(settings_.Operators.Entries());
  // The default box is refreshed along with the list, so it shows whatever default the deletion
  // left.
  face_.ShowDefaultOperator(settings_.DefaultOperator);
}

void MainBehaviour::UseAsDefault() {
  const std::optional<std::size_t> position = SelectedEntry();
  if (!position) {
    Show(MessageIcon::Error, "Error", kHighlightToSetDefaultMessage);
    return;
  }
  qsomend::UseAsDefault(settings_, *position);
  // The list is not redrawn, as ShowOperators would clear the user's selection.
  face_.ShowDefaultOperator(settings_.DefaultOperator);
}

void MainBehaviour::ShowDefaultOperatorHint() {
  Show(MessageIcon::Exclamation, "Information", kDefaultOperatorHint);
}

void MainBehaviour::SetUseOperatorField(bool on) {
  settings_.UseOperatorField = on;
  // This switch decides whether the other one is visible, so both are shown again;
  // UseDefaultOperator keeps its value while hidden.
  face_.ShowSwitches(settings_.UseOperatorField, settings_.UseDefaultOperator,
                     settings_.UseOperatorField);
}

void MainBehaviour::SetUseDefaultOperator(bool on) {
  // No other control depends on this switch, and the face already shows the tick.
  settings_.UseDefaultOperator = on;
}

}  // namespace qsomend
