// SPDX-License-Identifier: GPL-3.0-or-later
// Names that differ only in case on a disk that ignores case (a FAT image through fusefat, as
// a USB stick is): one file, for the outputs that are not there yet as for the sources, and
// every refusal that protects a source or an earlier output holds before anything is written.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/support/command_line.h"

namespace {

namespace fs = std::filesystem;

using qsomend::testing::CommandLineHarness;
using qsomend::testing::ReadBytes;
using qsomend::testing::ShellQuoted;
using qsomend::testing::WriteBytes;
using Files = std::map<std::string, std::string>;

const std::string kLog = "ADIF export\r\n<eoh>\r\n<call:5>QX2AA <band:3>20M <eor>\r\n";
const std::string kOther = "ADIF export\r\n<eoh>\r\n<call:5>QX3BB <band:3>40M <eor>\r\n";
constexpr long kFuse = 0x65735546;

bool Found(const char* program) {
  return std::system(("command -v " + std::string(program) + " >/dev/null 2>&1").c_str()) == 0;
}

class CaseBlindDisk : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* program : {"mkfs.vfat", "fusefat", "fusermount"}) {
      if (!Found(program)) GTEST_SKIP() << program << " is not installed (dosfstools, fusefat)";
    }
    const int fuse = ::open("/dev/fuse", O_RDWR);
    if (fuse < 0) GTEST_SKIP() << "no FUSE here: /dev/fuse cannot be opened";
    ::close(fuse);
    const fs::path image = cli_.Folder().parent_path() / "fat.img";
    fs::create_directory(fat_);
    const std::string make = "truncate -s 16M " + ShellQuoted(image.string()) + " && mkfs.vfat " +
                             ShellQuoted(image.string()) + " >/dev/null" + " && fusefat -o rw+ " +
                             ShellQuoted(image.string()) + " " + ShellQuoted(fat_.string()) +
                             " >/dev/null 2>&1";
    struct statfs disk {};
    if (std::system(make.c_str()) != 0 || ::statfs(fat_.c_str(), &disk) != 0 ||
        disk.f_type != kFuse) {
      GTEST_SKIP() << "a FAT image cannot be mounted through fusefat here";
    }
    mounted_ = true;
  }

  void TearDown() override {
    if (!mounted_) return;
    const std::string unmount = "fusermount -u " + ShellQuoted(fat_.string());
    EXPECT_EQ(std::system(unmount.c_str()), 0);
  }

  // What the FAT folder holds, by name, with the bytes of each.
  Files OnTheDisk() const {
    Files files;
    for (const auto& entry : fs::directory_iterator(fat_)) {
      files[entry.path().filename().string()] = ReadBytes(entry.path());
    }
    return files;
  }

  CommandLineHarness cli_;
  const fs::path fat_ = cli_.Folder() / "fat";
  bool mounted_ = false;
};

// The conversion of a log as the command line writes it.
std::string Converted(const CommandLineHarness& cli, const std::string& log) {
  cli.WriteFile("plain.adi", log);
  EXPECT_EQ(cli.Run({"convert", "-q", "--no-settings", "--no-operator-field", "plain.adi"}).status,
            0);
  return cli.ReadFile("plain_new.adi");
}

TEST_F(CaseBlindDisk, NamesThatDifferOnlyInCaseAreOneFile) {
  const std::string convertedLog = Converted(cli_, kLog);
  const std::string convertedOther = Converted(cli_, kOther);
  struct Row {
    const char* name;
    Files before;
    std::vector<std::string> arguments;
    int status;
    std::string err;
    Files after;  // of the real run; a dry run leaves the folder as it was
  };
  const Row rows[] = {
      {"another case of the source as its output",
       {{"LOG.ADI", kLog}},
       {"-o", "fat/Log.Adi", "fat/LOG.ADI"},
       2,
       "qsomend: cannot write fat/Log.Adi: it is the same file as the source fat/LOG.ADI\n",
       {{"LOG.ADI", kLog}}},
      {"an output that is a later source in another case, before that is read",
       {{"X.adi", kLog}, {"X_NEW.ADI", kOther}},
       {"fat/X.adi", "fat/X_NEW.ADI"},
       2,
       "qsomend: fat/X.adi: cannot write fat/X_new.adi: it is the same file as the source "
       "fat/X_NEW.ADI\n",
       {{"X.adi", kLog}, {"X_NEW.ADI", kOther}, {"X_NEW_new.ADI", convertedOther}}},
      {"two outputs that differ only in case, neither there yet",
       {{"LOG.ADI", kLog}, {"log.txt", kOther}},
       {"fat/LOG.ADI", "fat/log.txt"},
       2,
       "qsomend: fat/log.txt: cannot write fat/log_new.adi: it is also the output of "
       "fat/LOG.ADI\n",
       {{"LOG.ADI", kLog}, {"log.txt", kOther}, {"LOG_new.ADI", convertedLog}}},
  };
  for (const Row& row : rows) {
    for (const bool dry : {true, false}) {
      SCOPED_TRACE(std::string(row.name) + (dry ? ", dry run" : ""));
      for (const auto& entry : fs::directory_iterator(fat_)) fs::remove(entry.path());
      for (const auto& [name, bytes] : row.before) WriteBytes(fat_ / name, bytes);
      std::vector<std::string> arguments = {"convert", "-q", "--no-settings",
                                            "--no-operator-field"};
      if (dry) arguments.push_back("--dry-run");
      arguments.insert(arguments.end(), row.arguments.begin(), row.arguments.end());
      const auto outcome = cli_.Run(arguments);
      EXPECT_EQ(outcome.status, row.status);
      EXPECT_EQ(outcome.err, row.err);
      EXPECT_EQ(OnTheDisk(), dry ? row.before : row.after);
    }
  }
}

// The same names on a disk that tells case apart are two files: what counts is how the folder
// treats case, never the look of the names.
TEST(CaseSeeingDisk, NamesThatDifferInCaseAreTwoFiles) {
  const CommandLineHarness cli;
  struct statfs disk {};
  ASSERT_EQ(::statfs(cli.Folder().c_str(), &disk), 0);
  cli.WriteFile("LOG.ADI", kLog);
  if (fs::exists(cli.Path("log.adi"))) GTEST_SKIP() << "the temporary folder ignores case";
  const auto outcome = cli.Run(
      {"convert", "-q", "--no-settings", "--no-operator-field", "-o", "Log.Adi", "LOG.ADI"});
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.err, "");
  EXPECT_EQ(cli.ReadFile("LOG.ADI"), kLog);
  EXPECT_NE(cli.ReadFile("Log.Adi").find("<call:5>QX2AA"), std::string::npos);
}

}  // namespace
