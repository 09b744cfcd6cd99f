#include "app/cli.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <ostream>
#include <sstream>

#include "engine/error.h"
#include "engine/run.h"
#include "engine/text.h"
#include "settings/operator_list.h"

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
std::string AsAdded(std::string_view call) {
  const auto first = call.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return UpperCase(call.substr(first, call.find_last_not_of(' ') - first + 1));
}

void AddOperators(std::string_view list, std::vector<std::string>& calls) {
  std::size_t start = 0;
  for (;;) {
    const auto comma = list.find(',', start);
    std::string call = AsAdded(list.substr(start, comma - start));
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
      options.sources.push_back(argument);
    } else if (argument == "--") {
      onlySources = true;
    } else if (name == "--operators") {
      AddOperators(value(name), options.operators);
      options.operatorsGiven = true;
    } else if (name == "--default-operator") {
      options.defaultOperator = AsAdded(value(name));  // empty: none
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
    err_ << "\rqsomend: " << name_ << " [" << std::string(filled, '#')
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

std::string Summary(const std::string& source, const RunResult& result) {
  const RunCounts& c = result.counts;
  std::ostringstream line;
  line << source << " -> " << result.outputPath << ": " << c.records
       << (c.records == 1 ? " record" : " records") << " written; added " << c.frequency
       << " frequency, " << c.qslVia << " QSL via, " << c.operators << " operator, " << c.names
       << " name, " << c.qths << " QTH, " << c.modes << " mode fields";
  if (c.passedThrough > 0) {
    line << "; " << c.passedThrough << (c.passedThrough == 1 ? " record" : " records")
         << " copied untouched (a declared length runs past the record)";
  }
  if (c.unterminatedCopied) line << "; last record has no <eor>, copied unconverted";
  if (c.unusableLengths > 0) {
    line << "; " << c.unusableLengths << (c.unusableLengths == 1 ? " field" : " fields")
         << " left as they stood (a length that cannot be used: ";
    for (std::size_t i = 0; i < c.unusablePlaces.size(); ++i) {
      line << (i > 0 ? ", " : "") << c.unusablePlaces[i];
    }
    if (c.unusableLengths > c.unusablePlaces.size()) line << ", ...";
    line << ")";
  }
  return line.str();
}

}  // namespace

std::string UsageText() {
  return "usage: qsomend                      open the window\n"
         "       qsomend convert [options] SOURCE...\n"
         "\n"
         "Converts DX4WIN ADIF logs. Each SOURCE is written to SOURCE_new.adi beside it\n"
         "(log.adi -> log_new.adi, log.txt -> log_new.adi); an existing file there is\n"
         "replaced only when the conversion succeeds.\n"
         "\n"
         "options:\n"
         "  --operators CALL[,CALL...]  operator calls to look for in comments (repeatable;\n"
         "                              replaces the list of the settings file); calls are\n"
         "                              trimmed and upper-cased, as the window adds them\n"
         "  --default-operator CALL     operator for records that name none\n"
         "  --no-operator-field         add no operator fields at all\n"
         "  --no-default-operator       add no default operator\n"
         "  --settings FILE             read the operator settings from FILE\n"
         "                              (default: the window's, ~/.config/qsomend/qsomend.ini)\n"
         "  --no-settings               start from no operators, both switches on\n"
         "  -o, --output FILE           write to FILE (one SOURCE only)\n"
         "  -q, --quiet                 print no summary line\n"
         "  -h, --help                  show this text\n"
         "      --version               show the version\n"
         "\n"
         "exit status: 0 all converted, 1 a conversion or file failed,\n"
         "             2 a usage error or a refused input\n";
}

int RunCommandLine(const std::vector<std::string>& arguments, CommandLineEnvironment& env) {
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
    env.err << "qsomend: unknown command " << arguments[0] << "\n" << UsageText();
    return kUsage;
  }
  const std::vector<std::string> rest(arguments.begin() + 1, arguments.end());
  if (std::find(rest.begin(), rest.end(), "--help") != rest.end() ||
      std::find(rest.begin(), rest.end(), "-h") != rest.end()) {
    env.out << UsageText();
    return 0;
  }

  Options options;
  try {
    options = Parse(rest);
  } catch (const UsageError& error) {
    env.err << "qsomend: " << error.Message() << "\n" << UsageText();
    return kUsage;
  }

  OperatorSettings settings;
  if (!options.noSettings && env.loadSettings) {
    if (!options.settingsPath.empty() && !env.files.IsFile(options.settingsPath)) {
      env.err << "qsomend: settings file " << options.settingsPath << ": File not found\n";
      return kUsage;
    }
    try {
      settings = env.loadSettings(options.settingsPath);
    } catch (const Error& error) {
      env.err << "qsomend: settings file"
              << (options.settingsPath.empty() ? "" : " " + options.settingsPath) << ": "
              << error.Message() << " (use --no-settings to start without it)\n";
      return kUsage;
    }
  }
  if (options.operatorsGiven) {
    settings.Operators = InListOrder(options.operators);
  }
  if (options.defaultOperator) settings.DefaultOperator = *options.defaultOperator;
  if (options.noOperatorField) settings.UseOperatorField = false;
  if (options.noDefaultOperator) settings.UseDefaultOperator = false;

  if (const std::string refusal = CheckOperatorSettings(settings); !refusal.empty()) {
    env.err << "qsomend: " << refusal << "\n";
    return kUsage;
  }

  Conversion conversion;
  int status = 0;
  const bool several = options.sources.size() > 1;
  for (const std::string& source : options.sources) {
    const std::string prefix = "qsomend: " + (several ? source + ": " : std::string());
    try {
      TerminalProgress progress(env.err, source, env.errIsTerminal && !options.quiet);
      const RunResult result =
          RunConversion(conversion, {source, options.output}, settings, progress, env.files);
      if (!result.refusal.empty()) {
        env.err << prefix << result.refusal << "\n";
        status = std::max(status, kUsage);
        continue;
      }
      if (!options.quiet) env.out << Summary(source, result) << "\n";
    } catch (const Error& error) {
      env.err << prefix << error.Message() << "\n";
      status = std::max(status, kFailed);
    }
  }
  return status;
}

}  // namespace qsomend
