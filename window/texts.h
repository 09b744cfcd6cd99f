// SPDX-License-Identifier: GPL-3.0-or-later
// The window's fixed texts, and the rule that finishes an error report's text.
#pragma once

#include <string>
#include <string_view>

#include "engine/run.h"

namespace qsomend {

inline constexpr char kApplicationTitle[] = "QSOMEND";
inline constexpr char kWindowCaption[] = "QSOMEND Conversion";

inline constexpr char kHighlightToDeleteMessage[] = "Highlight call to be deleted!";
inline constexpr char kHighlightToSetDefaultMessage[] = "Highlight call to be set as default!";
inline constexpr char kDefaultOperatorHint[] =
    " Add  Operator  call \n to the Operators list \nand use it as default!";
// The closing box's second button: the run's changes in a table.
inline constexpr char kReviewChangesButton[] = "Review changes...";
// A drop onto the window must be one log file: Go! converts one source.
inline constexpr char kDropSeveralFilesMessage[] =
    "Drop one log file only: Go! converts one ADIF file at a time.";
inline constexpr char kDropFolderMessage[] =
    "A folder cannot be converted: drop one log file (an ADIF file) instead.";

// The error report's text: a full stop is added when the last character sorts after "."
// (letters and digits do; ")" and "!" do not). "File not found" -> "File not found.".
[[nodiscard]] std::string WithFullStop(std::string_view text);

// The description shown by Info: eight lines, the last one the version.
[[nodiscard]] std::string InfoText();

// The closing box's details: what a run wrote and added.
[[nodiscard]] std::string ConversionDetails(const RunResult& result);

}  // namespace qsomend
