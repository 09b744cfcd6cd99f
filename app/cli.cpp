// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/cli.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <memory>
#include <optional>
#include <ostream>
#include <sstream>

#include "app/change_report.h"
#include "engine/error.h"
#include "engine/escape.h"
#include "engine/run.h"
#include "engine/text.h"
#include "settings/operator_list.h"
#include "settings/settings.h"
#include "settings/settings_file.h"

namespace qsomend {
namespace {

constexpr int kFailed = 1;
constexpr int kUsage = 2;

struct Options {
  std::vector<std::string> operators;
  bool operatorsGiven = false;
  std::optional<std::string> defaultOperator;
  bool noOperatorField = false;
  bool noDefaultOperator = false;
  std::string settingsPath;
  bool noSettings = false;
  std::string output;
  std::string report;
  bool dryRun = false;
  bool adif3Modes = false;
  bool quiet = false;
  std::vector<std::string> sources;
};

// In the operator list's own order, as the window would hold them.
std::vector<std::string> InListOrder(const std::vector<std::string>& calls) {
  OperatorList list;
  for (const std::string& call : calls) list.Add(call);
  return list.Entries();
}

// A call as the window's Add makes it: without spaces at its ends, upper-cased (a to z only).
// Calls are matched case-sensitively, so "qx7op" would never meet the "QX7OP" of a comment.
void AddOperators(std::string_view list, std::vector<std::string>& calls) {
  std::size_t start = 0;
  for (;;) {
    const auto comma = list.find(',', start);
    std::string call = CallAsAdded(list.substr(start, comma - start));
    if (!call.empty()) calls.push_back(std::move(call));
    if (comma == std::string_view::npos) return;
    start = comma + 1;
  }
}

class UsageError : public Error {
 public:
  using Error::Error;
};

Options Parse(const std::vector<std::string>& arguments) {
  Options options;
  bool onlySources = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    const auto value = [&](const std::string& name) -> std::string {
      const auto equals = argument.find('=');
      if (equals != std::string::npos) return argument.substr(equals + 1);
      if (i + 1 >= arguments.size()) throw UsageError("option " + name + " needs a value");
      return arguments[++i];
    };
    const std::string name = argument.substr(0, argument.find('='));
    if (onlySources || argument.empty() || argument[0] != '-' || argument == "-") {
      if (argument == kStandardStream && std::find(options.sources.begin(), options.sources.end(),
                                                   argument) != options.sources.end()) {
        throw UsageError("only one SOURCE can be - (standard input)");
      }
      options.sources.push_back(argument);
    } else if (argument == "--") {
      onlySources = true;
    } else if (name == "--operators") {
      AddOperators(value(name), options.operators);
      options.operatorsGiven = true;
    } else if (name == "--default-operator") {
      options.defaultOperator = CallAsAdded(value(name));  // empty: none
    } else if (argument == "--no-operator-field") {
      options.noOperatorField = true;
    } else if (argument == "--no-default-operator") {
      options.noDefaultOperator = true;
    } else if (name == "--settings") {
      options.settingsPath = value(name);
      if (options.settingsPath.empty()) throw UsageError("option --settings needs a file");
    } else if (argument == "--no-settings") {
      options.noSettings = true;
    } else if (name == "--output" || name == "-o") {
      options.output = value(name);
      if (options.output.empty()) throw UsageError("option --output needs a file");
    } else if (name == "--report") {
      options.report = value(name);
      if (options.report.empty()) throw UsageError("option --report needs a file");
    } else if (argument == "--dry-run") {
      options.dryRun = true;
    } else if (argument == "--adif3-modes") {
      options.adif3Modes = true;
    } else if (argument == "-q" || argument == "--quiet") {
      options.quiet = true;
    } else {
      throw UsageError("unknown option " + argument);
    }
  }
  if (options.sources.empty()) throw UsageError("no SOURCE given");
  if (!options.output.empty() && options.sources.size() > 1) {
    throw UsageError("--output takes one SOURCE only");
  }
  if (options.noSettings && !options.settingsPath.empty()) {
    throw UsageError("--settings and --no-settings exclude each other");
  }
  const bool logToStandardOutput =
      options.output == kStandardStream ||
      (options.output.empty() && std::find(options.sources.begin(), options.sources.end(),
                                           kStandardStream) != options.sources.end());
  if (options.report == kStandardStream && logToStandardOutput && !options.dryRun) {
    throw UsageError("the report and the converted log cannot both go to standard output");
  }
  return options;
}

// A progress bar on a terminal, redrawn at most ten times a second, for runs that last.
class TerminalProgress final : public ProgressSink {
 public:
  TerminalProgress(std::ostream& err, std::string name, bool enabled)
      : err_(err), name_(std::move(name)), enabled_(enabled) {}
  ~TerminalProgress() override { Clear(); }
  TerminalProgress(const TerminalProgress&) = delete;
  TerminalProgress& operator=(const TerminalProgress&) = delete;

