// SPDX-License-Identifier: GPL-3.0-or-later
// UTF-8 as the program holds names, and UTF-16 as Windows holds them. Windows names may hold a
// lone surrogate, which no UTF-8 can; it is written as the three bytes its number would take
// (the WTF-8 form), so that every name the system gives comes back to it unchanged.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace qsomend {

// The code point that starts at text[at] and its length in bytes; length 0 where no UTF-8
// sequence starts there (a stray byte, an overlong or cut-off sequence). A surrogate's three
// bytes are taken as its number.
struct CodePoint {
  char32_t code = 0;
  std::size_t length = 0;
};
[[nodiscard]] CodePoint DecodeUtf8(std::string_view text, std::size_t at);

void AppendUtf8(std::string& text, char32_t code);

// "Łódź" <-> u"Łódź". A byte that starts no UTF-8 sequence becomes U+FFFD.
[[nodiscard]] std::u16string Utf16FromUtf8(std::string_view text);
[[nodiscard]] std::string Utf8FromUtf16(std::u16string_view text);

}  // namespace qsomend
