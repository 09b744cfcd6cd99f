// The conversion run: checks, header copy, record loop, atomic replacement of the output.
//
// Records are gathered from the source's lines: each line is added after one space (or,
// inside a value still owed bytes, after its own line-end bytes), and a record text ends at
// its first "<eor>". Gathered records are converted by RecordWorkers, on other cores where
// the machine has them. Memory stays bounded by the largest record, never by the file; only
// a header bound for a stream is held whole until it ends.
#include "engine/run.h"

#include <thread>

#include "engine/error.h"
#include "engine/line_reader.h"
#include "engine/record_workers.h"
#include "engine/record_writer.h"
#include "engine/source_scan.h"
#include "engine/tag_index.h"
#include "engine/tag_scan.h"
#include "engine/text.h"

namespace qsomend {
namespace {

constexpr std::string_view kCrLf = "\r\n";
constexpr std::size_t kFlushSize = 1 << 20;
constexpr std::uint64_t kProgressStep = 1 << 16;

std::size_t FindNoCase(std::string_view text, std::string_view lowerPattern) {
  const std::int64_t found = SearchNoCase(lowerPattern, text);
  return found == 0 ? std::string_view::npos : static_cast<std::size_t>(found - 1);
}

class Run {
 public:
  Run(Conversion& conversion, const OperatorSettings& settings, OutputFile& output,
      ProgressSink& progress, unsigned workers, std::size_t batchBytes)
      : conversion_(conversion),
        output_(output),
        progress_(progress),
        holdHeader_(!output.Replaceable()),
        batchBytes_(batchBytes),
        workers_(settings, workers, batchBytes, conversion.BandText),
        write_([this](std::string_view bytes) {
          Finish();
          output_.Write(bytes);
        }) {
    buffer_.reserve(kFlushSize + (1 << 16));
  }

  // False when the source ends before its header does: nothing has reached the output then.
  bool CopyHeader(LineReader& reader) {
    for (;;) {
      const std::string_view line = reader.ReadLine();
      ++line_;
      const std::size_t end = FindNoCase(line, "<eoh>");
      if (end == std::string_view::npos) {
        Put(line);
        if (reader.AtEnd()) return false;
        continue;
      }
      std::string rest(line.substr(0, end));
      const std::string_view after = line.substr(end + 5);
      // A record that starts on the header-end line belongs to the records, not the header.
      const std::size_t lt = after.find('<');
      rest.append(after.substr(0, lt));
      Put(rest);
      Put(kConverterLine);
      Put("<eoh>");
      holdHeader_ = false;
      conversion_.RecordText.clear();
      if (lt != std::string_view::npos) Feed(after.substr(lt), reader.LineEnd());
      return true;
    }
  }

  void RecordLoop(LineReader& reader) {
    progress_.SetVisible(true);
    std::int64_t lines = 0;
    std::uint64_t reported = 0;
    // Nothing is read past the end, also when the header-end line was the last: a record cut
    // off there is copied as any other.
    while (!reader.AtEnd()) {
      const std::string_view line = reader.ReadLine();
      ++lines;
      ++line_;
      if (reader.Consumed() - reported >= kProgressStep) {
        reported = reader.Consumed();
        progress_.SetPosition(lines);
      }
      Feed(line, reader.LineEnd());
    }
    progress_.SetPosition(lines);
    workers_.Collect(write_, conversion_.Counts, true);
    conversion_.BandText = workers_.Band();

    // A last record cut short keeps its text when it holds a field at all.
    std::string& record = conversion_.RecordText;
    if (record.find('<') != std::string::npos) {
      conversion_.Counts.unterminatedCopied = true;
      Write();
    }
    record.clear();
  }

  void Finish() {
    if (!buffer_.empty()) output_.Write(buffer_);
    buffer_.clear();
  }

  [[nodiscard]] const std::string& Band() const { return workers_.Band(); }

 private:
  void Put(std::string_view line) {
    buffer_.append(line);
    buffer_.append(kCrLf);
    if (buffer_.size() >= kFlushSize && !holdHeader_) Finish();
  }

  // Adds one source line (or the part of one that starts a record) to the record text and
  // converts every record that ends on it.
  void Feed(std::string_view line, std::string_view lineEnd) {
    std::string& record = conversion_.RecordText;
    std::size_t from = 0;
    for (;;) {
      if (record.empty()) {
        record += ' ';
        index_.Reset();
        firstLine_ = line_;
        lineStarts_.clear();
      } else {
        index_.Extend(record);
        // A line break inside a declared value is part of the value.
        if (index_.InsideValue() && !previousEnd_.empty()) {
          record += previousEnd_;
        } else {
          record += ' ';
        }
        // A field left as it stood is named by the line its "<" stands on: only lines that
        // hold a "<" need noting, which keeps a record of many empty lines small.
        if (line.find('<') != std::string_view::npos) lineStarts_.push_back({record.size(), line_});
      }
      const std::size_t eor = FindEndTag(line, from);
      if (eor == std::string_view::npos) {
        record.append(line.substr(from));
        break;
      }
      // A record text ends at its first "<eor>"; a "<" after it starts the next record.
      const std::size_t next = line.find('<', eor + 5);
      const std::size_t end = record.size() + (eor - from);
      record.append(line.substr(from, next == std::string_view::npos ? next : next - from));
      Convert(end);
      if (next == std::string_view::npos) break;
      from = next;
    }
    previousEnd_ = lineEnd;
  }

