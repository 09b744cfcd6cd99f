// SPDX-License-Identifier: GPL-3.0-or-later
// How a POSIX folder treats the case of names: FAT, exFAT and casefold folders match names
// without regard to case, so that "LOG.ADI" and "log.adi" name one file there, also before it
// exists.
#pragma once

#include <string>
#include <string_view>

namespace qsomend {

// Whether folder matches names without regard to case: told by the file system where it says
// so (FAT and exFAT drivers, a casefold flag), else found by looking up another spelling of an
// existing name there (name when it exists, else one the folder holds). A folder with no name
// to look at counts as telling case apart.
[[nodiscard]] bool FolderIgnoresCase(const std::string& folder, std::string_view name);

// text (UTF-8) in one case, for comparing names in such a folder: "Łódź.adi" -> "ŁÓDŹ.ADI".
// Bytes that are not UTF-8 stay as they are.
[[nodiscard]] std::string FoldedCase(std::string_view text);

}  // namespace qsomend
