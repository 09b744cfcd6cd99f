// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/review_behaviour.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <iterator>
#include <new>
#include <numeric>
#include <utility>

#include "engine/error.h"
#include "engine/escape.h"
#include "engine/record_writer.h"
#include "engine/text.h"
#include "window/text_order.h"
#include "window/texts.h"

namespace qsomend {
namespace {

// Keeps a run's change rows in place and works on lists of their indices: sorted_ orders the
// report's rows, shown_ is the part the filter keeps, and a table position is an index into
// shown_. Sort rebuilds both lists, Filter only shown_, and both then have the face redraw and
// empty the panes. The constructor fills the lists without calling the face, so Start gives the
// first display. The cells, the panes, Copy and the CSV save turn a table position back into a
// report row through RowAt.
const char* const kKindNames[kChangeKinds] = {
    "Frequency", "QSL via", "Operator", "Name and QTH", "Mode", "Comment", "Left as it stood",
};

// What a review reads of a change's record, taken in this one place.
struct RecordFields {
  std::int64_t firstLine;
  std::int64_t lastLine;
  std::uint64_t outputStart;
  std::uint64_t outputEnd;
  std::string_view call;
  std::string_view qsoDate;
  std::string_view timeOn;
};

// The texts in the result are views, so it must not be kept longer than the rows it was taken
// from.
RecordFields FieldsOf(const ChangeRows& rows, std::size_t record) {
  const auto& fields = rows.Records()[record];
  return {fields.firstLine, fields.lastLine, fields.outputStart, fields.outputEnd,
          fields.call,      fields.qsoDate,  fields.timeOn};
}

RecordFields FieldsOf(const ChangeRows& rows, const ChangeRows::Row& row) {
  return FieldsOf(rows, row.record);
}

// The items 0 to count - 1 ordered by their numbers, ties in their own order.
std::vector<std::size_t> OrderByNumber(std::size_t count,
                                       const std::function<std::int64_t(std::size_t)>& numberOf,
                                       bool descending) {
  // Each number is fetched once, before the sort, so the comparisons never call numberOf.
  std::vector<std::pair<std::int64_t, std::size_t>> keys;
  keys.reserve(count);
  for (std::size_t item = 0; item < count; ++item) keys.emplace_back(numberOf(item), item);
  std::sort(keys.begin(), keys.end(), [descending](const auto& a, const auto& b) {
    // Only the numbers turn round when descending, not the ties: 5, 9, 5 gives the items 1, 0, 2.
    // Comparing the items as well fixes the order of equal numbers, which std::sort alone leaves
    // open.
    if (a.first != b.first) return descending ? a.first > b.first : a.first < b.first;
    return a.second < b.second;
  });
  std::vector<std::size_t> items;
  items.reserve(count);
  for (const auto& key : keys) items.push_back(key.second);
  return items;
}

// The first bytes of text, at most limit of them, never cutting a UTF-8 sequence in two.
std::string_view FirstBytes(std::string_view text, std::size_t limit) {
  if (text.size() <= limit) return text;
  std::size_t end = limit;
  // Bytes of the form 10xxxxxx continue a character, and one has at most three of them, so three
  // steps back are enough. With a limit of 256 and a three-byte character starting at byte 255,
  // end goes from 256 to 255 and the whole character is left out. text[end] exists, as text is
  // longer than limit here.
  for (int back = 0; back < 3 && end > 0 && (static_cast<unsigned char>(text[end]) & 0xc0) == 0x80;
       ++back) {
    --end;
  }
  return text.substr(0, end);
}

constexpr char kEllipsis[] = "\xe2\x80\xa6";

// A value as a cell shows it: on one line, at most kCellBytes of it.
std::string AsCell(std::string_view value) {
  // The limit counts bytes of the value before escaping, so the cell's own text can be longer. A
  // value of 300 bytes shows its first 256 at most, followed by its full size.
  if (value.size() <= ReviewBehaviour::kCellBytes) return EscapeControlBytes(value);
  return EscapeControlBytes(FirstBytes(value, ReviewBehaviour::kCellBytes)) + kEllipsis + " (" +
         std::to_string(value.size()) + " bytes)";
}

// At most the first kPaneBytes of a record of size bytes, with a note when that is not all.
std::string AsPane(std::string_view text, std::uint64_t size) {
  // The size is passed apart from the text because WrittenText reads only the beginning of a large
  // record, while the note has to give the size of all of it.
  if (size <= ReviewBehaviour::kPaneBytes) return std::string(text);
  return std::string(FirstBytes(text, ReviewBehaviour::kPaneBytes)) + '\n' + kEllipsis + " (" +
         std::to_string(size) + " bytes: the first megabyte is shown)";
}

// Output bytes as a pane shows them: its CR LF line ends as line breaks, the last one gone.
std::string AsShown(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // Only a CR directly before an LF is dropped, and a lone CR stays: "A\r\nB\r\n" becomes
    // "A\nB".
    if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
    text += bytes[i];
  }
  if (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

bool Holds(std::string_view field, const std::string& lowerText) {
  // The search text comes first and must already be in lower case, as Filter stores it; a result
  // of 0 means not found.
  return SearchNoCase(lowerText, field) != 0;
}

// Shown positions below count in the order shown, first to last, ranges merged.
std::vector<RowRange> InOrder(std::vector<RowRange> ranges, std::size_t count) {
  // Ordered by their first row, the ranges can be merged in one pass that looks back only at the
  // last merged one.
  std::sort(ranges.begin(), ranges.end(),
            [](const RowRange& a, const RowRange& b) { return a.first < b.first; });
  std::vector<RowRange> merged;
  for (RowRange range : ranges) {
    // Dropping these first also keeps count - 1 below from wrapping round when no row is shown.
    if (range.first >= count) continue;
    range.last = std::min(range.last, count - 1);
    if (range.last < range.first) continue;
    // The + 1 joins ranges that merely touch: 0 to 2 and 3 to 5 become 0 to 5. The larger end is
    // kept, since a range can lie wholly inside the one before it.
    if (!merged.empty() && range.first <= merged.back().last + 1) {
      merged.back().last = std::max(merged.back().last, range.last);
    } else {
      merged.push_back(range);
    }
  }
  return merged;
}

std::size_t RowsIn(const std::vector<RowRange>& ranges) {
  std::size_t rows = 0;
  // Both ends of a range belong to it, so 4 to 4 is one row. Overlapping ranges would be counted
  // twice, which is why Copy passes them through InOrder first.
  for (const RowRange& range : ranges) rows += range.last - range.first + 1;
  return rows;
}

// The busy cursor while a long step runs.
class Busy {
 public:
  explicit Busy(ReviewFace& face) : face_(face) { face_.ShowBusy(true); }
  // Runs on every way out of the caller's scope, an early return or an exception included, so the
  // busy cursor does not stay on.
  ~Busy() { face_.ShowBusy(false); }
  Busy(const Busy&) = delete;
  Busy& operator=(const Busy&) = delete;

 private:
  ReviewFace& face_;
};

}  // namespace

ReviewBehaviour::ReviewBehaviour(ReviewFace& face, Dialogs& dialogs, FileSystem& files,
                                 ReviewRun run)
    : face_(face), dialogs_(dialogs), files_(files), run_(std::move(run)) {
  // Uses run_, as the parameter run has been moved from by now.
  texts_ = std::make_unique<RecordTexts>(files_, run_.sourcePath, run_.outputPath);
  const ChangeRows& rows = *run_.rows;
  sorted_.resize(rows.Rows().size());
  std::iota(sorted_.begin(), sorted_.end(), std::size_t{0});
  shown_ = sorted_;
  firstRowOf_.assign(rows.Records().size() + 1, 0);
  // Counts each record's rows one slot further on, so that the running sum below turns the counts
  // into starts. Records with 2, 0 and 3 rows give 0, 2, 0, 3 and then 0, 2, 2, 5: record 1 is the
  // empty range from 2 to 2, and the last slot is the number of rows.
  for (const ChangeRows::Row& row : rows.Rows()) ++firstRowOf_[row.record + 1];
  std::partial_sum(firstRowOf_.begin(), firstRowOf_.end(), firstRowOf_.begin());
}

ReviewBehaviour::~ReviewBehaviour() = default;

std::string ReviewBehaviour::Title() const {
  return "Review changes - " + EscapeControlBytes(run_.sourcePath);
}

const char* ReviewBehaviour::ColumnTitle(Column column) {
  // Indexed by Column, so the order here must follow that enum.
  static const char* const kTitles[kColumns] = {"Line",    "CALL",   "QSO_DATE",
                                                "TIME_ON", "Change", "Value"};
  return column >= 0 && column < kColumns ? kTitles[column] : "";
}

std::vector<std::string> ReviewBehaviour::KindChoices() {
  std::vector<std::string> choices = {"All changes"};
  // Choice n stands for the ChangeKind of value n - 1, which Filter relies on, so kKindNames must
  // keep the order of that enum.
  choices.insert(choices.end(), std::begin(kKindNames), std::end(kKindNames));
  return choices;
}

void ReviewBehaviour::Start() {
  ShowShownRows();
}

const ChangeRows::Row& ReviewBehaviour::RowAt(std::size_t shownRow) const {
  // Checks no bound: callers must pass a position below shown_.size().
  return run_.rows->Rows()[shown_[shownRow]];
}

std::string ReviewBehaviour::Cell(std::size_t shownRow, Column column) const {
  if (shownRow >= shown_.size()) return {};
  const ChangeRows::Row& row = RowAt(shownRow);
  const RecordFields record = FieldsOf(*run_.rows, row);
  switch (column) {
    case kLine:
      return std::to_string(record.firstLine);
    case kCall:
      return AsCell(record.call);
    case kQsoDate:
      return AsCell(record.qsoDate);
    case kTimeOn:
      return AsCell(record.timeOn);
    case kChange:
      return std::string(ChangeText(row.what));
    case kValue:
      return AsCell(row.value);
    case kColumns:
      break;
  }
  return {};
}

bool ReviewBehaviour::Accepts(std::size_t index) const {
  // Here index is a row's place in the report, as sorted_ holds it, not a position in the table.
  const ChangeRows::Row& row = run_.rows->Rows()[index];
  if (kind_ && KindOf(row.what) != *kind_) return false;
  if (text_.empty()) return true;
  const RecordFields record = FieldsOf(*run_.rows, row);
  return Holds(std::to_string(record.firstLine), text_) || Holds(record.call, text_) ||
         Holds(record.qsoDate, text_) || Holds(record.timeOn, text_) ||
         Holds(ChangeText(row.what), text_) || Holds(row.value, text_);
}

void ReviewBehaviour::Filter(std::size_t kindChoice, std::string_view text) {
  const Busy busy(face_);
  // Choice 0, or one past the last kind, filters by no kind; choice 2 gives the ChangeKind of
  // value 1.
  kind_ = kindChoice == 0 || kindChoice > kChangeKinds
              ? std::nullopt
              : std::optional(static_cast<ChangeKind>(kindChoice - 1));
  text_ = LowerCase(text);
  KeepFiltered();
  ShowShownRows();
}

void ReviewBehaviour::KeepFiltered() {
  if (!kind_ && text_.empty()) {
    shown_ = sorted_;
    return;
  }
  shown_.clear();
  // Picking from sorted_ rather than from the old shown_ keeps the sort's order and brings back
  // rows that an earlier filter left out.
  std::copy_if(sorted_.begin(), sorted_.end(), std::back_inserter(shown_),
               [this](std::size_t row) { return Accepts(row); });
}

void ReviewBehaviour::Sort(Column column, bool descending) {
  if (column < 0 || column >= kColumns) return;
  const Busy busy(face_);
  sortColumn_ = column;
  descending_ = descending;
  const ChangeRows& rows = *run_.rows;
  // Value and change differ from row to row, so these two columns need a sort of the rows
  // themselves.
  if (column == kValue || column == kChange) {
    sorted_ = OrderByText(
        rows.Rows().size(),
        [&rows, column](std::size_t row) {
          const ChangeRows::Row& change = rows.Rows()[row];
          return column == kValue ? std::string_view(change.value) : ChangeText(change.what);
        },
        descending);
  } else {
    // A record's rows stand together in the report's order and share its fields: the records
    // are ordered, each bringing its rows along. Ties keep the report's order as with rows.
    const std::size_t records = firstRowOf_.size() - 1;
    std::vector<std::size_t> order;
    if (column == kLine) {
      order = OrderByNumber(
          records, [&rows](std::size_t record) { return FieldsOf(rows, record).firstLine; },
          descending);
    } else {
      order = OrderByText(
          records,
          [&rows, column](std::size_t record) {
            const RecordFields fields = FieldsOf(rows, record);
            return column == kCall ? fields.call
                                   : (column == kQsoDate ? fields.qsoDate : fields.timeOn);
          },
          descending);
    }
    // Writes out each record's rows in the new record order. With firstRowOf_ 0, 2, 2, 5 and the
    // order 2, 0, 1, sorted_ becomes 2, 3, 4, 0, 1; a record without rows adds nothing.
    sorted_.clear();
    for (const std::size_t record : order) {
      for (std::size_t row = firstRowOf_[record]; row < firstRowOf_[record + 1]; ++row) {
        sorted_.push_back(row);
      }
    }
  }
  // shown_ still has the old order, so it is rebuilt even when the filter has not changed.
  KeepFiltered();
  ShowShownRows();
}

void ReviewBehaviour::ShowShownRows() {
  face_.ShowRows();
  face_.ShowCount(std::to_string(shown_.size()) + " of " + std::to_string(sorted_.size()) +
                  " changes shown");
  // Table positions may now mean other rows, so the panes are emptied rather than left on a record
  // that is no longer current.
  ShowRecordOf(std::nullopt);
}

void ReviewBehaviour::ShowRecordOf(std::optional<std::size_t> shownRow) {
  RecordPanes panes{"Source", {}, "Written", {}};
  // A position past the end counts as no row: the panes get their plain captions and no text.
  if (!shownRow || *shownRow >= shown_.size()) {
    face_.ShowRecord(panes);
    return;
  }
  const RecordFields record = FieldsOf(*run_.rows, RowAt(*shownRow));
  panes.sourceCaption = record.firstLine == record.lastLine
                            ? "Source, line " + std::to_string(record.firstLine)
                            : "Source, lines " + std::to_string(record.firstLine) + " to " +
                                  std::to_string(record.lastLine);
  panes.writtenCaption = "Written to " + EscapeControlBytes(run_.outputPath);
  // A file that went away since the run is named in its pane rather than in a message.
  try {
    // Only this read is inside the try, so a source that cannot be read still leaves the written
    // pane to be filled.
    const std::string lines = texts_->SourceLines(record.firstLine, record.lastLine);
    panes.sourceText = AsPane(lines, lines.size());
  } catch (const Error& e) {
    panes.sourceText = EscapeControlBytes(e.Message());
  }
  panes.writtenText = WrittenText(record.outputStart, record.outputEnd);
  face_.ShowRecord(panes);
}

std::string ReviewBehaviour::WrittenText(std::uint64_t start, std::uint64_t end) {
  // Said in the pane rather than left empty: what the run wrote is not there to read.
  if (run_.output.kind != FileIdentity::Kind::kRegular) {
    return "Nothing to show: the output went into a FIFO or a device, which cannot be read "
           "back.";
  }
  // Looked up anew for each record shown, so a file replaced or removed while the review is open
  // is noticed at the next row.
  const FileIdentity now = files_.IdentifySource(run_.outputPath);
  if (NothingThere(now)) {
    return "Nothing to show: the output file is gone (moved or deleted since the run).";
  }
  // Another file there, even a FIFO, is not opened: it is not what the run wrote. (SameFile
  // would take any file under the same name for it.)
  const bool written = now.kind == run_.output.kind && now.device == run_.output.device &&
                       now.inode == run_.output.inode;
  if (now.kind != FileIdentity::Kind::kMissing && !written) {
    return "Nothing to show: the output file was replaced after the run.";
  }
  try {
    const std::uint64_t size = end - start;
    // One byte more than a pane shows, to cut it where a character begins.
    const std::uint64_t wanted = std::min<std::uint64_t>(size, kPaneBytes + 1);
    // For a record of 3,000,000 bytes this reads 1,048,577, however long the record is beyond
    // that.
    const std::string bytes = texts_->OutputBytes(start, start + wanted);
    if (bytes.size() < wanted) {
      return "Nothing to show: the output file changed after the run (it is shorter than the "
             "run left it).";
    }
    // The cut comes before the line ends are changed, so it is measured in the file's bytes. If it
    // falls between a CR and its LF, the line break AsPane adds after the CR completes the pair
    // again.
    return AsShown(AsPane(bytes, size));
  } catch (const Error& e) {
    return EscapeControlBytes(e.Message());
  }
}

void ReviewBehaviour::Copy() {
  // The selection may come unordered, overlapping or past the end; after InOrder each row is
  // copied once, in table order.
  const std::vector<RowRange> selected = InOrder(face_.SelectedRows(), shown_.size());
  const std::size_t count = RowsIn(selected);
  if (count == 0) return;
  if (count > kLargestCopy) {
    if (dialogs_.ShowMessage({"Information",
                              MessageIcon::Information,
                              std::to_string(count) +
                                  " changes are selected, more than the clipboard takes well: "
                                  "save them as a CSV file instead.",
                              {},
                              "Save as CSV..."})) {
      // Saves the selected rows, not all those shown.
      SaveCsv(selected);
    }
    return;
  }
  const Busy busy(face_);
  const std::string source = SourceName(run_.sourcePath);
  std::string csv;
  for (const RowRange& range : selected) {
    for (std::size_t shown = range.first; shown <= range.last; ++shown) {
      // The row's CSV is built from the report's row, not from the cells, so values cut for the
      // table do not come out cut here.
      csv += run_.rows->Csv(source, RowAt(shown));
      csv += "\r\n";
    }
  }
  face_.CopyToClipboard(csv);
}

void ReviewBehaviour::SaveAsCsv() {
  if (shown_.empty()) {
    // With no rows, shown_.size() - 1 would wrap round to a huge number; an empty list writes a
    // file with just the header line.
    SaveCsv({});
  } else {
    SaveCsv({{0, shown_.size() - 1}});
  }
}

// The ranges must lie within shown_, as the rows are fetched without a check. Both callers see to
// that, one through InOrder and the other by taking the whole table.
void ReviewBehaviour::SaveCsv(const std::vector<RowRange>& ranges) {
  std::string proposed = run_.outputPath;
  // "log.adi" proposes "log_changes.csv". The ending is compared with its case, so "log.ADI"
  // proposes "log.ADI_changes.csv".
  if (proposed.ends_with(".adi")) proposed.resize(proposed.size() - 4);
  const auto picked = dialogs_.SaveFile({"Save as CSV",
                                         {{"CSV files (*.csv)", "*.csv"}, {"All files", "*"}},
                                         proposed + "_changes.csv",
                                         "csv"});
  if (!picked) return;
  const std::string& path = *picked;
  const Busy busy(face_);
  try {
    // Never in place of the log or its conversion.
    const FileIdentity target = files_.IdentifyOutput(path);
    // Both files are checked before CreateOutput is called, so a refused path is never opened for
    // writing; an empty refusal means the path may be used.
    for (const std::string& log : {run_.sourcePath, run_.outputPath}) {
      const std::string refusal = OutputRefusal(target, path, files_.IdentifySource(log), log);
      if (!refusal.empty()) throw Error(refusal);
    }
    OutputOptions options;
    options.waitForReader = false;
    const std::unique_ptr<OutputFile> file = files_.CreateOutput(path, options);
    OutputBuffer out(file.get());
    out.AppendLine(kChangeReportHeader);
    const std::string source = SourceName(run_.sourcePath);
    for (const RowRange& range : ranges) {
      for (std::size_t shown = range.first; shown <= range.last; ++shown) {
        out.AppendLine(run_.rows->Csv(source, RowAt(shown)));
      }
    }
    // The buffer has to hand its last lines to the file before Commit. An exception on the way
    // here skips Commit.
    out.Flush();
    file->Commit();
  } catch (const Error& e) {
    ReportError(e.Message());
  } catch (const std::bad_alloc&) {
    ReportError("Out of memory");
  }
}

void ReviewBehaviour::ReportError(const std::string& text) {
  dialogs_.ShowMessage(
      {kApplicationTitle, MessageIcon::Error, WithFullStop(EscapeControlBytes(text)), {}, {}});
}

}  // namespace qsomend
