// SPDX-License-Identifier: GPL-3.0-or-later
#include "win32/wide.h"

#include "engine/utf8.h"

namespace qsomend {

// Converts through the engine's UTF-16 strings, copied unit by unit, since a Windows wchar_t is
// one UTF-16 unit.
std::wstring Wide(std::string_view utf8) {
  const std::u16string text = Utf16FromUtf8(utf8);
  return std::wstring(text.begin(), text.end());
}

std::string Utf8(std::wstring_view wide) {
  return Utf8FromUtf16(std::u16string(wide.begin(), wide.end()));
}

std::wstring WideLines(std::string_view utf8) {
  std::wstring text;
  for (const wchar_t c : Wide(utf8)) {
    // A "\n" already preceded by "\r" gets no second one.
    if (c == L'\n' && (text.empty() || text.back() != L'\r')) text += L'\r';
    text += c;
  }
  return text;
}

}  // namespace qsomend
