// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/log_generator.h"

#include <algorithm>
#include <optional>
#include <random>

#include "qsomend/version.h"

namespace qsomend::testing {
namespace {

constexpr char kNbsp = '\xa0';
const std::string kDefaultOperator = "QX7OP";
const std::string kOtherOperator = "QX9OP";

class Random {
 public:
  explicit Random(std::uint64_t seed) : engine_(seed) {}
  // 0 <= result < n
  std::size_t Below(std::size_t n) {
    return static_cast<std::size_t>(engine_() % static_cast<std::uint64_t>(n));
  }
  bool Chance(int percent) { return Below(100) < static_cast<std::size_t>(percent); }
  template <class T>
  const T& Pick(const std::vector<T>& items) {
    return items[Below(items.size())];
  }

 private:
  std::mt19937_64 engine_;
};

std::string Lower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

std::string Upper(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

// A frequency piece of the comment and what the rules make of it.
struct FrequencyPiece {
  std::string text;     // as it stands in the comment
  std::string removed;  // the part that leaves the comment
  std::string frequency;
};

// Pieces for the band text in effect; an empty list for bands with no rule.
std::vector<FrequencyPiece> FrequencyPieces(const std::string& band) {
  if (band == "20") {
    return {{"14,025kHz", "14,025kHz", "14.025"},
            {"14 025khz", "14 025khz", "14.025"},
            {"14.070KHZ", "14.070KHZ", "14.070"},
            {std::string("14") + kNbsp + "025kHz", std::string("14") + kNbsp + "025kHz", "14.025"},
            {"14.025", "14.025", "14.025"},
            {"14,195", "14,195", "14.195"},
            {"14 074", "14 074", "14.074"},
            {"freq=14.025", "14.025", "14.025"}};  // "freq=" goes at the end of the stage
  }
  if (band == "160") {
    // A range match ("1832") keeps its digits in the comment.
    return {{"1.832", "1.832", "1.832"},
            {"1 858", "1 858", "1.858"},
            {"1832", "", "1.832"},
            {"1 832kHz", "1 832kHz", "1.832"}};
  }
  if (band == "40") return {{"7,025kHz", "7,025kHz", "7.025"}, {"7.025", "7.025", "7.025"}};
  if (band == "80") return {{"3,525KHZ", "3,525KHZ", "3.525"}, {"3.525", "3.525", "3.525"}};
  if (band == "10") {
    return {{"28,495kHz", "28,495kHz", "28.495"},
            {"28.495", "28.495", "28.495"},
            {"29.150", "29.150", "29.150"}};
  }
  return {};
}

// On a band that no rule knows (60 m, 70 cm, or none read yet) a frequency stays in the
// comment, unit and all.
const std::vector<std::string> kUntakenFrequencies = {"5,357kHz", "5.357", "432.100"};

// No digits (so no band scan can start in them), no "v.", "via ", "qsl", "khz", "freq=" and
// no listed call; "<" only where no field tag can start.
const std::vector<std::string> kFillers = {"tnx",       "CQ",          "gl",  "dx",      "hw?",
                                           "\xe9t\xe9", "caf\xc3\xa9", "a<b", "x>y",     "QRZ|",
                                           "fb,",       "end\xa0",     "<",   "\xff\xfe"};

// Calls with digits, which no rule takes: a band scan may start in them ("1AW " is in the 160 m
// range) but finds no frequency there.
const std::vector<std::string> kCallWords = {"wkd W1AW", "de QK1ABC", "QX2B"};

struct QslPiece {
  std::string text;
  std::string removed;  // empty: the call is refused and the piece stays whole
  std::string call;
};

const std::vector<QslPiece> kQslPieces = {{"via QX5MG", "via QX5MG", "QX5MG"},
                                          {"QSL via QX5MG", "via QX5MG", "QX5MG"},
                                          {"v.QX5MG", "v.QX5MG", "QX5MG"},
                                          {"VIA QX5MG", "VIA QX5MG", "QX5MG"},
                                          {"QSL V.qx5mg", "V.qx5mg", "qx5mg"},
                                          {"via buro", "", ""},
                                          {"via QX5MG/P", "via QX5MG/P", "QX5MG/P"},
                                          {"v. QX5MG,", "v. QX5MG,", "QX5MG"},
                                          {"QSL via  QX5MG.", "via  QX5MG.", "QX5MG"},
                                          // "1AB" is in the 160 m range and no frequency.
                                          {"QSL via QK1ABC,", "via QK1ABC,", "QK1ABC"}};

const std::vector<std::string> kOperatorPieces = {"QX9OP",       "op QX9OP", "QX7OP",
                                                  "QX7OP,QX9OP", "qx9op",    "QX9OP|QX7OP"};

bool IsSpaceOrEnd(const std::string& text, std::size_t at) {
  return at >= text.size() || text[at] == ' ' || text[at] == ',' || text[at] == '|';
}

void EraseFirst(std::string& text, const std::string& piece) {
  const auto at = text.find(piece);
  if (at != std::string::npos) text.erase(at, piece.size());
}

// The first "qsl " (any case) that starts a word.
void EraseQslWord(std::string& text) {
  const std::string lower = Lower(text);
  for (std::size_t at = lower.find("qsl "); at != std::string::npos;
       at = lower.find("qsl ", at + 1)) {
    if (at == 0 || text[at - 1] == ' ') {
      text.erase(at, 4);
      return;
    }
  }
}

std::string Trim(std::string text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  const auto last = text.find_last_not_of(' ');
  return text.substr(first, last - first + 1);
}

struct Notes {
  std::string value;
  std::string name;
  std::string qth;
};

// The split rule: a comma anywhere wins, then "|", then a space; around a comma or "|" the
// inner spaces go, a space splits without trimming.
Notes SplitNotes(const std::string& value) {
  Notes notes{value, value, ""};
  std::size_t at = value.find(',');
  if (at == std::string::npos) at = value.find('|');
  if (at != std::string::npos) {
    notes.name = value.substr(0, at);
    while (!notes.name.empty() && notes.name.back() == ' ') notes.name.pop_back();
    notes.qth = value.substr(at + 1);
    notes.qth.erase(0, notes.qth.find_first_not_of(' ') == std::string::npos
                           ? notes.qth.size()
                           : notes.qth.find_first_not_of(' '));
    return notes;
  }
  at = value.find(' ');
  if (at != std::string::npos) {
    notes.name = value.substr(0, at);
    notes.qth = value.substr(at + 1);
  }
  return notes;
}

Notes MakeNotes(Random& random) {
  const std::vector<std::string> names = {"Tom",        "Jan", "J\xf6rg", "Ana Maria",
                                          "Zo\xc3\xab", "",    " Tom"};
  const std::vector<std::string> separators = {", ", " , ", ",", "|", " | ", " ", "  ", ""};
  const std::vector<std::string> qths = {"Riverton", "Lake  City", "M\xfcnchen", "St. Ives",
                                         "",         "Riverton  ", "a|b,c"};
  return SplitNotes(random.Pick(names) + random.Pick(separators) + random.Pick(qths));
}

struct Piece {
  std::string name;  // as the tag writes it
  std::string value;
  std::string tag;     // the whole tag as written
  bool stray = false;  // no field: a tag whose length a step cannot use, and no reader can
};

Piece MakeField(Random& random, const std::string& name, const std::string& value,
                bool allowForms = true) {
  std::string length = std::to_string(value.size());
  std::string written = name;
  if (allowForms) {
    if (random.Chance(10)) length = "0" + length;
    if (random.Chance(25)) written = Upper(written);
  }
  std::string tag = "<" + written + ":" + length;
  if (allowForms && random.Chance(10)) tag += ":S";
  tag += ">";
  return {written, value, tag};
}

std::string LineEnd(Random& random, int style) {
  switch (style) {
    case 0:
      return "\r\n";
    case 1:
      return "\n";
    case 2:
      return "\r";
    default:
      return random.Pick(std::vector<std::string>{"\r\n", "\n", "\r"});
  }
}

}  // namespace

GeneratedLog GenerateLog(std::uint64_t seed, const GeneratorOptions& options) {
  Random random(seed);
  GeneratedLog log;
  const int lineStyle = static_cast<int>(random.Below(4));

  switch (random.Below(3)) {
    case 0:
      log.settings.UseOperatorField = false;
      break;
    case 1:
      log.settings.UseDefaultOperator = false;
      break;
    default:
      break;
  }
  log.settings.Operators = {kDefaultOperator, kOtherOperator};
  log.settings.DefaultOperator = kDefaultOperator;

  // Header.
  std::string headerLines;
  for (const std::string& line :
       {std::string("ADIF export from a generated test log"), std::string("<adif_ver:5>3.1.0"),
        std::string("<programid:6>DX4WIN")}) {
    if (random.Chance(80)) {
      log.bytes += line + LineEnd(random, lineStyle);
      headerLines += line + "\r\n";
    }
  }
  const std::string eoh = random.Pick(std::vector<std::string>{"<eoh>", "<EOH>", "<Eoh>"});
  const bool recordOnHeaderLine = random.Chance(15);
  const std::string beforeEoh = random.Chance(20) ? "end of header " : "";
  log.bytes += beforeEoh + eoh;
  log.expectedHeader = headerLines + beforeEoh + "\r\n" + std::string(kConverterLine) + "\r\n";
  if (!recordOnHeaderLine) log.bytes += LineEnd(random, lineStyle);

  std::string band;  // the band text in effect, carried from record to record
  const std::size_t count = 1 + random.Below(12);
  for (std::size_t r = 0; r < count; ++r) {
    ExpectedRecord record;
    std::vector<Piece> pieces;
    const std::string call = "QX" + std::to_string(seed % 1000) + "R" + std::to_string(r);
    pieces.push_back(MakeField(random, "call", call));
    pieces.push_back(MakeField(random, "qso_date", "20040315"));
    pieces.push_back(MakeField(random, "time_on", "1830"));

    if (random.Chance(75)) {
      const std::string value = random.Pick(
          std::vector<std::string>{"20M", "20m", "40M", "80M", "10M", "160M", "60M", "70CM"});
      Piece piece = MakeField(random, "band", value, false);
      if (random.Chance(25)) piece.tag = "<BAND:" + std::to_string(value.size()) + ">";
      piece.name = piece.tag.substr(1, 4);
      if (random.Chance(5) && options.strayLessThan) {
        // A length that cannot be used: the band in force stays.
        piece.tag = "<band:>";
        piece.stray = true;
      } else {
        band = value.substr(0, value.size() - 1);
      }
      pieces.push_back(piece);
    }

    // Mode: one length digit, as the rule reads it.
    std::optional<std::size_t> modeIndex;
    bool modeMoves = false;
    if (random.Chance(70)) {
      const std::string mode =
          random.Pick(std::vector<std::string>{"SSB", "CW", "PSK", "psk3", "PSK31", "FT8", "Psk"});
      const std::string name = random.Chance(20) ? "MODE" : "mode";
      if (random.Chance(5) && options.strayLessThan) {
        pieces.push_back({name, mode, "<" + name + ":x>", true});  // left as it stands
      } else {
        pieces.push_back({name, mode, "<" + name + ":" + std::to_string(mode.size()) + ">"});
        modeIndex = pieces.size() - 1;
        const std::string lower = Lower(mode);
        modeMoves = lower == "psk" || lower == "psk3";
        // A record that has a submode keeps its mode as it stands.
        if (random.Chance(10)) {
          pieces.push_back(MakeField(random, "submode", "PSK63"));
          modeMoves = false;
        }
      }
    }

    // Values that must pass byte for byte: trailing spaces, a line break, "<", 8-bit bytes.
    if (random.Chance(40)) pieces.push_back(MakeField(random, "rst_sent", "599"));
    // A name or QTH of the record's own keeps its notes whole.
    bool hasNameOrQth = false;
    if (random.Chance(15)) {
      pieces.push_back(MakeField(random, "qth", "Riverton  "));
      hasNameOrQth = true;
    }
    if (random.Chance(20)) {
      pieces.push_back(MakeField(random, "address", "1 Main St\r\nRiverton" + LineEnd(random, 3)));
    }
    if (random.Chance(20)) {
      pieces.push_back(MakeField(random, "app_x_memo",
                                 random.Chance(50) ? "a<b c < d"
                                                   : "a\x1a"
                                                     "b \x1a\r\nc"));
    }
    if (random.Chance(10)) {
      pieces.push_back(MakeField(random, "name", "J\xf6rg"));
      hasNameOrQth = true;
    }
    if (random.Chance(10)) pieces.push_back(MakeField(random, "qslmsg", ""));
    // Fields the steps would add: a record that has one gets no second one.
    const bool hasFrequency = random.Chance(10);
    if (hasFrequency) pieces.push_back(MakeField(random, "freq", "7.0005"));
    const bool hasQslVia = random.Chance(10);
    if (hasQslVia) pieces.push_back(MakeField(random, "qsl_via", "QX1MGR"));
    const bool hasOperator = random.Chance(10);
    if (hasOperator) pieces.push_back(MakeField(random, "operator", "QX1AA"));

    // Comment.
    std::optional<std::size_t> commentIndex;
    bool commentMoves = false;
    std::vector<AdifField> added;
    std::string commentLeft;
    bool hadComment = false;
    if (random.Chance(75)) {
      std::vector<std::string> words;
      std::optional<FrequencyPiece> frequency;
      std::optional<QslPiece> qsl;
      const auto frequencies = FrequencyPieces(band);
      if (!frequencies.empty() && random.Chance(60)) {
        frequency = random.Pick(frequencies);
        words.push_back(frequency->text);
      } else if (frequencies.empty() && random.Chance(30)) {
        words.push_back(random.Pick(kUntakenFrequencies));
      }
      if (random.Chance(50)) {
        qsl = random.Pick(kQslPieces);
        words.push_back(qsl->text);
      }
      if (random.Chance(50)) words.push_back(random.Pick(kOperatorPieces));
      if (random.Chance(50)) words.push_back(random.Pick(kCallWords));
      for (std::size_t n = random.Below(4); n > 0; --n) words.push_back(random.Pick(kFillers));
      if (random.Chance(5)) {
        for (int n = 0; n < 30; ++n) words.push_back("tnx");  // a length of three digits
      }
      // Pieces in any order.
      for (std::size_t i = words.size(); i > 1; --i)
        std::swap(words[i - 1], words[random.Below(i)]);
      std::string comment = random.Chance(20) ? "  " : "";
      for (std::size_t i = 0; i < words.size(); ++i) {
        if (i > 0) comment += random.Chance(15) ? "  " : " ";
        comment += words[i];
      }
      if (random.Chance(20)) comment += " ";

      // A type indicator makes a length the comment step cannot use: no comment at all.
      const bool typed = random.Chance(8);
      Piece piece{"comment", comment, ""};
      piece.name = random.Chance(20) ? "COMMENT" : "comment";
      piece.tag =
          "<" + piece.name + ":" + std::to_string(comment.size()) + (typed ? ":S" : "") + ">";
      pieces.push_back(piece);
      commentIndex = pieces.size() - 1;

      if (!typed) {
        // The comment as the rules leave it.
        commentMoves = true;
        hadComment = true;
        std::string text = comment + " ";
        if (frequency && !hasFrequency) {
          EraseFirst(text, frequency->removed);
          added.push_back({"freq", frequency->frequency});
        }
        if (qsl && !qsl->removed.empty() && !hasQslVia) {
          EraseFirst(text, qsl->removed);
          EraseQslWord(text);
          added.push_back({"qsl_via", qsl->call});
        }
        commentLeft = text;
      }
    }

    // Operators.
    if (log.settings.UseOperatorField && !hasOperator) {
      std::string text = commentLeft;
      bool any = false;
      if (!Trim(text).empty()) {
        for (const std::string& op : log.settings.Operators) {
          const auto at = text.find(op);
          if (at == std::string::npos || !IsSpaceOrEnd(text, at + op.size())) continue;
          if (log.settings.UseDefaultOperator && op == log.settings.DefaultOperator) continue;
          text.erase(at, op.size());
          added.push_back({"operator", op});
          any = true;
        }
      }
      if (!any && log.settings.UseDefaultOperator) {
        added.push_back({"operator", log.settings.DefaultOperator});
      }
      commentLeft = text;
    }
    if (hadComment) {
      const std::string lower = Lower(commentLeft);
      if (const auto at = lower.find("freq="); at != std::string::npos) commentLeft.erase(at, 5);
      commentLeft = Trim(commentLeft);
      if (!commentLeft.empty()) added.push_back({"comment", commentLeft});
    }

    // Notes.
    std::optional<std::size_t> notesIndex;
    if (random.Chance(60)) {
      const Notes notes = MakeNotes(random);
      Piece piece = MakeField(random, random.Chance(20) ? "NOTES" : "notes", notes.value, false);
      // A type indicator makes a length the notes step cannot use.
      const bool typed = random.Chance(5);
      if (typed) piece.tag.insert(piece.tag.size() - 1, ":s");
      pieces.push_back(piece);
      if (!typed && !hasNameOrQth) {
        notesIndex = pieces.size() - 1;
        if (!notes.name.empty()) added.push_back({"name", notes.name});
        if (!notes.qth.empty()) added.push_back({"qth", notes.qth});
      }
    }
    if (modeMoves) added.push_back({"mode", "PSK31"});

    // The call stays first; the rest comes in a random order now and then.
    if (random.Chance(30)) {
      for (std::size_t i = pieces.size(); i > 2; --i) {
        const std::size_t j = 1 + random.Below(i - 1);
        std::swap(pieces[i - 1], pieces[j]);
        for (auto* index : {&modeIndex, &commentIndex, &notesIndex}) {
          if (*index == i - 1) {
            *index = j;
          } else if (*index == j) {
            *index = i - 1;
          }
        }
      }
    }

    const bool cutOff = r + 1 == count && random.Chance(10);
    record.terminated = !cutOff;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
      if (pieces[i].stray) continue;
      record.source.push_back({pieces[i].name, pieces[i].value});
      const bool moves = !cutOff && ((commentMoves && commentIndex == i) || notesIndex == i ||
                                     (modeMoves && modeIndex == i));
      if (!moves) record.expected.push_back({pieces[i].name, pieces[i].value});
    }
    if (!cutOff) {
      record.expected.insert(record.expected.end(), added.begin(), added.end());
    } else {
      record.expected = record.source;
    }

    // Write the record: fields apart by a space or a line end, stray text now and then.
    std::string text;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
      if (i > 0) {
        text += random.Chance(30) ? LineEnd(random, lineStyle) : " ";
        if (random.Chance(5)) {
          const std::string stray = options.strayLessThan && random.Chance(50)
                                        ? "<3"
                                        : (random.Chance(50) ? "stray\xb0" : "\x1a");
          text += stray + " ";
          log.outsideText += stray;
        }
      }
      text += pieces[i].tag + pieces[i].value;
      if (pieces[i].stray) log.outsideText += pieces[i].tag + pieces[i].value;
    }
    if (!cutOff) {
      text += random.Chance(70) ? " " : (random.Chance(50) ? LineEnd(random, lineStyle) : "");
      text += random.Pick(std::vector<std::string>{"<eor>", "<EOR>", "<Eor>"});
      if (random.Chance(10)) {
        text += " x";  // stays with its record
        log.outsideText += "x";
      }
    }
    record.sourceText = text;
    log.bytes += text;
    if (r + 1 < count) {
      if (random.Chance(10)) {
        log.bytes += " ";  // the next record on the same line
      } else {
        log.bytes += LineEnd(random, lineStyle);
        if (random.Chance(10)) log.bytes += LineEnd(random, lineStyle);  // an empty line
      }
    } else if (random.Chance(70)) {
      log.bytes += LineEnd(random, lineStyle);
    }
    log.records.push_back(std::move(record));
  }
  if (random.Chance(15)) {
    // The DOS end-of-file mark, with nothing but blanks and line ends after it.
    log.bytes += random.Pick(std::vector<std::string>{"\x1a", "\x1a\r\n", "\r\n\x1a",
                                                      std::string("\x1a\r\n\0\x1a \t", 7)});
  }
  return log;
}

}  // namespace qsomend::testing
