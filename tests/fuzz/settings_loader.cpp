// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer target: any bytes as the settings file. Beyond not crashing, the load must end
// normally or with one of its two texts (each naming the file and line 3), and what it loads
// must follow from the lines:
//   - the switches are off exactly when their line is "false" in any case;
//   - every line from the fourth on, but empty ones and single spaces, is an operator, byte for
//     byte, and the list is in its order (A-Z folded, then bytes);
//   - the default operator is the entry the index names;
//   - a file that loads without error, saved and loaded again, gives the same settings;
//   - the file is read once.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "engine/error.h"
#include "settings/settings_file.h"
#include "tests/support/ctrl_z.h"
#include "tests/support/memory_file_system.h"

namespace {

using qsomend::testing::UpToClosingCtrlZ;

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "invariant broken: %s\n", what);
  std::abort();
}

void Check(bool ok, const char* what) {
  if (!ok) Fail(what);
}

// The file's lines: CR, LF or CR LF end one, a closing Ctrl-Z ends the file, and reading past
// the end gives empty lines.
std::vector<std::string> Lines(std::string_view text) {
  text = UpToClosingCtrlZ(text);
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = at;
    while (end < text.size() && text[end] != '\r' && text[end] != '\n') ++end;
    lines.emplace_back(text.substr(at, end - at));
    at = end;
    if (at < text.size())
      at += (text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n') ? 2 : 1;
  }
  return lines;
}

bool IsFalse(const std::string& line) {
  if (line.size() != 5) return false;
  for (std::size_t i = 0; i < 5; ++i) {
    char c = line[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != "false"[i]) return false;
  }
  return true;
}

bool InOrder(const std::string& a, const std::string& b) {  // a may stand before b
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
    auto x = static_cast<unsigned char>(a[i]);
    auto y = static_cast<unsigned char>(b[i]);
    if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y - 'A' + 'a');
    if (x != y) return x < y;
  }
  return a.size() <= b.size();
}

struct Loaded {
  qsomend::Settings settings;
  std::string error;
  std::uint64_t bytesRead = 0;
};

constexpr char kPath[] = "/home/op/.config/qsomend/qsomend.ini";
// Every text the load can fail with names the file and the index line.
constexpr char kAtIndexLine[] = "settings file /home/op/.config/qsomend/qsomend.ini, line 3: ";

Loaded Load(std::string_view bytes, std::size_t chunk) {
  qsomend::testing::MemoryFileSystem files;
  files.AddFile(kPath, std::string(bytes));
  files.SetReadChunk(chunk);
  Loaded loaded;
  try {
    qsomend::LoadSettings(loaded.settings, kPath, files);
  } catch (const qsomend::Error& error) {
    loaded.error = error.Message();
  }
  loaded.bytesRead = files.Traffic().bytesRead;
  return loaded;
}

bool Same(const qsomend::Settings& a, const qsomend::Settings& b) {
  return a.UseOperatorField == b.UseOperatorField && a.UseDefaultOperator == b.UseDefaultOperator &&
         a.Operators.Entries() == b.Operators.Entries() && a.DefaultOperator == b.DefaultOperator &&
         a.DefaultOperatorIndex == b.DefaultOperatorIndex;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::size_t chunk = data[0] == 0 ? (1 << 20) : data[0];
  const std::string_view file(reinterpret_cast<const char*>(data) + 1, size - 1);
  const Loaded loaded = Load(file, chunk);
  const qsomend::Settings& s = loaded.settings;
  Check(loaded.bytesRead <= file.size(), "the file was read more than once");

  std::vector<std::string> lines = Lines(file);
  while (lines.size() < 3) lines.emplace_back();
  Check(s.UseOperatorField == !IsFalse(lines[0]), "first switch");
  Check(s.UseDefaultOperator == !IsFalse(lines[1]), "second switch");

  const std::string numberError =
      std::string(kAtIndexLine) + "'" + lines[2] + "' is not a valid integer value";
  if (loaded.error == numberError) {
    Check(s.Operators.Empty() && s.DefaultOperator.empty() && s.DefaultOperatorIndex == -1,
          "a load stopped at line 3 went on");
    return 0;
  }

  std::vector<std::string> expected;
  for (std::size_t i = 3; i < lines.size(); ++i) {
    if (!lines[i].empty() && lines[i] != " ") expected.push_back(lines[i]);
  }
  std::vector<std::string> got = s.Operators.Entries();
  for (std::size_t i = 1; i < got.size(); ++i) Check(InOrder(got[i - 1], got[i]), "list order");
  std::sort(expected.begin(), expected.end());
  std::sort(got.begin(), got.end());
  Check(got == expected, "operators lost, added or changed");

  const std::int32_t index = s.DefaultOperatorIndex;
  if (index >= 0 && static_cast<std::size_t>(index) >= s.Operators.Size()) {
    Check(
        loaded.error == kAtIndexLine + ("List index out of bounds (" + std::to_string(index) + ")"),
        "index beyond the list without its message");
    Check(s.DefaultOperator.empty(), "a default from beyond the list");
    return 0;
  }
  Check(loaded.error.empty(), "unexpected error");
  Check(index < 0 ? s.DefaultOperator.empty()
                  : s.DefaultOperator == s.Operators.At(static_cast<std::size_t>(index)),
        "default operator is not the entry the index names");

  // Saved and loaded again: the same settings. A last call that ends in a Ctrl-Z with only
  // blanks after it makes that Ctrl-Z the file's end mark: the file then loads as its lines
  // up to the mark say.
  qsomend::testing::MemoryFileSystem files;
  qsomend::SaveSettings(s, "/cfg/qsomend.ini", files);
  qsomend::Settings again;
  std::string againError;
  try {
    qsomend::LoadSettings(again, "/cfg/qsomend.ini", files);
  } catch (const qsomend::Error& error) {
    againError = error.Message();  // the default may have named the call cut off
  }
  const std::string saved = files.Contents("/cfg/qsomend.ini").value_or("");
  if (UpToClosingCtrlZ(saved).size() == saved.size()) {
    Check(againError.empty() && Same(s, again), "a saved file loads differently");
  } else {
    std::vector<std::string> reloaded;
    const std::vector<std::string> savedLines = Lines(saved);
    for (std::size_t i = 3; i < savedLines.size(); ++i) {
      if (!savedLines[i].empty() && savedLines[i] != " ") reloaded.push_back(savedLines[i]);
    }
    std::vector<std::string> gotAgain = again.Operators.Entries();
    std::sort(reloaded.begin(), reloaded.end());
    std::sort(gotAgain.begin(), gotAgain.end());
    Check(gotAgain == reloaded, "a saved file with an end mark loads differently");
  }
  Check(Load(file, chunk == (1 << 20) ? 3 : (1 << 20)).settings.Operators.Entries() ==
            s.Operators.Entries(),
        "the load depends on how reads are cut");
  return 0;
}
