// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/utf8.h"

namespace qsomend {

// Converts between UTF-8 and UTF-16 one code point at a time, letting lone surrogates through in
// both directions. DecodeUtf8 checks and reads one sequence, and Utf16FromUtf8 steps by the length
// it reports; Utf8FromUtf16 joins surrogate pairs and hands each number to AppendUtf8. DecodeUtf8
// needs at to be inside the text, and its length 0 means the caller must choose how to advance.
CodePoint DecodeUtf8(std::string_view text, std::size_t at) {
  const auto byte = static_cast<unsigned char>(text[at]);
  if (byte < 0x80) return {byte, 1};
  const std::size_t length = byte >= 0xf5   ? 0
                             : byte >= 0xf0 ? 4
                             : byte >= 0xe0 ? 3
                             : byte >= 0xc2 ? 2
                                            : 0;
  if (length == 0 || at + length > text.size()) return {};
  // Keeps the lead byte's payload: 5, 4 or 3 bits for lengths 2, 3 and 4. For C5 81 that is 5, and
  // the loop makes it 5 * 64 + 1 = 0x141.
  char32_t code = byte & (0x7fu >> length);
  for (std::size_t k = 1; k < length; ++k) {
    const auto next = static_cast<unsigned char>(text[at + k]);
    if ((next & 0xc0) != 0x80) return {};
    code = (code << 6) | (next & 0x3fu);
  }
  // The shortest form only, and nothing past the last code point.
  constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  // E0 80 80, for instance, decodes to 0, below the 0x800 that three bytes must reach.
  if (code < kSmallest[length] || code > 0x10ffff) return {};
  return {code, length};
}

void AppendUtf8(std::string& text, char32_t code) {
  if (code < 0x80) {
    text += static_cast<char>(code);
  } else if (code < 0x800) {
    text += static_cast<char>(0xc0 | (code >> 6));
    text += static_cast<char>(0x80 | (code & 0x3f));
  } else if (code < 0x10000) {
    text += static_cast<char>(0xe0 | (code >> 12));
    text += static_cast<char>(0x80 | ((code >> 6) & 0x3f));
    text += static_cast<char>(0x80 | (code & 0x3f));
  } else {
    text += static_cast<char>(0xf0 | (code >> 18));
    text += static_cast<char>(0x80 | ((code >> 12) & 0x3f));
    text += static_cast<char>(0x80 | ((code >> 6) & 0x3f));
    text += static_cast<char>(0x80 | (code & 0x3f));
  }
}

std::u16string Utf16FromUtf8(std::string_view text) {
  std::u16string wide;
  // Enough for any input: no sequence yields more UTF-16 units than it has bytes.
  wide.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const CodePoint point = DecodeUtf8(text, at);
    if (point.length == 0) {
      wide += u'\xfffd';
      // Only one byte is passed over, so a valid character right after a broken sequence is still
      // read.
      ++at;
      continue;
    }
    if (point.code >= 0x10000) {
      // For U+1F600, above is 0xF600, which gives the pair D83D DE00.
      const char32_t above = point.code - 0x10000;
      wide += static_cast<char16_t>(0xd800 + (above >> 10));
      wide += static_cast<char16_t>(0xdc00 + (above & 0x3ff));
    } else {
      wide += static_cast<char16_t>(point.code);
    }
    at += point.length;
  }
  return wide;
}

std::string Utf8FromUtf16(std::u16string_view text) {
  std::string narrow;
  narrow.reserve(text.size());
  for (std::size_t at = 0; at < text.size(); ++at) {
    const char16_t unit = text[at];
    // A high surrogate counts as half of a pair only if a low one follows directly.
    const bool pair = unit >= 0xd800 && unit < 0xdc00 && at + 1 < text.size() &&
                      text[at + 1] >= 0xdc00 && text[at + 1] < 0xe000;
    if (pair) {
      AppendUtf8(narrow, 0x10000 + ((char32_t{unit} - 0xd800) << 10) + (text[at + 1] - 0xdc00u));
      ++at;
    } else {
      AppendUtf8(narrow, unit);  // a lone surrogate too, as its three bytes
    }
  }
  return narrow;
}

}  // namespace qsomend
