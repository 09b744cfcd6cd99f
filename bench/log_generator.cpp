// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/log_generator.h"

#include <algorithm>
#include <array>
#include <charconv>

namespace qsomend::bench {
namespace {

struct ShapeEntry {
  Shape shape;
  std::string_view name;
};

// The one table behind ParseShape, ShapeName and AllShapes. A shape without an entry here cannot
// be parsed and is named "?".
constexpr std::array<ShapeEntry, 8> kShapes{{
    {Shape::kNormal, "normal"},
    {Shape::kOneRecord, "one-record"},
    {Shape::kSpaceRuns, "space-runs"},
    {Shape::kLongLine, "long-line"},
    {Shape::kNoEor, "no-eor"},
    {Shape::kEmptyLines, "empty-lines"},
    {Shape::kLtRuns, "lt-runs"},
    {Shape::kHeadless, "headless"},
}};

struct Band {
  std::string_view value;  // as the band field holds it
  std::uint32_t lowKhz;
  std::uint32_t highKhz;
  std::uint32_t weight;  // how often, out of the sum
};

// Activity is weighted the way a typical HF-heavy log looks.
constexpr Band kBands[] = {
    {"160M", 1810, 1990, 4},   {"80M", 3500, 3800, 8},      {"60M", 5351, 5366, 1},
    {"40M", 7000, 7200, 15},   {"30M", 10100, 10150, 5},    {"20M", 14000, 14350, 25},
    {"17M", 18068, 18168, 6},  {"15M", 21000, 21450, 12},   {"12M", 24890, 24990, 4},
    {"10M", 28000, 29700, 10}, {"6M", 50000, 52000, 4},     {"4M", 70000, 70500, 1},
    {"2M", 144000, 146000, 3}, {"70CM", 430000, 440000, 2},
};

struct Mode {
  std::string_view name;
  std::uint32_t weight;
  bool phone;  // two-digit reports
};

// The weights add up to 100, so they read as percentages. MakeComment compares with "PSK" exactly;
// the longer PSK names do not match there.
constexpr Mode kModes[] = {
    {"SSB", 30, true},   {"CW", 30, false}, {"PSK", 14, false},  {"PSK3", 5, false},
    {"RTTY", 10, false}, {"FM", 5, true},   {"PSK31", 3, false}, {"PSK63", 3, false},
};

// Some names hold a space or a hyphen, so a reader cannot take the first blank in the notes as the
// end of the name.
constexpr std::string_view kNames[] = {
    "Jan", "Tom",  "Anna", "Bob",  "Eva", "Piotr", "Karl",      "Maria",    "Hans",
    "Ole", "Mike", "Sue",  "Juan", "Ivo", "Lars",  "Tom Smith", "Jean-Luc", "Kasia",
    "Ted", "Rita", "Yuki", "Nils", "Ada", "Gus",   "Zofia",     "Mats",     "Lee"};

constexpr std::string_view kQths[] = {"Riverton",   "Lake Town",   "Springfield", "Oakdale",
                                      "Millbrook",  "Hillcrest",   "Port Ellis",  "North Fen",
                                      "Greywater",  "Ashby",       "Kestrel Bay", "Stonebridge",
                                      "Elm Hollow", "Marsh End",   "Fairhaven",   "Old Quarry",
                                      "Westmere",   "Copper Hill", "Dunmore",     "Saltcote"};

// One entry carries both a prefix and a suffix, a form RandomCall does not produce.
constexpr std::string_view kManagers[] = {"QX5MG",      "QE5XYZ", "QW1BC",  "QK1ABC",
                                          "QD/QW1BC/P", "QN2YZ",  "QA3MGR", "QZ9AA"};

// OperatorText also spells these two calls out in its fixed lists, so a change here has to be made
// there as well.
constexpr std::string_view kOperators[] = {"QX7OP", "QX9OP"};

constexpr std::string_view kCourtesy[] = {
    "tnx",     "73",  "tnx QSO", "TNX fer QSO 73", "CQ",   "tnx 73", "big sig",  "first QSO",
    "new one", "QRM", "QSB",     "eQSL",           "LoTW", "direct", "via buro", "gud op",
    "pse QSL"};

// The longest words have 8 letters, which bounds how far RandomWords can overshoot the length it
// is asked for.
constexpr std::string_view kWords[] = {
    "worked", "during", "contest",  "good",   "signal",  "both",   "ways",  "pile-up",
    "split",  "up",     "portable", "mobile", "antenna", "dipole", "yagi",  "vertical",
    "rig",    "100W",   "QRP",      "sked",   "band",    "open",   "short", "long",
    "path",   "grey",   "line",     "aurora", "Es",      "fade",   "again", "later"};

// Picks an item with a chance proportional to its weight, using one draw. With kBands a roll of 10
// passes 160M (10 - 4 = 6) and lands in 80M, since 6 is below 8.
template <class T, std::size_t N>
const T& PickWeighted(Random& random, const T (&items)[N]) {
  std::uint32_t total = 0;
  for (const T& item : items) total += item.weight;
  std::uint32_t roll = random.Below(total);
  for (const T& item : items) {
    if (roll < item.weight) return item;
    roll -= item.weight;
  }
  // The roll starts below the sum of the weights, so the loop has already returned by here; the
  // line gives the function a result on every path.
  return items[N - 1];
}

// Appends value in decimal, with zeros in front up to width: 5 with width 2 gives "05". A number
// longer than width is not cut.
void AppendNumber(std::string& out, std::uint64_t value, int width = 0) {
  // A 64-bit value has at most 20 digits, and to_chars writes no terminator, so the end comes from
  // result.ptr.
  char digits[24];
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  const auto count = static_cast<int>(result.ptr - digits);
  for (int i = count; i < width; ++i) out += '0';
  out.append(digits, result.ptr);
}

// The length is counted in bytes from the value itself, so tag and value cannot disagree: band and
// 20M give "<band:3>20M". Anything appended after the value lies outside it.
std::string Field(std::string_view name, std::string_view value) {
  std::string field;
  field.reserve(name.size() + value.size() + 8);
  field += '<';
  field += name;
  field += ':';
  AppendNumber(field, value.size());
  field += '>';
  field += value;
  return field;
}

std::string RandomCall(Random& random) {
  std::string call = "Q";
  call += static_cast<char>('A' + random.Below(26));
  call += static_cast<char>('0' + random.Below(10));
  const std::uint32_t suffix = random.Between(1, 3);
  for (std::uint32_t i = 0; i < suffix; ++i) call += static_cast<char>('A' + random.Below(26));
  // The second chance is drawn only when the first fails, so a call gets the prefix or the suffix
  // but not both.
  if (random.Percent(3)) return "QD/" + call;
  if (random.Percent(3)) return call + "/P";
  return call;
}

// Adds whole words until minLength is reached, so the text may run up to 8 bytes past it: a space
// and an 8-letter word added to minLength - 1 bytes. A minLength of 0 gives empty text.
std::string RandomWords(Random& random, std::size_t minLength) {
  std::string text;
  while (text.size() < minLength) {
    if (!text.empty()) text += ' ';
    text += random.Pick(kWords);
  }
  return text;
}

// A frequency as a DX4WIN user types it into the comment.
std::string FrequencyText(Random& random, const Band& band) {
  // The kHz value is split at the thousands: 14025 becomes "14" and "025". The padding to three
  // digits matters, because "14.25" would be another frequency.
  const std::uint32_t khz = random.Between(band.lowKhz, band.highKhz);
  std::string mhz;
  AppendNumber(mhz, khz / 1000);
  std::string rest;
  AppendNumber(rest, khz % 1000, 3);
  // One roll chooses the form by cumulative limits: below 40 is the kHz form, 40 to 69 the point
  // form, 70 to 81 plain digits, and so on. To change one share, move the limits after it too.
  const std::uint32_t form = random.Below(100);
  if (form < 40) {  // kHz form: "14,025kHz", "1 832kHz"
    constexpr std::string_view kUnits[] = {"kHz", "kHz", "kHz", "KHZ", "khz"};
    return mhz + (random.Percent(70) ? "," : " ") + rest + std::string(random.Pick(kUnits));
  }
  if (form < 70) return mhz + "." + rest;  // "14.025"
  if (form < 82) return mhz + rest;        // "14025"
  if (form < 92) return mhz + " " + rest;  // "14 025"
  if (form < 96) return "QRG " + mhz + "." + rest;
  return (random.Percent(50) ? "f=" : "freq=") + mhz + "." + rest;
}

std::string QslText(Random& random) {
  // The conditional evaluates one side only, so a random call takes more draws than a listed
  // manager.
  const std::string manager =
      random.Percent(60) ? std::string(random.Pick(kManagers)) : RandomCall(random);
  switch (random.Below(6)) {
    case 0:
      return "QSL via " + manager;
    case 1:
      return "via " + manager;
    case 2:
      return "v." + manager;
    case 3:
      return "QSL v." + manager;
    case 4:
      return "QSL via " + manager + ", direct";
    default:
      return "QSL VIA " + manager;
  }
}

std::string OperatorText(Random& random) {
  // Drawn before the switch, so it costs a draw even in the cases that print fixed calls instead.
  const std::string_view op = random.Pick(kOperators);
  switch (random.Below(7)) {
    case 0:
      return "op " + std::string(op);
    case 1:
      return std::string(op);
    case 2:
      return "ops QX7OP,QX9OP";
    case 3:
      return "op " + std::string(op) + "|";
    case 4:
      return "opr QX3OP";  // an operator not in the list
    case 5:
      return "ops QX7OP/QX9OP";
    default:
      return "op: " + std::string(op);
  }
}

// Collects the log in memory and hands it to the Output in large pieces, while counting the bytes
// for the writers' limit checks. The destructor does not flush: whoever owns a Pending must call
// Flush at the end, as WriteLog does, or the last piece is lost. The Output is held by reference
// and must outlive it.
class Pending {
 public:
  // The room above kFlushAt lets a piece of up to 4096 bytes cross the threshold without a
  // reallocation.
  explicit Pending(Output& out) : out_(out) { buffer_.reserve(kFlushAt + 4096); }
  ~Pending() = default;
  Pending(const Pending&) = delete;
  Pending& operator=(const Pending&) = delete;

