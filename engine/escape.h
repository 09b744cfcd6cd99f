// SPDX-License-Identifier: GPL-3.0-or-later
// Text that the program prints or shows: file names and bytes from files, which may hold
// anything, a terminal's escape sequences too.
#pragma once

#include <string>
#include <string_view>

namespace qsomend {

// Bytes below 0x20 and 0x7F as "\xHH" (lower-case hex); every other byte as it is.
// "log\x1b[2J.adi" (with an ESC byte) -> "log\\x1b[2J.adi".
[[nodiscard]] std::string EscapeControlBytes(std::string_view text);

}  // namespace qsomend
