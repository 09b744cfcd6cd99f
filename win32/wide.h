// SPDX-License-Identifier: GPL-3.0-or-later
// The behaviour's UTF-8 texts and paths as the system's UTF-16 strings, and back: the one
// crossing at the edge of the Win32 face.
#pragma once

#include <string>
#include <string_view>

namespace qsomend {

// "Łódź" <-> L"Łódź"; bytes that start no UTF-8 sequence become U+FFFD.
[[nodiscard]] std::wstring Wide(std::string_view utf8);
[[nodiscard]] std::string Utf8(std::wstring_view wide);
// Line breaks "\n" as an edit control and the clipboard take them, "\r\n".
[[nodiscard]] std::wstring WideLines(std::string_view utf8);

}  // namespace qsomend