  void Put(std::string_view bytes) {
    buffer_ += bytes;
    // Counts bytes accepted, not bytes flushed, so written() is exact at any moment.
    written_ += bytes.size();
    if (buffer_.size() >= kFlushAt) Flush();
  }
  void Line(std::string_view text) {
    Put(text);
    Put("\r\n");
  }
  void Flush() {
    if (!buffer_.empty()) out_.Write(buffer_);
    buffer_.clear();
  }
  [[nodiscard]] std::uint64_t written() const { return written_; }

 private:
  static constexpr std::size_t kFlushAt = 1 << 20;
  Output& out_;
  std::string buffer_;
  std::uint64_t written_ = 0;
};

// The size the lines will have once Pending::Line has added CR LF to each, hence the 2. The two
// must agree for the limit checks to hold.
std::uint64_t LinesBytes(const std::vector<std::string>& lines) {
  std::uint64_t bytes = 0;
  for (const std::string& line : lines) bytes += line.size() + 2;
  return bytes;
}

// The record head and tail that the big single-record shapes wrap around their filler, so the
// transformations still find a band, a mode, notes and a comment to work on.
constexpr std::string_view kBigRecordHead =
    "<call:5>QX4AB <qso_date:8>20040315 <time_on:4>1830 <band:3>20M <mode:3>PSK";
// The lengths in these literals are counted by hand: "Jan, Riverton" is 13 bytes and the comment
// text 32. Change the text and the number together. The <eor> is not included; the writers add it
// on its own line.
constexpr std::string_view kBigRecordTail =
    "<rst_sent:3>599 <rst_rcvd:3>599 <notes:13>Jan, Riverton "
    "<comment:32>14 070kHz QSL via QX5MG op QX9OP";

void WriteNormal(Pending& out, RecordMaker& maker, std::uint64_t limit, LogStats& stats) {
  for (;;) {
    const std::vector<std::string>& lines = maker.Next();
    // Checked before anything of the record is written, so the log ends with a whole record, at or
    // below the limit. The first record that does not fit ends the log, even if a shorter one
    // would.
    if (out.written() + LinesBytes(lines) > limit) break;
    for (const std::string& line : lines) out.Line(line);
    ++stats.records;
  }
}

void WriteNoEor(Pending& out, RecordMaker& maker, std::uint64_t limit) {
  for (;;) {
    // A copy, unlike in WriteNormal, because the end mark is cut out of it below.
    std::vector<std::string> lines = maker.Next();
    // RecordMaker::Next ends a record in one of two ways: "<eor>" on its own line, or " <eor>"
    // after the last field. The cut removes exactly these, so a change to either ending there must
    // be followed here.
    std::string& last = lines.back();
    if (last == "<eor>") {
      lines.pop_back();
    } else {
      last.erase(last.size() - std::string_view(" <eor>").size());
    }
    if (out.written() + LinesBytes(lines) > limit) break;
    for (const std::string& line : lines) out.Line(line);
  }
}

void WriteLongLine(Pending& out, RecordMaker& maker, std::uint64_t limit, LogStats& stats) {
  std::string record;
  bool first = true;
  for (;;) {
    record.clear();
    // The separator goes in front of each record after the first, so no space trails the last one.
    // No line break is written at all: after the header, the log is one line.
    if (!first) record += ' ';
    for (const std::string& field : maker.NextFields()) {
      record += field;
      record += ' ';
    }
    record += "<eor>";
    if (out.written() + record.size() > limit) break;
    out.Put(record);
    ++stats.records;
    first = false;
  }
}

void WriteOneRecord(Pending& out, Random& random, std::uint64_t limit, LogStats& stats) {
  out.Line(kBigRecordHead);
  // What has to stay free for the end of the record: the tail with its CR LF, and 7 bytes for
  // "<eor>" with its own. Head and tail are written even if the limit is smaller than both.
  const std::uint64_t tailBytes = kBigRecordTail.size() + 2 + 7;
  constexpr std::string_view kMemoNames[] = {"app_qsomend_memo", "app_qsomend_log",
                                             "app_qsomend_path"};
  std::string line;
  while (out.written() + tailBytes + 256 < limit) {
    line.clear();
    // A few fields to a line, now and then a double space or a trailing space, as hand-edited
    // exports have them.
    const std::uint32_t fields = random.Between(1, 3);
    for (std::uint32_t i = 0; i < fields; ++i) {
      if (i > 0) line += random.Percent(10) ? "  " : " ";
      line += Field(random.Pick(kMemoNames), RandomWords(random, random.Between(10, 60)));
    }
    if (random.Percent(10)) line += ' ';
    out.Line(line);
  }
  out.Line(kBigRecordTail);
  out.Line("<eor>");
  ++stats.records;
}

void WriteSpaceRuns(Pending& out, std::uint64_t limit, LogStats& stats) {
  out.Line(kBigRecordHead);
  const std::uint64_t tailBytes = kBigRecordTail.size() + 2 + 7;
  // The bytes left for runs once the tail and 64 bytes of slack are set aside. The comparison
  // comes first because the unsigned subtraction would wrap around for a small limit.
  const std::uint64_t budget =
      limit > out.written() + tailBytes + 64 ? limit - out.written() - tailBytes - 64 : 0;
  // Half the budget outside declared values: two spaces, then a field's "<", on lines of about
  // 1000 bytes.
  constexpr std::string_view kOutsideRun = "  <r:1>x";
  const std::uint64_t outsideBudget = budget / 2;
  std::uint64_t outsideUsed = 0;
  std::string line;
  // The condition asks for room for one run and CR LF, so runs below is at least 1 and the loop
  // always advances. With a budget of 10000, half is 5000: four lines of 125 runs take 4008 bytes,
  // a fifth of 123 runs takes 986, and the 6 bytes left end the loop.
  while (outsideUsed + kOutsideRun.size() + 2 <= outsideBudget) {
    const std::uint64_t runs =
        std::min<std::uint64_t>(125, (outsideBudget - outsideUsed - 2) / kOutsideRun.size());
    line.clear();
    for (std::uint64_t i = 0; i < runs; ++i) line += kOutsideRun;
    out.Line(line);
    outsideUsed += line.size() + 2;
    stats.spaceRuns += runs;
  }
  // The rest inside one declared value, on one line.
  constexpr std::string_view kInsideRun = "  <";
  const std::uint64_t insideBytes = budget - outsideUsed;
  // The 40 bytes cover the tag's 18-byte start, up to 19 digits, ">" and CR LF. In the example
  // 10000 - 4994 leaves 5006 bytes, which gives 4966 / 3 = 1655 runs.
  const std::uint64_t insideRuns = insideBytes > 40 ? (insideBytes - 40) / kInsideRun.size() : 0;
  std::string tag = "<app_qsomend_runs:";
  // The declared length has to match what the loop below writes, 1655 * 3 = 4965 bytes in the
  // example. Only this number tells a reader that the "<" characters in the value open no tags.
  AppendNumber(tag, insideRuns * kInsideRun.size());
  tag += '>';
  out.Put(tag);
  std::string chunk;
  for (int i = 0; i < 4096; ++i) chunk += kInsideRun;
  for (std::uint64_t done = 0; done < insideRuns;) {
    const std::uint64_t take = std::min<std::uint64_t>(4096, insideRuns - done);
    // Cut at a multiple of the run's size, so the last, shorter piece still ends on a whole run.
    out.Put(std::string_view(chunk).substr(0, take * kInsideRun.size()));
    done += take;
  }
  out.Put("\r\n");
  stats.spaceRuns += insideRuns;
  out.Line(kBigRecordTail);
  out.Line("<eor>");
  ++stats.records;
}

void WriteEmptyLines(Pending& out, std::uint64_t limit) {
  std::string chunk;
  for (int i = 0; i < 4096; ++i) chunk += "\r\n";
  // With room for at least one CR LF, lines is 1 or more. The log fills the limit exactly, or
  // stays one byte below it when an odd number of bytes is left.
  while (out.written() + 2 <= limit) {
    const std::uint64_t lines = std::min<std::uint64_t>(4096, (limit - out.written()) / 2);
    out.Put(std::string_view(chunk).substr(0, lines * 2));
  }
}

// Every "<" opens a tag that never closes: a reader that keeps something per "<" grows with it.
void WriteLtRuns(Pending& out, std::uint64_t limit, LogStats& stats) {
  constexpr std::string_view kRun = "x<y ";
  std::string line;
  for (int i = 0; i < 256; ++i) line += kRun;
  constexpr std::uint64_t kTail = 7;  // "<eor>\r\n"
  // Keeps room for CR LF and the final <eor> line, and for at least one run, so each pass
  // advances. With 100 bytes left, (100 - 9) / 4 gives 22 runs, a line of 90 bytes; the 10 left
  // are too few for another, and <eor> takes 7 of them.
  while (out.written() + kRun.size() + 2 + kTail <= limit) {
    const std::uint64_t runs =
        std::min<std::uint64_t>(256, (limit - out.written() - 2 - kTail) / kRun.size());
    out.Line(std::string_view(line).substr(0, runs * kRun.size()));
  }
  out.Line("<eor>");
  ++stats.records;
}

}  // namespace

// The match is exact and case-sensitive; an unknown name gives nullopt.
std::optional<Shape> ParseShape(std::string_view name) {
  for (const ShapeEntry& entry : kShapes) {
    if (entry.name == name) return entry.shape;
  }
  return std::nullopt;
}

std::string_view ShapeName(Shape shape) {
  for (const ShapeEntry& entry : kShapes) {
    if (entry.shape == shape) return entry.name;
  }
  return "?";
}

const std::vector<Shape>& AllShapes() {
  // Built from the table on the first call and kept for the rest of the program, so the returned
  // reference stays valid. The order is the table's.
  static const std::vector<Shape> shapes = [] {
    std::vector<Shape> all;
    for (const ShapeEntry& entry : kShapes) all.push_back(entry.shape);
    return all;
  }();
  return shapes;
}

// Reads a whole number with an optional k, m or g in either case, as powers of 1024: "16M" is
// 16777216. Empty text, a suffix alone, signs, spaces and other trailing characters give nullopt,
// while "0" is accepted.
std::optional<std::uint64_t> ParseSize(std::string_view text) {
  std::uint64_t multiplier = 1;
  if (!text.empty()) {
    switch (text.back()) {
      case 'k':
      case 'K':
        multiplier = std::uint64_t{1} << 10;
        break;
      case 'm':
      case 'M':
        multiplier = std::uint64_t{1} << 20;
        break;
      case 'g':
      case 'G':
        multiplier = std::uint64_t{1} << 30;
        break;
      default:
        break;
    }
    if (multiplier != 1) text.remove_suffix(1);
  }
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops at the first character that is no digit, so the end pointer must be checked
  // as well; the error code covers text without digits and values beyond 64 bits.
  if (result.ec != std::errc() || result.ptr != text.data() + text.size()) return std::nullopt;
  // Dividing the limit instead of multiplying the value keeps the check itself from overflowing.
  // The largest size is 2^50: "1048576g" passes and "1048577g" does not.
  if (value > (std::uint64_t{1} << 50) / multiplier) return std::nullopt;
  return value * multiplier;
}

// The SplitMix64 step: the state moves on by a constant, wrapping at 64 bits, and the mixed copy
// is returned. The sequence depends on the state alone, so a seed reproduces its log; an added,
// removed or reordered draw in the makers changes what follows it.
std::uint64_t Random::Next() {
  std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

std::uint32_t Random::Below(std::uint32_t n) {
  // Scales the upper 32 bits to 0 up to n - 1 without a division: an upper half of 2^31 with n =
  // 10 gives 5. The product of two 32-bit values fits in 64 bits. An n of 0 gives 0.
  return static_cast<std::uint32_t>((Next() >> 32) * n >> 32);
}

std::string RecordMaker::MakeNotes() {
  std::string name(random_.Pick(kNames));
  if (random_.Percent(10)) return name;
  const std::string_view qth = random_.Pick(kQths);
  // Repeating ", " makes it the likeliest separator. With the plain space nothing marks where the
  // name ends: "Tom Smith Lake Town".
  constexpr std::string_view kSeparators[] = {", ", ", ", ", ", ", ", ",", " | ", "|", " "};
  return name + std::string(random_.Pick(kSeparators)) + std::string(qth);
}

std::string RecordMaker::MakeComment(std::string_view band, std::string_view mode) {
  // A band that is not in the table falls back to the first entry, so the pointer is never null.
  const Band* bandInfo = &kBands[0];
  for (const Band& entry : kBands) {
    if (entry.value == band) bandInfo = &entry;
  }
  std::vector<std::string> pieces;
  if (random_.Percent(65)) pieces.push_back(FrequencyText(random_, *bandInfo));
  if (random_.Percent(20)) pieces.push_back(QslText(random_));
  if (random_.Percent(30)) pieces.push_back(OperatorText(random_));
  // The empty check makes sure of at least one piece, so the comment is not empty and front() and
  // back() below are valid.
  if (random_.Percent(45) || pieces.empty()) pieces.emplace_back(random_.Pick(kCourtesy));
  if (mode == "PSK" && random_.Percent(10)) pieces.emplace_back("PSK");
  // Now and then the first and last pieces change places, so a reader cannot count on the
  // frequency coming first.
  if (pieces.size() > 1 && random_.Percent(15)) std::swap(pieces.front(), pieces.back());
  std::string comment;
  for (const std::string& piece : pieces) {
    if (!comment.empty()) comment += ' ';
    comment += piece;
  }
  // Now and then a long remark, whose length takes three digits.
  if (random_.Percent(1)) {
    comment += ' ';
    comment += RandomWords(random_, 110);
  }
  return comment;
}

// Fills fields_ with one new record, replacing the previous one. Seven fields are always there
// (call, date, start time, band, mode and both reports); the optional ones bring it to 14 at most.
// Next relies on having several fields to cut between.
void RecordMaker::MakeFields() {
  fields_.clear();
  fields_.push_back(Field("call", RandomCall(random_)));
  std::string date;
  AppendNumber(date, random_.Between(1990, 2024));
  AppendNumber(date, random_.Between(1, 12), 2);
  // Stopping at 28 keeps the date valid in every month without a calendar.
  AppendNumber(date, random_.Between(1, 28), 2);
  fields_.push_back(Field("qso_date", date));
  const std::uint32_t minute = random_.Below(24 * 60);
  std::string timeOn;
  AppendNumber(timeOn, minute / 60, 2);
  AppendNumber(timeOn, minute % 60, 2);
  fields_.push_back(Field("time_on", timeOn));
  if (random_.Percent(30)) {
    // The remainder wraps past midnight: a start at 23:50 plus 15 minutes ends at "0005". The date
    // field remains that of the start.
    const std::uint32_t end = (minute + random_.Between(1, 20)) % (24 * 60);
    std::string timeOff;
    AppendNumber(timeOff, end / 60, 2);
    AppendNumber(timeOff, end % 60, 2);
    fields_.push_back(Field("time_off", timeOff));
  }
  const Band& band = PickWeighted(random_, kBands);
  fields_.push_back(Field("band", band.value));
  const Mode& mode = PickWeighted(random_, kModes);
  fields_.push_back(Field("mode", mode.name));
  std::string report = "5";
  // Gives "55" to "59" for phone modes and, with the third digit below, "559" to "599" for the
  // rest.
  report += static_cast<char>('5' + random_.Below(5));
  if (!mode.phone) report += '9';
  fields_.push_back(Field("rst_sent", report));
  fields_.push_back(Field("rst_rcvd", mode.phone ? "59" : "599"));
  if (random_.Percent(40)) {
    fields_.push_back(Field("qsl_sent", random_.Percent(70) ? "Y" : "N"));
    fields_.push_back(Field("qsl_rcvd", random_.Percent(50) ? "Y" : "N"));
  }
  if (random_.Percent(20)) fields_.push_back(Field("tx_pwr", random_.Percent(50) ? "100" : "5"));
  if (random_.Percent(30)) {
    std::string zone;
    AppendNumber(zone, random_.Between(1, 40));
    fields_.push_back(Field("cqz", zone));
  }
  const bool notes = random_.Percent(75);
  const bool comment = random_.Percent(80);
  std::string notesField = notes ? Field("notes", MakeNotes()) : std::string();
  std::string commentField =
      comment ? Field("comment", MakeComment(band.value, mode.name)) : std::string();
  // Swapped before the empty ones are dropped, so notes and comment appear in either order. An
  // empty string can stand for an absent field because Field always returns at least a tag.
  if (random_.Percent(50)) std::swap(notesField, commentField);
  if (!notesField.empty()) fields_.push_back(std::move(notesField));
  if (!commentField.empty()) fields_.push_back(std::move(commentField));
}

// Gives the fields without any line layout, and so without the draws Next makes for it: after the
// first record, the two give different records for the same seed. The reference is to a member
// that the next call overwrites.
const std::vector<std::string>& RecordMaker::NextFields() {
  MakeFields();
  return fields_;
}

const std::vector<std::string>& RecordMaker::Next() {
  MakeFields();
  lines_.clear();
  if (random_.Percent(2)) lines_.emplace_back();                  // a blank line between records
  constexpr std::uint32_t kLineWeights[] = {15, 25, 30, 20, 10};  // 1 to 5 lines
  // Turns the weights into a line count: a roll of 50 passes 15 and 25, leaving 10, which is below
  // 30, so total is 3. A blank line added above is not part of this count.
  std::uint32_t roll = random_.Below(100);
  std::uint32_t total = 1;
  for (std::uint32_t weight : kLineWeights) {
    if (roll < weight) break;
    roll -= weight;
    ++total;
  }
  // An <eor> line of its own uses up one of the lines, so it needs a total of 2 or more; a single
  // line carries fields and <eor> together.
  const bool eorAlone = total >= 2 && random_.Percent(50);
  const std::size_t fieldLines =
      std::min<std::size_t>(eorAlone ? total - 1 : total, fields_.size());
  // Cut the field sequence at fieldLines - 1 distinct places.
  std::array<std::size_t, 32> cuts{};
  std::size_t cutCount = 0;
  while (cutCount + 1 < fieldLines) {
    // A cut is the index of the field that starts a new line. It is at least 1, so the first line
    // is not empty. A place already taken is drawn again; with at most 4 cuts and 6 or more
    // places, the loop finds enough.
    const std::size_t at = 1 + random_.Below(static_cast<std::uint32_t>(fields_.size() - 1));
    if (std::find(cuts.begin(), cuts.begin() + static_cast<std::ptrdiff_t>(cutCount), at) ==
        cuts.begin() + static_cast<std::ptrdiff_t>(cutCount)) {
      cuts[cutCount++] = at;
    }
  }
  // The loop below looks at one cut at a time in field order, so they must be ascending. With 8
  // fields and cuts 3 and 6, the lines hold fields 0 to 2, 3 to 5, and 6 and 7.
  std::sort(cuts.begin(), cuts.begin() + static_cast<std::ptrdiff_t>(cutCount));
  std::size_t next = 0;
  std::string line;
  for (std::size_t i = 0; i < fields_.size(); ++i) {
    if (next < cutCount && cuts[next] == i) {
      if (random_.Percent(10)) line += ' ';  // a trailing space, as some exports leave
      lines_.push_back(std::move(line));
      // A moved-from string has unspecified content, so it is cleared before it is filled again.
      line.clear();
      ++next;
    }
    if (!line.empty()) line += ' ';
    line += fields_[i];
  }
  if (eorAlone) {
    lines_.push_back(std::move(line));
    lines_.emplace_back("<eor>");
  } else {
    line += " <eor>";
    lines_.push_back(std::move(line));
  }
  return lines_;
}

// The header names the shape and the seed, so a log tells how to make it again. The headless shape
// has none and starts directly with its first record.
std::string LogHeader(Shape shape, std::uint64_t seed) {
  if (shape == Shape::kHeadless) return {};
  std::string header = "ADIF export from DX4WIN, generated for benchmarks\r\n";
  header += "ADIF export shape ";
  header += ShapeName(shape);
  header += ", seed ";
  AppendNumber(header, seed);
  header += "\r\n<adif_ver:4>1.00\r\n<eoh>\r\n";
  return header;
}

LogStats WriteLog(Shape shape, std::uint64_t size, std::uint64_t seed, Output& out) {
  Pending pending(out);
  LogStats stats;
  const std::string header = LogHeader(shape, seed);
  pending.Put(header);
  // The requested size is for the body alone. The header is added because written() counts it too.
  const std::uint64_t limit = header.size() + size;
  RecordMaker maker(seed);
  switch (shape) {
    case Shape::kNormal:
      WriteNormal(pending, maker, limit, stats);
      break;
    case Shape::kOneRecord:
      WriteOneRecord(pending, maker.random(), limit, stats);
      break;
    case Shape::kSpaceRuns:
      WriteSpaceRuns(pending, limit, stats);
      break;
    case Shape::kLongLine:
      WriteLongLine(pending, maker, limit, stats);
      break;
    case Shape::kNoEor:
    // These two share a writer and differ in the header only.
    case Shape::kHeadless:
      WriteNoEor(pending, maker, limit);
      break;
    case Shape::kEmptyLines:
      WriteEmptyLines(pending, limit);
      break;
    case Shape::kLtRuns:
      WriteLtRuns(pending, limit, stats);
      break;
  }
  // Must come after the last write, since Pending does not flush when destroyed.
  pending.Flush();
  stats.bytes = pending.written();
  return stats;
}

// Puts a space in front of each line, the first included, and no line breaks: "a", "" and "b" give
// " a  b", where the blank line leaves a double space.
std::string JoinAsRecordText(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) {
    text += ' ';
    text += line;
  }
  return text;
}

}  // namespace qsomend::bench