  void Convert(std::size_t end) {
    // A record larger than a batch is not copied around: it is converted here, in its turn.
    const RecordLines lines{firstLine_, lineStarts_.data(), lineStarts_.size()};
    if (conversion_.RecordText.size() >= batchBytes_) {
      workers_.ConvertAlone(conversion_.RecordText, end, index_, lines, write_, conversion_.Counts);
      conversion_.RecordText.clear();
      return;
    }
    const bool closed = workers_.Add(conversion_.RecordText, end, index_, lines);
    conversion_.RecordText.clear();
    if (closed) workers_.Collect(write_, conversion_.Counts, false);
  }

  void Write() {
    // The index followed the text as it was gathered: finish it rather than scan it again.
    index_.Finish(conversion_.RecordText);
    WriteRecord(conversion_.RecordText, index_, buffer_);
    conversion_.RecordText.clear();
    ++conversion_.Counts.records;
    if (buffer_.size() >= kFlushSize) Finish();
  }

  Conversion& conversion_;
  OutputFile& output_;
  ProgressSink& progress_;
  // A stream cannot take back what it was given: a source without a header end must reach it
  // with nothing.
  bool holdHeader_;
  std::size_t batchBytes_;
  RecordWorkers workers_;
  std::function<void(std::string_view)> write_;
  std::string buffer_;
  TagIndex index_;                // follows the record being gathered
  std::string_view previousEnd_;  // always one of the reader's static line ends
  std::uint64_t line_ = 0;        // source lines read so far
  // The lines the record being gathered came from.
  std::uint64_t firstLine_ = 0;
  std::vector<LineStart> lineStarts_;
};

}  // namespace

std::string CheckOperatorSettings(const OperatorSettings& settings) {
  if (settings.UseOperatorField && settings.UseDefaultOperator &&
      settings.DefaultOperator.empty()) {
    return kNoDefaultOperatorMessage;
  }
  if (settings.UseOperatorField && settings.Operators.empty()) return kEmptyOperatorListMessage;
  return {};
}

std::string DeriveOutputPath(std::string_view sourcePath) {
  std::string path(sourcePath);
  if (path.size() >= 4 && LowerCase(path.substr(path.size() - 4)) == ".adi") {
    path.insert(path.size() - 4, "_new");
    return path;
  }
  const auto slash = path.find_last_of('/');
  const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  const auto point = path.find('.', nameStart);
  if (point != std::string::npos) path.erase(point);
  return path + "_new.adi";
}

RunResult RunConversion(Conversion& conversion, const RunRequest& request,
                        const OperatorSettings& settings, ProgressSink& progress,
                        FileSystem& files) {
  RunResult result;
  result.refusal = CheckOperatorSettings(settings);
  if (!result.refusal.empty()) return result;
  if (request.sourcePath.empty()) {
    result.refusal = kNoSourceMessage;
    return result;
  }
  const std::string& source = request.sourcePath;
  if (!files.IsFile(source)) {
    result.refusal = kSourceMissingMessage;
    return result;
  }
  result.outputPath = request.outputPath.empty() ? DeriveOutputPath(source) : request.outputPath;

  // Opened once and read once, so a pipe works and a file that changes meanwhile is read as
  // one whole.
  const auto input = files.OpenRead(source);
  const FileIdentity sourceFile = input->Identity();
  result.refusal =
      OutputRefusal(files.IdentifyOutput(result.outputPath), result.outputPath, sourceFile, source);
  if (!result.refusal.empty()) return result;
  std::int64_t lines = 0;
  if (progress.Shown()) {
    if (const auto again = input->ReadAgain()) lines = CountLines(*again);
  }
  progress.SetMaximum(lines);

  conversion.Counts = {};
  // As cp does: the source's permission bits, under the umask. The output is not forced to
  // the disk: it can always be made again from the source, which is never written, and
  // waiting for the disk would double the time of a large conversion.
  const auto output = files.CreateOutput(result.outputPath, {sourceFile.mode, false});
  try {
    {
      LineReader reader(*input);
      const unsigned cores = std::thread::hardware_concurrency();
      // The reading thread converts batches too whenever it is ahead: one worker fewer than
      // cores keeps every core busy without threads taking turns on one.
      const unsigned workers = request.workers >= 0 ? static_cast<unsigned>(request.workers)
                               : cores > 1          ? cores - 1
                                                    : 0;
      Run run(conversion, settings, *output, progress, workers, request.batchBytes);
      try {
        if (!run.CopyHeader(reader)) {
          conversion.RecordText.clear();
          result.refusal = kNoHeaderEndMessage;
          return result;
        }
        run.RecordLoop(reader);
        run.Finish();
      } catch (...) {
        // The band carries on to the next run as it stood at the failing record.
        conversion.BandText = run.Band();
        throw;
      }
    }
    output->Commit();
  } catch (...) {
    conversion.RecordText.clear();
    progress.SetVisible(false);
    throw;
  }
  progress.SetVisible(false);
  result.counts = conversion.Counts;
  return result;
}

}  // namespace qsomend