  void SetMaximum(std::int64_t maximum) override { maximum_ = maximum; }
  [[nodiscard]] bool Shown() const override { return enabled_; }
  void SetVisible(bool visible) override {
    if (!visible) Clear();
    started_ = Clock::now();
  }
  void SetPosition(std::int64_t position) override {
    if (!enabled_ || maximum_ <= 0) return;
    const auto now = Clock::now();
    if (now - started_ < std::chrono::milliseconds(500) ||
        now - drawn_ < std::chrono::milliseconds(100)) {
      return;
    }
    drawn_ = now;
    const auto percent = std::clamp<std::int64_t>(position * 100 / maximum_, 0, 100);
    const auto filled = static_cast<std::size_t>(percent * 30 / 100);
    err_ << "\rqsomend: " << EscapeControlBytes(name_) << " [" << std::string(filled, '#')
         << std::string(30 - filled, ' ') << "] " << percent << "%" << std::flush;
    shown_ = true;
  }

 private:
  using Clock = std::chrono::steady_clock;
  void Clear() {
    if (!shown_) return;
    err_ << "\r\x1b[K" << std::flush;
    shown_ = false;
  }

  std::ostream& err_;
  std::string name_;
  bool enabled_;
  bool shown_ = false;
  std::int64_t maximum_ = 0;
  Clock::time_point started_ = Clock::now();
  Clock::time_point drawn_{};
};

std::string Summary(const std::string& source, const RunResult& result, bool dryRun) {
  const RunCounts& c = result.counts;
  // A dry run writes nothing: it says what the conversion would do.
  std::ostringstream line;
  line << SourceName(source) << " -> " << OutputName(result.outputPath) << ": ";
  if (dryRun) {
    line << "would write " << c.records << (c.records == 1 ? " record" : " records")
         << "; would add ";
  } else {
    line << c.records << (c.records == 1 ? " record" : " records") << " written; added ";
  }
  line << c.frequency << " frequency, " << c.qslVia << " QSL via, " << c.operators << " operator, "
       << c.names << " name, " << c.qths << " QTH, " << c.modes << " mode fields";
  if (c.noHeader) line << "; no header";
  if (c.passedThrough > 0) {
    line << "; " << c.passedThrough << (c.passedThrough == 1 ? " record" : " records") << " "
         << (dryRun ? "would be copied" : "copied")
         << " untouched (a declared length runs past the record)";
  }
  if (c.unterminatedCopied) {
    line << "; last record has no <eor>, " << (dryRun ? "would be copied" : "copied")
         << " unconverted";
  }
  if (c.unusableLengths > 0) {
    line << "; " << c.unusableLengths << (c.unusableLengths == 1 ? " field" : " fields") << " "
         << (dryRun ? "would be left" : "left") << " as they stood (a length that cannot be used: ";
    for (std::size_t i = 0; i < c.unusablePlaces.size(); ++i) {
      line << (i > 0 ? ", " : "") << c.unusablePlaces[i];
    }
    if (c.unusableLengths > c.unusablePlaces.size()) line << ", ...";
    line << ")";
  }
  return line.str();
}

// The options that give what the operator check found missing: on a first run there is no
// settings file, and the window's message names no option.
std::string OptionsThatSupply(const std::string& refusal) {
  if (refusal == kNoDefaultOperatorMessage) {
    return " (give --default-operator CALL, or --no-default-operator)";
  }
  return " (give --operators CALL[,CALL...], or --no-operator-field)";
}

// An argument as messages name it: an empty one as the shell would write it.
std::string Named(const std::string& argument) {
  return argument.empty() ? "''" : SourceName(argument);
}

// One line to standard error, its text shown safely on a terminal.
void Say(std::ostream& err, const std::string& text) {
  err << "qsomend: " << EscapeControlBytes(text) << "\n";
}

// A message about a source, named by it: when several are given, and whenever the message
// names no file itself ("Source file not exists!").
std::string AboutSource(const std::string& source, const std::string& message, bool several) {
  const bool namesFile = message.starts_with("cannot ");
  return several || !namesFile ? Named(source) + ": " + message : message;
}

// Writes a line of the summaries; false when the stream refused it (a full disk, a closed
// pipe), errorCode then saying why as far as the system told.
bool WriteLine(std::ostream& stream, const std::string& line, int& errorCode) {
  errno = 0;
  stream << line << "\n" << std::flush;
  if (stream) return true;
  errorCode = errno != 0 ? errno : EIO;
  return false;
}

// Whether the file at path is one the report may replace: nothing yet, not a regular file
// (a FIFO, a device, a stream), empty, or a report (its first line is the report's header).
// Else why not.
std::string ReportRefusal(FileSystem& files, const std::string& path, const FileIdentity& file) {
  if (path == kStandardStream || file.kind != FileIdentity::Kind::kRegular) return {};
  std::string start;
  try {
    const std::unique_ptr<InputFile> input = files.OpenRead(path);
    char buffer[64];
    while (start.size() <= kChangeReportHeader.size()) {
      const std::size_t got = input->Read(buffer, sizeof buffer);
      if (got == 0) break;
      start.append(buffer, got);
    }
  } catch (const Error& error) {
    return error.Message();
  }
  if (start.empty()) return {};
  if (start.starts_with(kChangeReportHeader)) {
    const std::string_view rest = std::string_view(start).substr(kChangeReportHeader.size());
    if (rest.empty() || rest[0] == '\r' || rest[0] == '\n') return {};
  }
  return "cannot write " + path + ": it is neither empty nor a change report, so it is kept";
}

// Where a source's conversion goes: the given output, standard output for standard input, else
// the name derived from the source.
std::string OutputFor(const std::string& source, const Options& options) {
  if (!options.output.empty()) return options.output;
  if (source == kStandardStream) return kStandardStream;
  return DeriveOutputPath(source);
}

struct Planned {
  std::string source;
  std::string output;
  FileIdentity sourceFile;
  FileIdentity outputFile;
};

// Why the command must not convert source i, or empty: its output would replace another source
// of the command (maybe before that is read) or the output of an earlier one. Files are told
// apart as they stand before anything is converted.
std::string CommandRefusal(const std::vector<Planned>& plan, std::size_t i) {
  const Planned& own = plan[i];
  for (std::size_t j = 0; j < plan.size(); ++j) {
    if (j == i) continue;
    std::string refusal =
        OutputRefusal(own.outputFile, own.output, plan[j].sourceFile, plan[j].source);
    if (!refusal.empty()) return refusal;
  }
  for (std::size_t j = 0; j < i; ++j) {
    if (SameFile(own.outputFile, plan[j].outputFile)) {
      return "cannot write " + OutputName(own.output) + ": it is also the output of " +
             SourceName(plan[j].source);
    }
  }
  return {};
}

}  // namespace

