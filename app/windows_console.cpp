// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/windows_console.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <iostream>
#include <streambuf>
#include <string>
#include <string_view>

#include "engine/utf8.h"

namespace qsomend {
namespace {

// How many bytes at the start of text are whole UTF-8 sequences (or bytes that start none):
// a sequence cut at the end waits for the rest of it.
std::size_t WholeSequences(std::string_view text) {
  for (std::size_t back = 1; back <= 3 && back <= text.size(); ++back) {
    const auto byte = static_cast<unsigned char>(text[text.size() - back]);
    if ((byte & 0xc0) != 0x80) {
      const std::size_t length = byte >= 0xf0 ? 4 : byte >= 0xe0 ? 3 : byte >= 0xc0 ? 2 : 1;
      return length > back ? text.size() - back : text.size();
    }
  }
  return text.size();
}

// Writes UTF-8 text to a console as UTF-16, which the console shows whatever its code page.
class ConsoleBuffer final : public std::streambuf {
 public:
  explicit ConsoleBuffer(HANDLE console) : console_(console) { setp(buffer_, buffer_ + kSize); }

 protected:
  int_type overflow(int_type c) override {
    if (!Flush()) return traits_type::eof();
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
    return c;
  }

  int sync() override { return Flush() ? 0 : -1; }

 private:
  bool Flush() {
    const std::string_view pending(pbase(), static_cast<std::size_t>(pptr() - pbase()));
    // A sequence cut apart by a full buffer is written with its rest; a full buffer of
    // nothing else (never from the program's text) goes as it is.
    std::size_t whole = WholeSequences(pending);
    if (whole == 0) whole = pending.size();
    const std::u16string text = Utf16FromUtf8(pending.substr(0, whole));
    bool written = true;
    for (std::size_t at = 0; at < text.size();) {
      DWORD put = 0;
      const auto size = static_cast<DWORD>(std::min<std::size_t>(text.size() - at, 8192));
      if (::WriteConsoleW(console_, text.data() + at, size, &put, nullptr) == 0 || put == 0) {
        written = false;
        break;
      }
      at += put;
    }
    const std::string rest(pending.substr(whole));
    rest.copy(buffer_, rest.size());
    setp(buffer_, buffer_ + kSize);
    pbump(static_cast<int>(rest.size()));
    return written;
  }

  static constexpr std::size_t kSize = 4096;
  HANDLE console_;
  char buffer_[kSize];
};

bool IsConsole(HANDLE stream) {
  DWORD mode = 0;
  return stream != nullptr && stream != INVALID_HANDLE_VALUE && ::GetConsoleMode(stream, &mode);
}

}  // namespace

bool SetUpWindowsStreams() {
  for (FILE* stream : {stdin, stdout, stderr}) ::_setmode(::_fileno(stream), _O_BINARY);
  // The buffers live as long as the program, past the streams' last flush at its end.
  const HANDLE outHandle = ::GetStdHandle(STD_OUTPUT_HANDLE);
  const HANDLE errHandle = ::GetStdHandle(STD_ERROR_HANDLE);
  if (IsConsole(outHandle)) {
    std::cout.rdbuf(new ConsoleBuffer(outHandle));
  }
  if (!IsConsole(errHandle)) return false;
  std::cerr.rdbuf(new ConsoleBuffer(errHandle));
  DWORD mode = 0;
  ::GetConsoleMode(errHandle, &mode);
  return ::SetConsoleMode(errHandle, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
}

}  // namespace qsomend
