// SPDX-License-Identifier: GPL-3.0-or-later
// The Windows disk through the built qsomend.exe and the engine's file system: an output
// complete or absent whatever ends the run, every name of the source known for the source,
// devices written into, streams byte-exact, Unicode names and long paths, files that cannot be
// replaced, and the settings beside a portable copy.
#include <gtest/gtest.h>
#include <windows.h>
#include <winioctl.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "engine/file_system.h"
#include "engine/utf8.h"
#include "tests/support/command_line.h"
#include "tests/support/system.h"

namespace {

namespace fs = std::filesystem;

using qsomend::FileIdentity;
using qsomend::SystemErrorText;
using qsomend::WindowsErrorCode;
using qsomend::testing::CommandLineHarness;
using qsomend::testing::HeldOpen;
using qsomend::testing::Outcome;
using qsomend::testing::ReadBytes;
using qsomend::testing::WriteBytes;

const std::string kLog =
    "ADIF export\r\n<eoh>\r\n<call:5>QX2AA <band:3>20M <comment:6>14 070 <eor>\r\n";
const std::vector<std::string> kConvert = {"convert", "-q", "--no-settings", "--no-operator-field"};

std::vector<std::string> With(std::vector<std::string> first,
                              const std::vector<std::string>& more) {
  first.insert(first.end(), more.begin(), more.end());
  return first;
}

std::wstring Wide(std::string_view text) {
  const std::u16string wide = qsomend::Utf16FromUtf8(text);
  return std::wstring(wide.begin(), wide.end());
}

std::string Narrow(std::wstring_view text) {
  return qsomend::Utf8FromUtf16(std::u16string(text.begin(), text.end()));
}

// The system's text for a code, as the program gives it.
std::string Reason(DWORD code) {
  return SystemErrorText(WindowsErrorCode(code));
}

bool UnderWine() {
  return ::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
}

// The names in folder that a run leaves when it keeps a temporary file.
std::vector<std::string> Temporaries(const fs::path& folder) {
  std::vector<std::string> found;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with(".qsomend-")) found.push_back(name);
  }
  return found;
}

class WindowsDisk : public ::testing::Test {
 protected:
  // Runs "convert -q --no-settings --no-operator-field ARGUMENTS".
  Outcome Convert(const std::vector<std::string>& arguments) const {
    return cli_.Run(With(kConvert, arguments));
  }
  std::vector<std::string> Others(const std::vector<std::string>& known) const {
    return cli_.Others(known);
  }

  CommandLineHarness cli_;
  const fs::path& dir_ = cli_.Folder();
};

// An output is the earlier file until it is committed, then the new one; abandoned, it leaves
// nothing, the temporary file it was built in included.
TEST_F(WindowsDisk, AnOutputTakesItsNameOnlyWhenCommitted) {
  qsomend::FileSystem& files = qsomend::RealFileSystem();
  const std::string earlier = (dir_ / "earlier.adi").string();
  const std::string fresh = (dir_ / "fresh.adi").string();
  WriteBytes(earlier, "precious");
  for (const std::string& path : {earlier, fresh}) {
    SCOPED_TRACE(path);
    const bool there = fs::exists(path);
    const std::string before = there ? ReadBytes(path) : "";
    {
      const auto output = files.CreateOutput(path, {});
      output->Write("half a log");
      EXPECT_EQ(Temporaries(dir_).size(), 1u) << "the output is not built beside its place";
    }
    EXPECT_EQ(Temporaries(dir_), std::vector<std::string>{});
    EXPECT_EQ(fs::exists(path), there);
    const auto output = files.CreateOutput(path, {0666, true});
    output->Write("a whole log");
    EXPECT_EQ(fs::exists(path), there);
    if (there) {
      EXPECT_EQ(ReadBytes(path), before);
    }
    output->Commit();
    EXPECT_EQ(ReadBytes(path), "a whole log");
    EXPECT_EQ(Temporaries(dir_), std::vector<std::string>{});
  }
}

