// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/settings_file.h"

#include <cerrno>
#include <memory>

#include "engine/error.h"
#include "engine/line_reader.h"
#include "engine/text.h"

namespace qsomend {
namespace {

constexpr char kFolderName[] = "qsomend";
constexpr char kFileName[] = "qsomend.ini";
constexpr char kLineEnd[] = "\r\n";
constexpr int kIndexLine = 3;

// Windows editors start a UTF-8 file with it.
constexpr std::string_view kByteOrderMark = "\xef\xbb\xbf";

bool IsSwitchedOff(std::string_view line) {
  return LowerCase(line) == "false";
}

const char* SwitchText(bool on) {
  return on ? "TRUE" : "FALSE";
}

Error LineError(const std::string& path, int line, const std::string& what) {
  return Error("settings file " + path + ", line " + std::to_string(line) + ": " + what);
}

// The file read up to kLargestSettingsFile bytes (a device such as /dev/zero has no end);
// every failure a SettingsFileFailure.
class LimitedInput final : public InputFile {
 public:
  LimitedInput(InputFile& file, const std::string& path) : file_(file), path_(path) {}

  std::size_t Read(char* buffer, std::size_t size) override {
    std::size_t got = 0;
    try {
      got = file_.Read(buffer, size);
    } catch (const Error& error) {
      throw SettingsFileFailure(error.Message());
    }
    read_ += got;
    if (read_ > kLargestSettingsFile) {
      throw SettingsFileFailure(FileError("read", path_, EFBIG).Message());
    }
    return got;
  }

 private:
  InputFile& file_;
  const std::string& path_;
  std::size_t read_ = 0;
};

}  // namespace

#if defined(_WIN32)
std::string DefaultSettingsPath() {
  // A portable copy keeps its settings beside it.
  const std::string program = ProgramFolder();
  if (!program.empty()) {
    std::string beside = program + "\\" + kFileName;
    if (RealFileSystem().IsFile(beside)) return beside;
  }
  std::string base = EnvironmentVariable("APPDATA");
  // Without a profile the file goes beside the program rather than nowhere.
  if (base.empty()) base = program.empty() ? std::string(".") : program;
  return base + "\\" + kFolderName + "\\" + kFileName;
}
#else
std::string DefaultSettingsPath() {
  std::string base = EnvironmentVariable("XDG_CONFIG_HOME");
  if (base.empty() || base.front() != '/') {
    const std::string home = HomeFolder();
    // Without a home folder the file goes beside the working folder rather than nowhere.
    base = home.empty() ? std::string(".config") : home + "/.config";
  }
  if (base.back() != '/') base += '/';
  return base + kFolderName + "/" + kFileName;
}
#endif

void LoadSettings(Settings& settings, const std::string& path, FileSystem& files) {
  if (!files.IsFile(path)) {
    // Nothing there is the first start (a folder there is left to the save to report); a path
    // that cannot be looked into is not: what the file holds is unknown.
    const FileIdentity there = files.IdentifySource(path);
    if (there.kind == FileIdentity::Kind::kMissing && !NothingThere(there)) {
      throw SettingsFileFailure(FileError("open", path, there.error).Message());
    }
    return;
  }
  std::unique_ptr<InputFile> opened;
  try {
    opened = files.OpenRead(path);
  } catch (const Error& error) {
    throw SettingsFileFailure(error.Message());
  }
  LimitedInput file(*opened, path);
  LineReader reader(file);

  std::string firstLine = reader.ReadLine();
  if (firstLine.starts_with(kByteOrderMark)) firstLine.erase(0, kByteOrderMark.size());
  if (IsSwitchedOff(firstLine)) settings.UseOperatorField = false;
  if (IsSwitchedOff(reader.ReadLine())) settings.UseDefaultOperator = false;
  const std::string indexLine(reader.ReadLine());
  try {
    settings.DefaultOperatorIndex = ConvertNumber(indexLine);
  } catch (const Error& error) {
    throw LineError(path, kIndexLine, error.Message());
  }

  // One read even when the file ends after line 3; it yields an empty line, which is skipped.
  // A read that fails part-way keeps the entries read before it.
  std::vector<std::string> calls;
  try {
    for (;;) {
      const std::string line = reader.ReadLine();
      if (!line.empty() && line != " ") calls.emplace_back(line);
      if (reader.AtEnd()) break;
    }
  } catch (...) {
    settings.Operators.AddAll(std::move(calls));
    throw;
  }
  settings.Operators.AddAll(std::move(calls));

  const std::int32_t index = settings.DefaultOperatorIndex;
  if (index < 0) return;
  if (static_cast<std::size_t>(index) >= settings.Operators.Size()) {
    throw LineError(path, kIndexLine, "List index out of bounds (" + NumberText(index) + ")");
  }
  settings.DefaultOperator = settings.Operators.At(static_cast<std::size_t>(index));
}

void SaveSettings(const Settings& settings, const std::string& path, FileSystem& files) {
  std::string text;
  text.append(SwitchText(settings.UseOperatorField)).append(kLineEnd);
  text.append(SwitchText(settings.UseDefaultOperator)).append(kLineEnd);
  text.append(NumberText(settings.DefaultOperatorIndex)).append(kLineEnd);
  for (const std::string& call : settings.Operators.Entries()) text.append(call).append(kLineEnd);

  files.MakeFolders(FolderOf(path));
  // Replaced in one step, and on the disk before: a failed save leaves the old file whole.
  const std::unique_ptr<OutputFile> file = files.CreateOutput(path, {0666, true});
  file->Write(text);
  file->Commit();
}

std::string SetAsideSettings(const std::string& path, FileSystem& files) {
  const std::string aside = path + kSetAsideSuffix;
  if (files.IsFile(path)) files.Rename(path, aside);
  return aside;
}

OperatorSettings ReadOperatorSettings(const std::string& path, FileSystem& files) {
  Settings settings;
  LoadSettings(settings, path.empty() ? DefaultSettingsPath() : path, files);
  return ToOperatorSettings(settings);
}

}  // namespace qsomend
