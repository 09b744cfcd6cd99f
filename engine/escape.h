// SPDX-License-Identifier: GPL-3.0-or-later
// Text that the program prints or shows: file names and bytes from files, which may hold
// anything, a terminal's escape sequences too.
#pragma once

#include <string>
#include <string_view>

namespace qsomend {

// Bytes below 0x20 and 0x7F as "\xHH" (lower-case hex), and so the two bytes of a C1 control
// character in UTF-8 (U+0080 to U+009F: "\xc2\x9b") and a byte 0x80 to 0x9F that is no part of
// well-formed UTF-8 (a C1 control to a terminal that reads 8-bit bytes); every other byte, a
// Latin-1 letter too, as it is.
// "log\x1b[2J.adi" (with an ESC byte) -> "log\\x1b[2J.adi".
[[nodiscard]] std::string EscapeControlBytes(std::string_view text);

}  // namespace qsomend