std::string UsageText() {
  return "usage: qsomend [FILE]               open the window (FILE: the log to convert)\n"
         "       qsomend convert [options] [--] SOURCE...\n"
         "\n"
         "Converts DX4WIN ADIF logs. Each SOURCE is written to SOURCE_new.adi beside it\n"
         "(log.adi -> log_new.adi, log.txt -> log_new.adi); an existing file there is\n"
         "replaced only when the conversion succeeds. SOURCE - reads standard input and\n"
         "writes standard output (unless -o is given). A source whose output would be a\n"
         "source of the command, or the output of an earlier one, is refused.\n"
         "\n"
         "options:\n"
         "  --operators CALL[,CALL...]  operator calls to look for in comments (repeatable;\n"
         "                              replaces the list of the settings file); calls are\n"
         "                              trimmed and upper-cased, as the window adds them\n"
         "  --default-operator CALL     operator for records that name none\n"
         "  --no-operator-field         add no operator fields at all\n"
         "  --no-default-operator       add no default operator\n"
         "  --settings FILE             read the operator settings from FILE\n"
         "                              (default: the window's, " QSOMEND_SETTINGS_PLACE
         ")\n"
         "  --no-settings               start from no operators, both switches on\n"
         "  -o, --output FILE           write to FILE (one SOURCE only; - standard output)\n"
         "  --report FILE               write a CSV row for every change made to a record\n"
         "                              to FILE (- standard output)\n"
         "  --dry-run                   check and convert, print the summary, write no log\n"
         "  --adif3-modes               write PSK and PSK3 as mode PSK, submode PSK31\n"
         "  -q, --quiet                 print no summary line\n"
         "  -h, --help                  show this text\n"
         "      --version               show the version\n"
         "  --                          every argument after it is a SOURCE\n"
         "\n"
         "exit status: 0 all converted, 1 a conversion or file failed,\n"
         "             2 a usage error or a refused input\n";
}

