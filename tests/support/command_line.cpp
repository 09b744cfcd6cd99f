// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/command_line.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "tests/support/system.h"

#if defined(_WIN32)
#include <windows.h>

#include "engine/utf8.h"
#else
#include <sys/wait.h>
#endif

namespace qsomend::testing {

namespace fs = std::filesystem;

// A file that cannot be opened gives an empty string, the same as an empty file. Binary mode keeps
// line ends and a Ctrl-Z as they are on Windows.
std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Replaces what the file held. The temporary stream closes at the end of the statement, so the
// bytes are written out before a program started next reads them.
void WriteBytes(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string ShellQuoted(std::string_view word) {
  std::string quoted = "'";
  for (const char c : word) {
    if (c == '\'') {
      // Nothing can be escaped inside single quotes, so the quoting closes, an escaped quote
      // follows and the quoting opens again: it's becomes 'it'\''s'.
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

const std::string& CommandLineHarness::Program() {
  static const std::string program = QSOMEND_BINARY;
  return program;
}

CommandLineHarness::CommandLineHarness() {
  // The root comes first because create_directory makes one level only. The captured output goes
  // into the root, beside the work folder, so Others never lists it.
  root_ = MakeTemporaryFolder("qsomend-cli");
  folder_ = root_ / "work";
  settings_ = root_ / "config";
  fs::create_directory(folder_);
  fs::create_directory(settings_);
}

CommandLineHarness::~CommandLineHarness() {
  // With an error code remove_all reports failure without throwing; a filesystem error thrown out
  // of a destructor would end the whole test run.
  std::error_code ignored;
  fs::remove_all(root_, ignored);
}

void CommandLineHarness::WriteFile(const std::string& name, const std::string& bytes) const {
  WriteBytes(Path(name), bytes);
}

std::string CommandLineHarness::ReadFile(const std::string& name) const {
  return ReadBytes(Path(name));
}

#if defined(_WIN32)
namespace {

std::wstring Wide(std::string_view text) {
  // wchar_t holds one UTF-16 unit on Windows, so the units copy over one by one, surrogate pairs
  // included.
  const std::u16string wide = Utf16FromUtf8(text);
  return std::wstring(wide.begin(), wide.end());
}

// word as the started program's C runtime splits its command line back into it.
std::wstring CommandLineWord(const std::wstring& word) {
  // An empty word has to be quoted, or the argument would vanish from the command line.
  if (!word.empty() && word.find_first_of(L" \t\"") == std::wstring::npos) return word;
  std::wstring quoted = L"\"";
  std::size_t backslashes = 0;
  for (const wchar_t c : word) {
    if (c == L'\\') {
      // Held back until the next character shows whether a quote follows, as backslashes are
      // special only before one: a\b stays as it is, while a\"b gets three backslashes before the
      // quote.
      ++backslashes;
      continue;
    }
    // Backslashes before a quote are doubled, and the quote escaped.
    quoted.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
    backslashes = 0;
    quoted += c;
  }
  // Trailing backslashes come before the closing quote, so they are doubled too; otherwise the
  // last one would escape it.
  quoted.append(2 * backslashes, L'\\');
  return quoted + L"\"";
}

// This program's environment with name set to value (names in any case are one).
std::wstring EnvironmentWith(const std::wstring& name, const std::wstring& value) {
  // The block is a run of name=value strings, each ended by a NUL, with one more NUL to close it.
  std::wstring block;
  wchar_t* const strings = ::GetEnvironmentStringsW();
  for (const wchar_t* entry = strings; *entry != L'\0'; entry += std::wcslen(entry) + 1) {
    const std::wstring_view text(entry);
    // The size test guards the index after it, and the "=" test keeps a longer name that merely
    // starts with this one.
    const bool same =
        text.size() > name.size() && text[name.size()] == L'=' &&
        ::CompareStringOrdinal(text.data(), static_cast<int>(name.size()), name.data(),
                               static_cast<int>(name.size()), TRUE) == CSTR_EQUAL;
    if (!same) block.append(text).push_back(L'\0');
  }
  ::FreeEnvironmentStringsW(strings);
  block.append(name).append(L"=").append(value).push_back(L'\0');
  return block + L'\0';
}

HANDLE Inheritable(const std::wstring& path, DWORD access, DWORD disposition) {
  // TRUE makes the handle inheritable, which the child needs besides the inherit flag given to
  // CreateProcessW.
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  return ::CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                       disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

Outcome CommandLineHarness::Start(const std::vector<std::string>& arguments, const Options& options,
                                  const std::string& inputFile) const {
  Outcome outcome;
  if (!options.input.empty() || !options.shell.empty()) {
    outcome.err = "the harness runs no shell commands on Windows";
    return outcome;
  }
  const fs::path out = root_ / "stdout";
  const fs::path err = root_ / "stderr";
  // Made absolute against the test's own current folder, since the child starts in another one.
  const std::wstring program = fs::absolute(options.program.empty() ? Program() : options.program)
                                   .make_preferred()
                                   .wstring();
  std::wstring command = CommandLineWord(program);
  for (const std::string& argument : arguments) command += L" " + CommandLineWord(Wide(argument));
  const std::wstring input = inputFile.empty() ? L"NUL" : (folder_ / Wide(inputFile)).wstring();
  const HANDLE in = Inheritable(input, GENERIC_READ, OPEN_EXISTING);
  const HANDLE outFile = Inheritable(out.wstring(), GENERIC_WRITE, CREATE_ALWAYS);
  const HANDLE errFile = Inheritable(err.wstring(), GENERIC_WRITE, CREATE_ALWAYS);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = in;
  startup.hStdOutput = outFile;
  startup.hStdError = errFile;
  std::wstring environment = EnvironmentWith(L"APPDATA", settings_.wstring());
  PROCESS_INFORMATION process{};
  // CreateProcessW may write to the command line, hence a mutable buffer. If the start fails, the
  // status stays -1.
  if (::CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, TRUE,
                       CREATE_UNICODE_ENVIRONMENT, environment.data(), folder_.wstring().c_str(),
                       &startup, &process) != 0) {
    ::WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 0;
    if (::GetExitCodeProcess(process.hProcess, &status) != 0)
      outcome.status = static_cast<int>(status);
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
  }
  // The handles were opened without delete sharing, so the output files could not be removed while
  // these are open.
  for (const HANDLE handle : {in, outFile, errFile}) ::CloseHandle(handle);
  outcome.out = ReadBytes(out);
  outcome.err = ReadBytes(err);
  fs::remove(out);
  fs::remove(err);
  return outcome;
}
#else
Outcome CommandLineHarness::Start(const std::vector<std::string>& arguments, const Options& options,
                                  const std::string& inputFile) const {
  const fs::path out = root_ / "stdout";
  const fs::path err = root_ / "stderr";
  // A failed cd ends the shell with 125, so nothing runs in the wrong folder. options.shell is
  // appended as it stands and must bring its own separator.
  std::string command = "cd " + ShellQuoted(folder_.string()) + " || exit 125; " + options.shell;
  // The program comes last in the pipeline, so the shell reports its status and not that of the
  // input command.
  if (!options.input.empty()) command += options.input + " | ";
  // The name is relative and resolves in the work folder, because the cd has already happened.
  if (!inputFile.empty()) command += "<" + ShellQuoted(inputFile) + " ";
  command += "XDG_CONFIG_HOME=" + ShellQuoted(settings_.string()) + " " +
             ShellQuoted(options.program.empty() ? Program() : options.program);
  for (const std::string& argument : arguments) command += " " + ShellQuoted(argument);
  command += " >" + ShellQuoted(out.string()) + " 2>" + ShellQuoted(err.string());
  if (options.input.empty() && inputFile.empty()) command += " </dev/null";
  const int raw = std::system(command.c_str());
  Outcome outcome;
  // The raw value is a wait status, not an exit code; -1 covers a shell that could not be started
  // or did not exit normally.
  outcome.status = raw != -1 && WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  outcome.out = ReadBytes(out);
  outcome.err = ReadBytes(err);
  fs::remove(out);
  fs::remove(err);
  return outcome;
}

#endif

std::vector<std::string> CommandLineHarness::Others(const std::vector<std::string>& known) const {
  std::vector<std::string> others;
  for (const auto& entry : fs::recursive_directory_iterator(folder_)) {
    const std::string name = entry.path().lexically_relative(folder_).string();
    // Names match exactly, so a folder is reported unless it is listed itself, even when the files
    // in it are known.
    if (std::find(known.begin(), known.end(), name) == known.end()) others.push_back(name);
  }
  return others;
}

void CommandLineHarness::Empty() const {
  // Only direct children are visited, each removed with all below it; the folder itself stays for
  // the next run.
  for (const auto& entry : fs::directory_iterator(folder_)) fs::remove_all(entry.path());
}

}  // namespace qsomend::testing
