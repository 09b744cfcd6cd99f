// SPDX-License-Identifier: GPL-3.0-or-later
// What the main window does, once for every face: the source file, the operator panel, Go! with
// its closing box and review, Info, Exit and the close, and files dropped or handed over.
//
// The operator settings live here; the face shows them, and every handler edits them first and
// then has the face show the change, so the two never disagree. Each handler runs to its end on
// the window's thread; a failure ends it and goes to the error report (caption "QSOMEND").
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/conversion.h"
#include "engine/file_system.h"
#include "settings/settings.h"
#include "window/dialogs.h"
#include "window/face.h"

namespace qsomend {

class MainBehaviour {
 public:
  struct Environment {
    Dialogs& dialogs;
    std::string settingsPath;  // empty: DefaultSettingsPath(), looked up at every load and save
    FileSystem& files = RealFileSystem();
  };

  MainBehaviour(MainFace& face, Environment environment);

  // The window is being created (its controls built, not shown yet): its initial state, then
  // the settings file. An error report of the load shows before the window does.
  void Start();

  // The window system asks whether the window may close: true once the settings are saved.
  // False keeps it open: the save failed (reported), or a run holds the window, and the close
  // is then carried out (face.Close()) as soon as the run ends.
  [[nodiscard]] bool MayClose();
  // Exit: saves the settings and ends the program (face.EndProgram()); during a run, as soon
  // as the run ends.
  void Exit();

  void Browse();
  void ShowInfo();
  // Go!: the run, its progress, then its message; "Review changes..." opens the review.
  void Convert();
  // Reviews the last successful run's changes; nothing before one.
  void ReviewChanges();

  // The operator panel: Add, Delete, Use as default, a click into the default operator box and
  // the two switches as the user ticks them.
  void AddOperator();
  void DeleteOperator();
  void UseAsDefault();
  void ShowDefaultOperatorHint();
  void SetUseOperatorField(bool on);
  void SetUseDefaultOperator(bool on);

  // Files dropped onto the window or named when the program started: one file becomes the
  // source, as Browse would pick it, with Go! focused; several, or a folder, are explained.
  // Ignored during a run.
  void TakeFiles(const std::vector<std::string>& paths);

  // A face takes no drop while this holds.
  [[nodiscard]] bool Running() const { return running_; }
  [[nodiscard]] const Settings& CurrentSettings() const { return settings_; }

 private:
  enum class Leave { kStay, kClose, kExit };

  void ShowSettings();
  [[nodiscard]] std::string SettingsPath() const;
  // The selected entry, nullopt when none is (or the face names one the list does not hold).
  [[nodiscard]] std::optional<std::size_t> SelectedEntry() const;
  // Runs action; an error goes to the error report. False when it failed.
  bool Guard(const std::function<void()>& action);
  void ReportError(const std::string& text);
  // Saves through the error report; false when it failed.
  bool SaveSettingsNow();
  // True when the message's action button closed it.
  bool Show(MessageIcon icon, const char* caption, const std::string& text,
            const std::string& details = {}, const std::string& action = {});
  void LeaveAsAsked();

  MainFace& face_;
  Environment env_;
  Settings settings_;
  bool setAsideSettings_ = false;  // the file could not be loaded: moved aside before a save
  std::string sourcePath_;
  // Lives as long as the window: BandText carries over from one run to the next.
  Conversion conversion_;
  bool running_ = false;
  Leave leave_ = Leave::kStay;  // asked for during a run
  // The last successful run, for its review; a new run replaces it and closes its review.
  std::optional<ReviewRun> lastRun_;
};

}  // namespace qsomend