int RunCommandLine(const std::vector<std::string>& arguments, CommandLineEnvironment& env) {
  // A usage error is one line and a pointer to the help, as GNU tools give it: the whole help
  // would bury the line that matters.
  const auto usageError = [&env](const std::string& message) {
    Say(env.err, message);
    env.err << "Try 'qsomend convert --help'.\n";
    return kUsage;
  };
  if (arguments.empty() || arguments[0] == "-h" || arguments[0] == "--help" ||
      arguments[0] == "help") {
    env.out << UsageText();
    return arguments.empty() ? kUsage : 0;
  }
  if (arguments[0] == "--version") {
    env.out << kVersionText << "\n";
    return 0;
  }
  if (arguments[0] != "convert") {
    const std::string& first = arguments[0];
    if (first.starts_with('-')) return usageError("unknown option " + first);
    // "qsomend PATH" opens the window with a log; a path that cannot be looked into is no
    // mistyped command, and the system says why. (An empty word names no path at all.)
    if (const FileIdentity there = env.files.IdentifySource(first);
        !first.empty() && there.kind == FileIdentity::Kind::kMissing && !NothingThere(there)) {
      Say(env.err, FileError("open", first, there.error).Message());
      return kFailed;
    }
    return usageError("unknown command " + Named(first));
  }
  const std::vector<std::string> rest(arguments.begin() + 1, arguments.end());
  // After "--" even "-h" is a source.
  const auto optionsEnd = std::find(rest.begin(), rest.end(), "--");
  if (std::find(rest.begin(), optionsEnd, "--help") != optionsEnd ||
      std::find(rest.begin(), optionsEnd, "-h") != optionsEnd) {
    env.out << UsageText();
    return 0;
  }
  if (std::find(rest.begin(), optionsEnd, "--version") != optionsEnd) {
    env.out << kVersionText << "\n";
    return 0;
  }

  Options options;
  try {
    options = Parse(rest);
  } catch (const UsageError& error) {
    return usageError(error.Message());
  }

  const auto applyOptions = [&options](OperatorSettings& settings) {
    if (options.operatorsGiven) {
      settings.Operators = InListOrder(options.operators);
    }
    if (options.defaultOperator) settings.DefaultOperator = *options.defaultOperator;
    if (options.noOperatorField) settings.UseOperatorField = false;
    if (options.noDefaultOperator) settings.UseDefaultOperator = false;
  };

  OperatorSettings settings;
  if (!options.noSettings && env.loadSettings) {
    const std::string& path = options.settingsPath;
    if (!path.empty() && !env.files.IsFile(path)) {
      const FileIdentity file = env.files.IdentifySource(path);
      const bool folder = file.kind == FileIdentity::Kind::kFolder;
      const bool missing = NothingThere(file);
      Say(env.err, FileError(folder ? "read" : "open", path,
                             folder    ? EISDIR
                             : missing ? ENOENT
                                       : file.error)
                       .Message());
      return missing || folder ? kUsage : kFailed;
    }
    try {
      settings = env.loadSettings(path);
    } catch (const SettingsFileFailure& error) {
      // What the file holds cannot be known: the options must not override settings unseen.
      Say(env.err, error.Message());
      return kFailed;
    } catch (const Error& error) {
      // A broken file stops only a run that needs it: the options may say everything.
      OperatorSettings fromOptions;
      applyOptions(fromOptions);
      if (!CheckOperatorSettings(fromOptions).empty()) {
        Say(env.err, error.Message() + " (use --settings FILE or --no-settings)");
        return kUsage;
      }
      Say(env.err, "warning: " + error.Message() + "; going on with the options alone");
      settings = OperatorSettings{};
    }
  }
  applyOptions(settings);

  if (const std::string refusal = CheckOperatorSettings(settings); !refusal.empty()) {
    Say(env.err, refusal + OptionsThatSupply(refusal));
    return kUsage;
  }

  std::vector<Planned> plan;
  for (const std::string& source : options.sources) {
    const std::string output = OutputFor(source, options);
    plan.push_back(
        {source, output, env.files.IdentifySource(source), env.files.IdentifyOutput(output)});
  }

  // Standard output that is a source ("convert s.adi >> s.adi") would grow it, by summaries or
  // the conversion, before or while it is read.
  const FileIdentity standardOutput = env.files.IdentifyOutput(kStandardStream);
  for (const Planned& planned : plan) {
    if (standardOutput.kind == FileIdentity::Kind::kMissing) break;  // closed, or no system's
    if (std::string refusal =
            OutputRefusal(standardOutput, kStandardStream, planned.sourceFile, planned.source);
        !refusal.empty()) {
      Say(env.err, refusal);
      return kUsage;
    }
  }

  // The converted log or the report may go to standard output, by "-" or by a name of it
  // (/dev/stdout): the summaries must not mix with them.
  const auto isStandardOutput = [&](const std::string& path, const FileIdentity& file) {
    return path == kStandardStream ||
           (file.kind != FileIdentity::Kind::kMissing && standardOutput.kind == file.kind &&
            standardOutput.device == file.device && standardOutput.inode == file.inode);
  };
  const bool logToStandardOutput =
      !options.dryRun && std::any_of(plan.begin(), plan.end(), [&](const Planned& planned) {
        return isStandardOutput(planned.output, planned.outputFile);
      });
  const FileIdentity reportFile =
      options.report.empty() ? FileIdentity{} : env.files.IdentifyOutput(options.report);
  std::ostream& summaries = logToStandardOutput || (!options.report.empty() &&
                                                    isStandardOutput(options.report, reportFile))
                                ? env.err
                                : env.out;

  std::unique_ptr<ChangeReport> report;
  if (!options.report.empty()) {
    // The report must not take the place of a source or of a converted log, a dry run's too,
    // nor of any file that is not a report.
    for (const Planned& planned : plan) {
      std::string refusal =
          OutputRefusal(reportFile, options.report, planned.sourceFile, planned.source);
      if (refusal.empty() && SameFile(reportFile, planned.outputFile)) {
        refusal = "cannot write " + OutputName(options.report) + ": it is also the output of " +
                  SourceName(planned.source);
      }
      if (!refusal.empty()) {
        Say(env.err, refusal);
        return kUsage;
      }
    }
    if (std::string refusal = ReportRefusal(env.files, options.report, reportFile);
        !refusal.empty()) {
      Say(env.err, refusal);
      return kUsage;
    }
    try {
      // It holds the calls, names and QTHs of its sources: it is no more open than the most
      // private of them (under the umask, as their conversions are).
      unsigned mode = 0666;
      for (const Planned& planned : plan) {
        if (planned.sourceFile.kind != FileIdentity::Kind::kMissing) {
          mode &= planned.sourceFile.mode;
        }
      }
      // A terminal (or another device) would take a log's control bytes for commands.
      const bool onTerminal = reportFile.kind == FileIdentity::Kind::kCharacterDevice;
      report = std::make_unique<ChangeReport>(env.files.CreateOutput(options.report, {mode, false}),
                                              onTerminal);
    } catch (const Error& error) {
      Say(env.err, error.Message());
      return kFailed;
    }
  }
  // A report that cannot be written is told once; the logs are still converted.
  const auto checkReport = [&](int& status) {
    if (!report) return;
    if (const std::string failure = report->NewFailure(); !failure.empty()) {
      Say(env.err, failure);
      status = std::max(status, kFailed);
    }
  };

  Conversion conversion;
  int status = 0;
  int summaryError = 0;  // why the summaries could not be written
  const bool several = options.sources.size() > 1;
  for (std::size_t i = 0; i < plan.size(); ++i) {
    const Planned& planned = plan[i];
    const auto about = [&](const std::string& message) {
      return AboutSource(planned.source, message, several);
    };
    if (const std::string refusal = CommandRefusal(plan, i); !refusal.empty()) {
      Say(env.err, about(refusal));
      status = std::max(status, kUsage);
      if (report) {
        report->StartSource(Named(planned.source));
        report->SourceRefused(refusal);
        checkReport(status);
      }
      continue;
    }
    if (report) report->StartSource(Named(planned.source));
    try {
      TerminalProgress progress(
          env.err, SourceName(planned.source),
          env.errIsTerminal && !options.quiet && planned.output != kStandardStream);
      RunRequest request{planned.source, planned.output};
      request.dryRun = options.dryRun;
      request.modes = options.adif3Modes ? ModeForm::kAdif3 : ModeForm::kPsk31;
      request.changes = report.get();
      const RunResult result = RunConversion(conversion, request, settings, progress, env.files);
      if (!result.refusal.empty()) {
        Say(env.err, about(result.refusal));
        status = std::max(status, kUsage);
        if (report) report->SourceRefused(result.refusal);
      } else {
        if (report) report->SourceConverted();
        if (!options.quiet && summaryError == 0 &&
            !WriteLine(summaries,
                       EscapeControlBytes(Summary(planned.source, result, options.dryRun)),
                       summaryError)) {
          Say(env.err, std::string("cannot write ") +
                           (&summaries == &env.out ? "standard output" : "standard error") + ": " +
                           SystemErrorText(summaryError));
          status = std::max(status, kFailed);
        }
      }
    } catch (const Error& error) {
      Say(env.err, about(error.Message()));
      if (report) report->SourceFailed(error.Message());
      status = std::max(status, kFailed);
    }
    checkReport(status);
  }
  if (report) {
    report->Finish();
    checkReport(status);
  }
  return status;
}

}  // namespace qsomend