// A program started with a pipe for its standard input, which the test writes and can end.
class Started {
 public:
  Started(const std::vector<std::string>& arguments, const fs::path& folder, DWORD flags = 0) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE read = nullptr;
    ::CreatePipe(&read, &write_, &inherit, 0);
    ::SetHandleInformation(write_, HANDLE_FLAG_INHERIT, 0);
    const HANDLE null =
        ::CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0, nullptr);
    std::wstring command = L"qsomend";
    for (const std::string& argument : arguments) command += L" " + Wide(argument);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = read;
    startup.hStdOutput = null;
    startup.hStdError = null;
    const std::wstring program = fs::absolute(CommandLineHarness::Program()).wstring();
    started_ = ::CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, TRUE, flags,
                                nullptr, folder.wstring().c_str(), &startup, &process_) != 0;
    ::CloseHandle(read);
    ::CloseHandle(null);
  }
  ~Started() {
    if (write_ != nullptr) ::CloseHandle(write_);
    if (!started_) return;
    ::TerminateProcess(process_.hProcess, 1);
    ::WaitForSingleObject(process_.hProcess, INFINITE);
    ::CloseHandle(process_.hThread);
    ::CloseHandle(process_.hProcess);
  }
  Started(const Started&) = delete;
  Started& operator=(const Started&) = delete;

  [[nodiscard]] bool Running() const { return started_; }
  [[nodiscard]] DWORD Id() const { return process_.dwProcessId; }
  bool Write(const std::string& bytes) {
    DWORD put = 0;
    return ::WriteFile(write_, bytes.data(), static_cast<DWORD>(bytes.size()), &put, nullptr) &&
           put == bytes.size();
  }
  void Kill() { ::TerminateProcess(process_.hProcess, 9); }
  // The exit status, once the program has ended.
  DWORD Wait() {
    ::WaitForSingleObject(process_.hProcess, INFINITE);
    DWORD status = 0;
    ::GetExitCodeProcess(process_.hProcess, &status);
    return status;
  }

 private:
  HANDLE write_ = nullptr;
  PROCESS_INFORMATION process_{};
  bool started_ = false;
};

// Whether the condition comes true within a generous while (a slow machine's start of Wine).
bool Eventually(const std::function<bool()>& condition) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

// Killed in the middle of a run (the Task Manager's End task, taskkill /f), or ended by
// Ctrl+Break, the program leaves no temporary file, and an earlier output stays as it was.
TEST_F(WindowsDisk, ARunEndedEarlyLeavesNoTemporaryFile) {
  std::string records;
  while (records.size() < (1u << 20)) records += "<call:5>QX2AA <band:3>20M <eor>\r\n";
  const bool console = ::AllocConsole() != 0 || ::GetConsoleWindow() != nullptr;
  struct Way {
    const char* name;
    bool controlBreak;
  };
  for (const Way way : {Way{"killed", false}, Way{"Ctrl+Break", true}}) {
    SCOPED_TRACE(way.name);
    if (way.controlBreak && !console) {
      std::cout << "[ SKIPPED  ] Ctrl+Break: no console can be had here\n";
      continue;
    }
    WriteBytes(dir_ / "log_new.adi", "kept");
    Started program(With(kConvert, {"-o", "log_new.adi", "-"}), dir_,
                    way.controlBreak ? CREATE_NEW_PROCESS_GROUP : 0);
    ASSERT_TRUE(program.Running());
    ASSERT_TRUE(program.Write(kLog + records));
    ASSERT_TRUE(Eventually([&] { return !Temporaries(dir_).empty(); }))
        << "the output is not under way";
    if (way.controlBreak) {
      ASSERT_NE(::GenerateConsoleCtrlEvent(CTRL_BREAK_EVENT, program.Id()), 0);
    } else {
      program.Kill();
    }
    EXPECT_NE(program.Wait(), 0u);
    EXPECT_EQ(ReadBytes(dir_ / "log_new.adi"), "kept");
    EXPECT_TRUE(Eventually([&] { return Temporaries(dir_).empty(); }))
        << "left: " << ::testing::PrintToString(Temporaries(dir_));
    EXPECT_EQ(Others({"log_new.adi"}), std::vector<std::string>{});
  }
}

