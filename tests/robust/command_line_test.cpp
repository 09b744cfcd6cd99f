// Bad input through the built `qsomend` binary on the real file system: paths that are no
// file, an output folder that is gone, a line of 100 MB.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/adif_reader.h"

namespace {

namespace fs = std::filesystem;

struct Result {
  int status = -1;
  std::string out;
  std::string err;
};

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteAll(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

class CommandLine : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* binary = std::getenv("QSOMEND_BINARY");
    ASSERT_NE(binary, nullptr) << "QSOMEND_BINARY names the qsomend program";
    binary_ = binary;
    char pattern[] = "/tmp/qsomend-robust-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }

  // shell: commands run in front of the program, such as limits it starts with.
  Result Run(const std::vector<std::string>& arguments, const std::string& shell = "") {
    std::string command = shell + "'" + binary_ + "'";
    for (const auto& argument : arguments) command += " '" + argument + "'";
    command += " >'" + (dir_ / "stdout").string() + "' 2>'" + (dir_ / "stderr").string() + "'";
    Result result;
    const int raw = std::system(command.c_str());
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    result.out = ReadAll(dir_ / "stdout");
    result.err = ReadAll(dir_ / "stderr");
    fs::remove(dir_ / "stdout");
    fs::remove(dir_ / "stderr");
    return result;
  }

  // Files in the folder other than the named ones.
  std::vector<std::string> Others(const std::vector<std::string>& known) {
    std::vector<std::string> others;
    for (const auto& entry : fs::recursive_directory_iterator(dir_)) {
      const std::string name = entry.path().lexically_relative(dir_).string();
      if (std::find(known.begin(), known.end(), name) == known.end()) others.push_back(name);
    }
    return others;
  }

  std::string binary_;
  fs::path dir_;
};

TEST_F(CommandLine, PathsThatAreNoFileAreRefused) {
  fs::create_directory(dir_ / "folder.adi");
  struct Row {
    std::string name;
    std::string source;
  };
  for (const Row& row : {Row{"a missing source", (dir_ / "missing.adi").string()},
                         Row{"a source that is a folder", (dir_ / "folder.adi").string()}}) {
    SCOPED_TRACE(row.name);
    const Result result = Run({"convert", "--no-settings", "--no-operator-field", row.source});
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err, "qsomend: Source file not exists!\n");
    EXPECT_EQ(Others({"folder.adi"}), std::vector<std::string>{});
  }
}

TEST_F(CommandLine, AnOutputFolderThatIsGoneFailsWithoutLeavingFiles) {
  WriteAll(dir_ / "log.adi", "<eoh>\r\n<call:5>QX2AA <eor>\r\n");
  const Result result = Run({"convert", "--no-settings", "--no-operator-field", "-o",
                             (dir_ / "gone" / "out.adi").string(), (dir_ / "log.adi").string()});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "qsomend: File not found\n");
  EXPECT_EQ(Others({"log.adi"}), std::vector<std::string>{});
}

TEST_F(CommandLine, AnExistingOutputStaysWhenTheRunFails) {
  std::string log = "<eoh>\r\n";
  for (int i = 0; i < 200; ++i) log += "<call:5>QX2AA <mode:3>PSK <eor>\r\n";
  WriteAll(dir_ / "log.adi", log);
  WriteAll(dir_ / "log_new.adi", "keep me");
  // Files may grow to a few KiB only: writing the output fails half-way.
  const Result result =
      Run({"convert", "--no-settings", "--no-operator-field", (dir_ / "log.adi").string()},
          "ulimit -f 4; trap '' XFSZ; ");
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err.rfind("qsomend: ", 0), 0U) << result.err;
  EXPECT_EQ(ReadAll(dir_ / "log_new.adi"), "keep me");
  EXPECT_EQ(Others({"log.adi", "log_new.adi"}), std::vector<std::string>{});
}

// One line of 100 MB: a record whose one value fills it. The value comes out byte for byte and
// the comment after it is still converted.
TEST_F(CommandLine, AHundredMegabyteLineIsConverted) {
  const std::size_t size = 100u << 20;
  std::string value(size, 'x');
  for (std::size_t i = 0; i < size; i += 4099) value[i] = "<> \xe9:"[i % 5];
  WriteAll(dir_ / "huge.adi", "<eoh>\r\n<call:5>QX2AA <app_x_memo:" + std::to_string(size) + ">" +
                                  value + " <band:3>20M <comment:12>14.025 hello <eor>\r\n");
  const Result result =
      Run({"convert", "--no-settings", "--no-operator-field", "-q", (dir_ / "huge.adi").string()});
  EXPECT_EQ(result.status, 0) << result.err;
  const std::string output = ReadAll(dir_ / "huge_new.adi");
  const std::string tag = "<app_x_memo:" + std::to_string(size) + ">";
  const auto at = output.find(tag);
  ASSERT_NE(at, std::string::npos);
  EXPECT_TRUE(output.compare(at + tag.size(), size, value) == 0) << "the value changed";
  const auto log = qsomend::testing::ReadAdif(output);
  ASSERT_EQ(log.records.size(), 1u);
  std::vector<std::string> names;
  for (const auto& field : log.records[0].fields) names.push_back(field.name);
  EXPECT_EQ(names, (std::vector<std::string>{"call", "app_x_memo", "band", "freq", "comment"}));
  EXPECT_EQ(log.records[0].fields.back().value, "hello");
}

}  // namespace
