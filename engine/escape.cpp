// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/escape.h"

namespace qsomend {
namespace {

// The length of the well-formed UTF-8 sequence that starts at text[i] (2 to 4), or 0.
std::size_t Utf8Length(std::string_view text, std::size_t i) {
  const auto at = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = at(i);
  std::size_t length = 0;
  unsigned char low = 0x80;   // the second byte's range: no overlong form, surrogate or
  unsigned char high = 0xbf;  // code point above U+10FFFF
  if (lead >= 0xc2 && lead <= 0xdf) {
    length = 2;
  } else if (lead >= 0xe0 && lead <= 0xef) {
    length = 3;
    if (lead == 0xe0) low = 0xa0;
    if (lead == 0xed) high = 0x9f;
  } else if (lead >= 0xf0 && lead <= 0xf4) {
    length = 4;
    if (lead == 0xf0) low = 0x90;
    if (lead == 0xf4) high = 0x8f;
  } else {
    return 0;
  }
  if (text.size() - i < length || at(i + 1) < low || at(i + 1) > high) return 0;
  for (std::size_t k = 2; k < length; ++k) {
    if (at(i + k) < 0x80 || at(i + k) > 0xbf) return 0;
  }
  return length;
}

}  // namespace

std::string EscapeControlBytes(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string shown;
  shown.reserve(text.size());
  const auto escape = [&](char c) {
    const auto byte = static_cast<unsigned char>(c);
    shown += "\\x";
    shown += kHex[byte >> 4];
    shown += kHex[byte & 0xf];
  };
  for (std::size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x20 || byte == 0x7f) {
      escape(text[i++]);
      continue;
    }
    if (byte < 0x80) {
      shown += text[i++];
      continue;
    }
    const std::size_t length = Utf8Length(text, i);
    if (length == 2 && byte == 0xc2 && static_cast<unsigned char>(text[i + 1]) <= 0x9f) {
      // A C1 control character in UTF-8 (U+009B is a terminal's CSI): both its bytes.
      escape(text[i++]);
      escape(text[i++]);
    } else if (length > 0) {
      shown.append(text.substr(i, length));
      i += length;
    } else if (byte <= 0x9f) {
      // No part of UTF-8: a terminal that reads 8-bit bytes takes it for a C1 control.
      escape(text[i++]);
    } else {
      shown += text[i++];
    }
  }
  return shown;
}

}  // namespace qsomend