// However the output names the source, it is the source and is refused: another case,
// either separator, ".\\", the \\?\ form, an 8.3 name, a hard link, a symbolic link and a
// junction.
TEST_F(WindowsDisk, EveryNameOfTheSourceIsTheSource) {
  const std::string source = "Sample log of 2004.adi";
  WriteBytes(dir_ / source, kLog);
  fs::create_directory(dir_ / "sub");
  std::wstring shortName(MAX_PATH, L'\0');
  shortName.resize(::GetShortPathNameW((dir_ / source).wstring().c_str(), shortName.data(),
                                       static_cast<DWORD>(shortName.size())));
  struct Row {
    const char* name;
    std::string output;
    std::function<std::string()> arrange;  // makes what output names; why it cannot, or empty
  };
  const Row rows[] = {
      {"another case", "SAMPLE LOG OF 2004.ADI", {}},
      {"backslashes", "sub\\..\\" + source, {}},
      {"slashes", "sub/../" + source, {}},
      {"the working folder", ".\\" + source, {}},
      {"the long form", Narrow(L"\\\\?\\" + (dir_ / source).wstring()), {}},
      {"an 8.3 name", Narrow(fs::path(shortName).filename().wstring()),
       [&] {
         return shortName.empty() || fs::path(shortName).filename() == source
                    ? "this disk keeps no 8.3 names"
                    : "";
       }},
      {"a hard link", "hard.adi",
       [&] {
         return ::CreateHardLinkW((dir_ / "hard.adi").wstring().c_str(),
                                  (dir_ / source).wstring().c_str(), nullptr) != 0
                    ? ""
                    : "this disk makes no hard links";
       }},
      {"a symbolic link", "link.adi",
       [&] {
         // Wine's CreateSymbolicLinkW makes nothing; on Windows it needs developer mode.
         if (UnderWine()) return std::string("Wine makes no symbolic links");
         const std::wstring link = (dir_ / "link.adi").wstring();
         ::CreateSymbolicLinkW(link.c_str(), Wide(source).c_str(),
                               SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE);
         return std::string(
             fs::exists(link) ? "" : "no symbolic links can be made here (developer mode)");
       }},
      {"a junction", "junction\\" + source,
       [&] {
         if (UnderWine()) return std::string("Wine makes no junctions");
         const fs::path junction = dir_ / "junction";
         fs::create_directory(junction);
         const HANDLE folder =
             ::CreateFileW(junction.wstring().c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                           FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
         const std::wstring target = L"\\??\\" + dir_.wstring();
         std::vector<char> buffer(1024);
         struct MountPoint {
           DWORD tag;
           WORD length, reserved, nameOffset, nameLength, printOffset, printLength;
           WCHAR paths[1];
         };
         auto* point = reinterpret_cast<MountPoint*>(buffer.data());
         point->tag = IO_REPARSE_TAG_MOUNT_POINT;
         point->nameLength = static_cast<WORD>(target.size() * sizeof(WCHAR));
         point->printOffset = static_cast<WORD>(point->nameLength + sizeof(WCHAR));
         std::copy(target.begin(), target.end(), point->paths);
         point->length = static_cast<WORD>(8 + point->nameLength + 2 * sizeof(WCHAR));
         DWORD returned = 0;
         const bool made = ::DeviceIoControl(folder, FSCTL_SET_REPARSE_POINT, point,
                                             point->length + 8u, nullptr, 0, &returned, nullptr);
         ::CloseHandle(folder);
         return made ? "" : "this system makes no junctions (" + Reason(::GetLastError()) + ")";
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    if (row.arrange) {
      if (const std::string why = row.arrange(); !why.empty()) {
        std::cout << "[ SKIPPED  ] " << row.name << ": " << why << "\n";
        continue;
      }
    }
    for (const bool dry : {true, false}) {
      SCOPED_TRACE(dry ? "dry run" : "real run");
      std::vector<std::string> arguments = {"-o", row.output, source};
      if (dry) arguments.insert(arguments.begin(), "--dry-run");
      const Outcome outcome = Convert(arguments);
      EXPECT_EQ(outcome.status, 2);
      EXPECT_EQ(outcome.err, "qsomend: cannot write " + row.output +
                                 ": it is the same file as the source " + source + "\n");
      EXPECT_EQ(ReadBytes(dir_ / source), kLog);
    }
  }
}

// Names that differ only in case are one file on Windows, also for outputs not there yet.
TEST_F(WindowsDisk, NamesThatDifferOnlyInCaseAreOneFile) {
  const std::string other = "ADIF export\r\n<eoh>\r\n<call:5>QX3BB <eor>\r\n";
  WriteBytes(dir_ / "X.adi", kLog);
  WriteBytes(dir_ / "X_NEW.ADI", other);
  const Outcome first = Convert({"X.adi", "X_NEW.ADI"});
  EXPECT_EQ(first.status, 2);
  EXPECT_EQ(first.err,
            "qsomend: X.adi: cannot write X_new.adi: it is the same file as the source "
            "X_NEW.ADI\n");
  EXPECT_EQ(ReadBytes(dir_ / "X_NEW.ADI"), other);

  cli_.Empty();
  WriteBytes(dir_ / "LOG.ADI", kLog);
  WriteBytes(dir_ / "log.txt", other);
  const Outcome second = Convert({"LOG.ADI", "log.txt"});
  EXPECT_EQ(second.status, 2);
  EXPECT_EQ(second.err,
            "qsomend: log.txt: cannot write log_new.adi: it is also the output of LOG.ADI\n");
  EXPECT_NE(ReadBytes(dir_ / "LOG_new.ADI").find("QX2AA"), std::string::npos);
  EXPECT_EQ(Others({"LOG.ADI", "log.txt", "LOG_new.ADI"}), std::vector<std::string>{});
}

// NUL and CON are written into as /dev/null is, never replaced by a file of that name.
TEST_F(WindowsDisk, DevicesAreWrittenIntoNeverReplaced) {
  WriteBytes(dir_ / "s.adi", kLog);
  const Outcome nul =
      cli_.Run({"convert", "--no-settings", "--no-operator-field", "-o", "NUL", "s.adi"});
  EXPECT_EQ(nul.status, 0) << nul.err;
  EXPECT_EQ(nul.out.rfind("s.adi -> NUL: 1 record written", 0), 0u) << nul.out;
  // The console, where the program has one; without, CON cannot be opened and says so.
  const Outcome con = Convert({"-o", "CON", "s.adi"});
  if (con.status != 0) {
    EXPECT_EQ(con.status, 1);
    EXPECT_EQ(con.err.rfind("qsomend: cannot open CON: ", 0), 0u) << con.err;
  }
  EXPECT_EQ(Others({"s.adi"}), std::vector<std::string>{});
}

// Standard input and output carry the bytes as they are: no LF to CR LF, no end at Ctrl-Z, as
// `qsomend convert - < a.adi > b.adi` in cmd.exe.
TEST_F(WindowsDisk, StandardStreamsAreByteExact) {
  const std::string log = "ADIF export\n<eoh>\n<call:5>QX2AA <comment:7>a\x1a\nb\r\nc <eor>\n\x1a";
  WriteBytes(dir_ / "a.adi", log);
  const Outcome fromFile = Convert({"-o", "a_file.adi", "a.adi"});
  ASSERT_EQ(fromFile.status, 0) << fromFile.err;
  const std::string expected = ReadBytes(dir_ / "a_file.adi");
  EXPECT_NE(expected.find("<comment:7>a\x1a\nb\r\nc"), std::string::npos);
  const Outcome streamed = cli_.RunFrom("a.adi", With(kConvert, {"-"}));
  EXPECT_EQ(streamed.status, 0) << streamed.err;
  EXPECT_EQ(streamed.out, expected);
  // The summaries too: a line ends in LF, as on Linux.
  const Outcome summary = cli_.RunFrom(
      "a.adi", {"convert", "--no-settings", "--no-operator-field", "-o", "b.adi", "-"});
  EXPECT_EQ(summary.out,
            "standard input -> b.adi: 1 record written; added 0 frequency, 0 QSL via, 0 "
            "operator, 0 name, 0 QTH, 0 mode fields\n");
}

// Names in any script convert under their names, and messages name them as they are.
TEST_F(WindowsDisk, UnicodeNamesConvertUnderTheirNames) {
  const std::string names[] = {"\xc5\x81\xc3\xb3\x64\xc5\xba 2004", "\xe6\x9d\xb1\xe4\xba\xac"};
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const fs::path source = dir_ / Wide(name + ".adi");
    const fs::path output = dir_ / Wide(name + "_new.adi");
    WriteBytes(source, kLog);
    const Outcome outcome =
        cli_.Run({"convert", "--no-settings", "--no-operator-field", name + ".adi"});
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.out.rfind(name + ".adi -> " + name + "_new.adi: 1 record written", 0), 0u)
        << outcome.out;
    EXPECT_NE(ReadBytes(output).find("<call:5>QX2AA"), std::string::npos);
    const Outcome refused = Convert({"-o", name + ".adi", name + ".adi"});
    EXPECT_EQ(refused.err, "qsomend: cannot write " + name +
                               ".adi: it is the same file as the "
                               "source " +
                               name + ".adi\n");
  }
}

// A path past the 260 characters of old converts, given as the user types it.
TEST_F(WindowsDisk, PathsPastTwoHundredSixtyCharactersWork) {
  std::wstring deep = L"\\\\?\\" + fs::absolute(dir_).wstring();
  std::string relative;
  for (int i = 0; i < 6; ++i) {
    const std::string part(50, static_cast<char>('a' + i));
    deep += L"\\" + Wide(part);
    relative += part + "\\";
    ASSERT_NE(::CreateDirectoryW(deep.c_str(), nullptr), 0);
  }
  const std::wstring source = deep + L"\\log.adi";
  const HANDLE file = ::CreateFileW(source.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  DWORD put = 0;
  ::WriteFile(file, kLog.data(), static_cast<DWORD>(kLog.size()), &put, nullptr);
  ::CloseHandle(file);
  ASSERT_GT(fs::absolute(dir_).string().size() + relative.size(), 300u);
  const std::string absolute = (fs::absolute(dir_) / relative).string() + "log.adi";
  for (const std::string& path : {relative + "log.adi", absolute}) {
    SCOPED_TRACE(path.size());
    ::DeleteFileW((deep + L"\\log_new.adi").c_str());
    const Outcome outcome = Convert({path});
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_NE(::GetFileAttributesW((deep + L"\\log_new.adi").c_str()), INVALID_FILE_ATTRIBUTES);
  }
}

// A log another program holds open, an output that is read-only or held open, or a name
// longer than the disk takes: a message naming the file with the system's reason, nothing
// changed, and the next source converted; a dry run finds the same.
TEST_F(WindowsDisk, AFileThatCannotBeTakenIsNamedAndTheNextSourceConverts) {
  for (const char* name : {"held.adi", "readonly.adi", "busy.adi", "good.adi"}) {
    WriteBytes(dir_ / name, kLog);
  }
  WriteBytes(dir_ / "readonly_new.adi", "kept");
  WriteBytes(dir_ / "busy_new.adi", "kept");
  ASSERT_NE(
      ::SetFileAttributesW((dir_ / "readonly_new.adi").wstring().c_str(), FILE_ATTRIBUTE_READONLY),
      0);
  const std::string longName = std::string(252, 'x') + ".adi";
  {
    const HeldOpen source(dir_ / "held.adi");
    const HeldOpen output(dir_ / "busy_new.adi");
    for (const bool dry : {true, false}) {
      SCOPED_TRACE(dry ? "dry run" : "real run");
      std::vector<std::string> arguments = {"held.adi", "readonly.adi", "busy.adi", "good.adi"};
      if (dry) arguments.insert(arguments.begin(), "--dry-run");
      const Outcome outcome = Convert(arguments);
      EXPECT_EQ(outcome.status, 1);
      EXPECT_EQ(outcome.err,
                "qsomend: held.adi: cannot open held.adi: " + Reason(ERROR_SHARING_VIOLATION) +
                    "\n"
                    "qsomend: readonly.adi: cannot replace readonly_new.adi: " +
                    Reason(ERROR_ACCESS_DENIED) +
                    "\n"
                    "qsomend: busy.adi: cannot replace busy_new.adi: " +
                    Reason(ERROR_SHARING_VIOLATION) + "\n");
      EXPECT_EQ(fs::exists(dir_ / "good_new.adi"), !dry);
      const Outcome tooLong =
          Convert(dry ? std::vector<std::string>{"--dry-run", "-o", longName, "good.adi"}
                      : std::vector<std::string>{"-o", longName, "good.adi"});
      EXPECT_EQ(tooLong.status, 1);
      EXPECT_EQ(tooLong.err, "qsomend: cannot create " + longName + ": " +
                                 Reason(ERROR_FILENAME_EXCED_RANGE) + "\n");
    }
  }
  EXPECT_EQ(ReadBytes(dir_ / "busy_new.adi"), "kept");
  ::SetFileAttributesW((dir_ / "readonly_new.adi").wstring().c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(ReadBytes(dir_ / "readonly_new.adi"), "kept");
  // The system's own words, in one line without a closing full stop: "cannot VERB PATH: REASON".
  for (const DWORD code :
       {DWORD{ERROR_SHARING_VIOLATION}, DWORD{ERROR_ACCESS_DENIED}, DWORD{ERROR_FILE_NOT_FOUND}}) {
    const std::string reason = Reason(code);
    EXPECT_FALSE(reason.empty());
    EXPECT_EQ(reason.find_first_of("\r\n"), std::string::npos) << reason;
    EXPECT_NE(reason.back(), '.') << reason;
    EXPECT_EQ(reason.find("Windows error"), std::string::npos) << reason;
  }
}

// A portable copy (qsomend.exe on a USB stick with a qsomend.ini beside it) reads that file
// and not the one in APPDATA.
TEST_F(WindowsDisk, APortableCopyReadsTheSettingsBesideIt) {
  WriteBytes(dir_ / "s.adi", "ADIF export\r\n<eoh>\r\n<comment:8>op QX9OP <eor>\r\n");
  const fs::path stick = dir_.parent_path() / "stick";
  fs::create_directory(stick);
  fs::copy_file(CommandLineHarness::Program(), stick / "qsomend.exe");
  // APPDATA's: no operator field; beside the copy: QX9OP and the default QX7OP.
  fs::create_directories(cli_.SettingsHome() / "qsomend");
  WriteBytes(cli_.SettingsHome() / "qsomend" / "qsomend.ini", "FALSE\r\nFALSE\r\n-1\r\n");
  const auto run = [&](const std::string& program) {
    const Outcome outcome = cli_.Run({"convert", "-q", "s.adi"}, {{}, {}, program});
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    return ReadBytes(dir_ / "s_new.adi");
  };
  EXPECT_EQ(run({}).find("<operator:"), std::string::npos);
  WriteBytes(stick / "qsomend.ini", "\xef\xbb\xbfTRUE\r\nTRUE\r\n0\r\nQX7OP\r\nQX9OP\r\n");
  EXPECT_NE(run((stick / "qsomend.exe").string()).find("<operator:5>QX9OP"), std::string::npos);
}

}  // namespace
