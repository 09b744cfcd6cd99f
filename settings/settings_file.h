// SPDX-License-Identifier: GPL-3.0-or-later
// The settings file "qsomend.ini": the two switches, the default operator's index and the
// operator list, one item a line.
//
//   TRUE          use operator field ("false" in any case switches it off; all else is on)
//   TRUE          use default operator (same rule)
//   1             DefaultOperatorIndex, a position in the sorted list; -1: none
//   QX7OP         the operators, one a line, in list order
//
// Lines are written with CR LF; in reading CR, LF or CR LF end a line and Ctrl-Z ends the
// file, and a UTF-8 byte-order mark at its start is skipped. Saving replaces the file in one
// step, so a failed save leaves the old file whole.
#pragma once

#include <cstddef>
#include <string>

#include "engine/conversion.h"
#include "engine/error.h"
#include "engine/file_system.h"
#include "settings/settings.h"

namespace qsomend {

// $XDG_CONFIG_HOME/qsomend/qsomend.ini, or ~/.config/qsomend/qsomend.ini when that variable
// is unset, empty or not an absolute path (the home from $HOME, else the user database). On
// Windows qsomend.ini beside qsomend.exe when there is one (a portable copy), else
// %APPDATA%\qsomend\qsomend.ini. Read from the environment and the disk at every call.
[[nodiscard]] std::string DefaultSettingsPath();

// Where DefaultSettingsPath is, as the help says it (a literal, to stand in the help's text).
#if defined(_WIN32)
#define QSOMEND_SETTINGS_PLACE                                                             \
  "%APPDATA%\\qsomend\\qsomend.ini,\n                              or qsomend.ini beside " \
  "qsomend.exe"
#else
#define QSOMEND_SETTINGS_PLACE "~/.config/qsomend/qsomend.ini"
#endif

// The settings file could not be looked at, opened or read, or is larger than any settings
// file (kLargestSettingsFile): what it holds is not known.
class SettingsFileFailure : public Error {
 public:
  using Error::Error;
};

inline constexpr std::size_t kLargestSettingsFile = std::size_t{1} << 20;

// Reads the file at path into settings, which the caller has put into its initial state.
// No file there: nothing changes and nothing is reported. A failure throws Error naming the
// file, and the line where the content is at fault, and leaves settings as far as the load got:
//   - line 3 not an integer (also empty or missing): the switches are read, nothing else
//     ("settings file PATH, line 3: 'x' is not a valid integer value");
//   - an index of 0 or more beyond the list: every entry is loaded and the index kept, but
//     DefaultOperator stays empty ("settings file PATH, line 3: List index out of bounds (3)");
//   - the file cannot be looked at, opened or read, or is over kLargestSettingsFile:
//     SettingsFileFailure, "cannot open PATH: REASON", "cannot read PATH: File too large".
void LoadSettings(Settings& settings, const std::string& path,
                  FileSystem& files = RealFileSystem());

// Writes the whole file, also for an empty list (three lines, the list's index). Creates the
// folder when missing. Throws Error with the I/O failure's text; the file then stays as it was.
void SaveSettings(const Settings& settings, const std::string& path,
                  FileSystem& files = RealFileSystem());

inline constexpr char kSetAsideSuffix[] = ".bad";

// Renames a file that could not be loaded to PATH.bad (replacing an older one there), so that
// the next save does not overwrite what the load could not read. Returns that name; nothing
// happens when there is no file at path.
std::string SetAsideSettings(const std::string& path, FileSystem& files = RealFileSystem());

// For the command line: the run settings that the window would use after loading path
// (DefaultSettingsPath() when empty). No file: the initial settings (both switches on, no
// operators, no default). Throws Error as LoadSettings does.
[[nodiscard]] OperatorSettings ReadOperatorSettings(const std::string& path = {},
                                                    FileSystem& files = RealFileSystem());

}  // namespace qsomend
