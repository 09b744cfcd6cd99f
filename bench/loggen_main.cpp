// SPDX-License-Identifier: GPL-3.0-or-later
// qsomend-loggen: writes a generated DX4WIN-style log for benchmarks.
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "bench/log_generator.h"

namespace {

using qsomend::bench::Shape;

// Turns the command line into one WriteLog call, whose bytes go to a file or to standard output.
// main reads the options, FileOutput passes the generator's bytes to a FILE and remembers the
// first failure, and success is judged only after the stream has been flushed or closed. The
// summary and the error messages go to standard error, so they never mix with a log on standard
// output. The exit code is 0 for success or help, 1 for a file error and 2 for a bad command line.
constexpr char kUsage[] =
    "usage: qsomend-loggen [--size BYTES] [--seed N] [--shape SHAPE] [--output FILE]\n"
    "  --size BYTES   bytes after the header (suffix K, M or G: binary multiples); default 1M\n"
    "  --seed N       the same seed gives the same bytes; default 1\n"
    "  --shape SHAPE  normal (default), one-record, space-runs, long-line, no-eor,\n"
    "                 empty-lines, lt-runs, headless\n"
    "  --output FILE  default: standard output\n";

class FileOutput final : public qsomend::bench::Output {
 public:
  explicit FileOutput(std::FILE* file) : file_(file) {}
  void Write(std::string_view bytes) override {
    // Write returns nothing to its caller, so after a failure later bytes are dropped here, and
    // the first error stays the one reported.
    if (failed_) return;
    if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) {
      failed_ = true;
      error_ = errno;
    }
  }
  [[nodiscard]] bool failed() const { return failed_; }
  [[nodiscard]] int error() const { return error_; }

 private:
  // Borrowed: main opens the stream and closes or flushes it.
  std::FILE* file_;
  bool failed_ = false;
  int error_ = 0;
};

// Returns the exit code, so main can report and leave in one statement.
int Usage(const char* problem) {
  std::fprintf(stderr, "qsomend-loggen: %s\n%s", problem, kUsage);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::uint64_t size = std::uint64_t{1} << 20;
  std::uint64_t seed = 1;
  Shape shape = Shape::kNormal;
  std::string outputPath;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "-h" || arg == "--help") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    // From here on each option takes a value, so this test comes before the name is looked at: an
    // unknown option at the end of the line is reported as a missing value.
    if (i + 1 >= argc) return Usage(("missing value after " + std::string(arg)).c_str());
    const std::string_view value = argv[++i];
    if (arg == "--size") {
      const auto parsed = qsomend::bench::ParseSize(value);
      if (!parsed) return Usage("--size wants a number of bytes, such as 200M");
      size = *parsed;
    } else if (arg == "--seed") {
      const auto parsed = qsomend::bench::ParseSize(value);
      // ParseSize also takes suffixes, so the last character has to be a digit: "4K" would parse
      // as 4096 but is no seed.
      if (!parsed || !std::isdigit(static_cast<unsigned char>(value.back()))) {
        return Usage("--seed wants a number");
      }
      seed = *parsed;
    } else if (arg == "--shape") {
      const auto parsed = qsomend::bench::ParseShape(value);
      if (!parsed) return Usage("unknown shape");
      shape = *parsed;
    } else if (arg == "--output") {
      outputPath = value;
    } else {
      return Usage(("unknown option " + std::string(arg)).c_str());
    }
  }

  // Binary mode keeps the CR LF pairs as generated on platforms that translate line ends.
  std::FILE* file = outputPath.empty() ? stdout : std::fopen(outputPath.c_str(), "wb");
  if (file == nullptr) {
    std::fprintf(stderr, "qsomend-loggen: %s: %s\n", outputPath.c_str(), std::strerror(errno));
    return 1;
  }
  FileOutput output(file);
  const qsomend::bench::LogStats stats = qsomend::bench::WriteLog(shape, size, seed, output);
  // Buffered bytes may reach the disk only now, so a full disk can first show up here.
  const bool closeFailed = outputPath.empty() ? std::fflush(file) != 0 : std::fclose(file) != 0;
  if (output.failed() || closeFailed) {
    // A failed write comes before a failed close, as its error was saved when it happened; errno
    // may have changed since.
    const int code = output.failed() ? output.error() : errno;
    std::fprintf(stderr, "qsomend-loggen: %s: %s\n",
                 outputPath.empty() ? "standard output" : outputPath.c_str(), std::strerror(code));
    return 1;
  }
  std::fprintf(stderr, "qsomend-loggen: %s, seed %llu: %llu bytes, %llu records",
               std::string(qsomend::bench::ShapeName(shape)).c_str(),
               static_cast<unsigned long long>(seed), static_cast<unsigned long long>(stats.bytes),
               static_cast<unsigned long long>(stats.records));
  if (shape == Shape::kSpaceRuns) {
    std::fprintf(stderr, ", %llu \"  <\" runs", static_cast<unsigned long long>(stats.spaceRuns));
  }
  std::fputc('\n', stderr);
  return 0;
}
