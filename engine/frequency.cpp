// SPDX-License-Identifier: GPL-3.0-or-later
// Frequency extraction: a frequency written in the comment, in kHz with a thousands separator
// ("14,025kHz") or in MHz recognised by the band's range ("14.025", "14025"), becomes a
// frequency field in MHz. A frequency stands alone: digits right in front of it, or a number
// going on after it, make it part of some other number, and such text is left in the comment.
#include <algorithm>
#include <array>
#include <string_view>

#include "engine/text.h"
#include "engine/transforms.h"

namespace qsomend {
namespace {

struct BandRow {
  std::string_view band;
  std::int64_t window;                       // w
  std::array<std::string_view, 6> prefixes;  // unused slots empty
  std::string_view low;                      // range bounds, compared as text
  std::string_view high;
  std::int64_t fullLength;  // F
  std::int64_t mhzDigits;   // m
};

constexpr std::array<BandRow, 11> kBandRows{{
    {"160", 2, {"1 ", "1.", "1,"}, "18", "20", 5, 1},
    {"80", 2, {"3 ", "3.", "3,"}, "35", "39", 5, 1},
    {"40", 2, {"7 ", "7.", "7,"}, "70", "72", 5, 1},
    {"30", 3, {"10 ", "10.", "10,"}, "101", "102", 6, 2},
    {"20", 3, {"14 ", "14.", "14,"}, "140", "144", 6, 2},
    {"17", 3, {"18 ", "18.", "18,"}, "180", "182", 6, 2},
    {"15", 3, {"21 ", "21.", "21,"}, "210", "214", 6, 2},
    {"12", 3, {"24 ", "24.", "24,"}, "248", "249", 6, 2},
    {"10", 3, {"28 ", "28.", "28,", "29 ", "29.", "29,"}, "28 ", "29 ", 6, 2},
    {"6", 3, {"50 ", "50.", "50,"}, "500", "510", 6, 2},
    {"2", 4, {"144 ", "144.", "144,", "145 ", "145.", "145,"}, "1440", "1459", 7, 3},
}};

// Compared as text: byte by byte, unsigned; a text that begins another is the smaller.
int CompareText(std::string_view a, std::string_view b) {
  const std::size_t common = a.size() < b.size() ? a.size() : b.size();
  for (std::size_t i = 0; i < common; ++i) {
    const auto x = static_cast<unsigned char>(a[i]);
    const auto y = static_cast<unsigned char>(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

const BandRow* FindBandRow(std::string_view band) {
  for (const BandRow& row : kBandRows) {
    // Texts of other lengths are not equal: most rows are passed by their length alone.
    if (row.band.size() == band.size() && CompareText(row.band, band) == 0) return &row;
  }
  return nullptr;
}

// Characters taken in front of "khz", by band number; 0 for none.
std::int64_t KhzCount(std::int32_t band) {
  switch (band) {
    case 2:
      return 7;
    case 6:
    case 10:
    case 12:
    case 15:
    case 17:
    case 20:
    case 30:
      return 6;
    case 40:
    case 80:
    case 160:
      return 5;
    default:
      return 0;
  }
}

bool DigitAt(std::string_view text, std::int64_t position) {
  return position >= 1 && position <= static_cast<std::int64_t>(text.size()) &&
         IsDigit(text[static_cast<std::size_t>(position - 1)]);
}

// Digits, one ".", digits, both sides non-empty.
bool IsPlainFrequency(std::string_view text) {
  const auto point = text.find('.');
  if (point == std::string_view::npos || point == 0 || point + 1 == text.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (i != point && !IsDigit(text[i])) return false;
  }
  return true;
}

// Whether a number goes on after the piece of length that ends before position after: a
// digit, or "." or "," and a digit ("14.0255", "14.025.3").
bool NumberGoesOn(std::string_view text, std::int64_t after) {
  if (DigitAt(text, after)) return true;
  const std::string_view next = Copy(text, after, 1);
  return (next == "." || next == ",") && DigitAt(text, after + 1);
}

// Deletes the first occurrence of piece that stands alone: no digit in front of it and no
// number going on after it.
void DeleteStandalone(std::string& comment, std::string_view piece) {
  const auto length = static_cast<std::int64_t>(piece.size());
  std::int64_t at = Search(piece, comment);
  while (at != 0 && (DigitAt(comment, at - 1) || NumberGoesOn(comment, at + length))) {
    at = Search(piece, comment, at + 1);
  }
  if (at != 0) Delete(comment, at, length);
}

// k: where "khz" stands in the comment.
void TakeKhzForm(Conversion& conversion, std::int64_t k) {
  std::string& comment = conversion.CommentText;
  const auto band = TryConvertNumber(conversion.BandText);
  if (!band) return;
  const std::int64_t n = KhzCount(*band);
  if (n == 0) return;
  if (k <= n || DigitAt(comment, k - n - 1)) return;
  SetText(conversion.WorkText, Copy(comment, k - n, n));
  NormalizeSeparator(conversion);
  if (!IsPlainFrequency(conversion.WorkText)) {
    conversion.WorkText.clear();
    return;
  }
  Delete(comment, k - n, n + 3);
}

// A candidate, at most seven characters, put together without a string of its own.
class Candidate {
 public:
  Candidate& Add(std::string_view piece) {
    for (const char c : piece) {
      if (size_ < text_.size()) text_[size_++] = c;
    }
    return *this;
  }
  [[nodiscard]] std::string_view View() const { return {text_.data(), size_}; }

 private:
  std::array<char, 8> text_{};
  std::size_t size_ = 0;
};

// The first candidate that is a frequency, normalised, goes to WorkText; none leaves it empty.
void ScanBand(Conversion& conversion, const BandRow& row) {
  const std::string& comment = conversion.CommentText;
  for (std::size_t at = 0; at < comment.size(); ++at) {
    // Every prefix and every range bound starts with a digit, so a window must too.
    if (!IsDigit(comment[at]) || (at > 0 && IsDigit(comment[at - 1]))) continue;
    const auto i = static_cast<std::int64_t>(at) + 1;  // 1-based, as the rule counts
    const std::string_view w = Copy(comment, i, row.window);
    Candidate candidate;
    bool isPrefix = false;
    for (std::string_view prefix : row.prefixes) {
      if (!prefix.empty() && CompareText(w, prefix) == 0) isPrefix = true;
    }
    if (isPrefix) {
      candidate.Add(w).Add(Copy(comment, i + row.window, 3));
    } else if (CompareText(w, row.low) >= 0 && CompareText(w, row.high) <= 0) {
      Candidate run;
      run.Add(w).Add(Copy(comment, i + row.window, 2));
      candidate.Add(Copy(run.View(), 1, row.mhzDigits))
          .Add(" ")
          .Add(Copy(run.View(), row.mhzDigits + 1, 3));
    } else {
      continue;
    }
    // A candidate the comment ended in the middle of is none.
    if (static_cast<std::int64_t>(candidate.View().size()) != row.fullLength) continue;
    SetText(conversion.WorkText, candidate.View());
    NormalizeSeparator(conversion);
    CheckFrequencyDigits(conversion);
    // Text that only looks like the start of one ("1AW 1" in "W1AW 1830") hides no frequency
    // further on.
    if (!conversion.WorkText.empty()) return;
  }
}

}  // namespace

void NormalizeSeparator(Conversion& conversion) {
  // The first no-break space, the first space and the first comma each become a point: one
  // pass, as no replacement makes another of them.
  bool seen[3] = {false, false, false};
  for (char& c : conversion.WorkText) {
    const int kind = c == '\xa0' ? 0 : c == ' ' ? 1 : c == ',' ? 2 : -1;
    if (kind >= 0 && !seen[kind]) {
      seen[kind] = true;
      c = '.';
    }
  }
}

void CheckFrequencyDigits(Conversion& conversion) {
  std::string& work = conversion.WorkText;
  std::size_t points = 0;
  for (const char c : work) {
    if (c == '.') {
      ++points;
    } else if (!IsDigit(c)) {
      work.clear();
      return;
    }
  }
  // "3.3.5" is no frequency: exactly one point.
  if (points != 1) work.clear();
}

void RemoveFrequencyFromComment(Conversion& conversion, std::size_t mhzDigits) {
  const std::string& work = conversion.WorkText;
  if (work.empty()) return;
  DeleteStandalone(conversion.CommentText, work);
  // The first m characters, a separator and what follows character m + 1: the separator
  // stands in place of character m + 1, or after a text that has no more than m.
  std::string form = work;
  const std::size_t at = std::min(mhzDigits, work.size());
  if (at == work.size()) form += ' ';
  for (const char separator : {' ', '.', ',', '\xa0'}) {
    form[at] = separator;
    DeleteStandalone(conversion.CommentText, form);
  }
}

void ExtractFrequency(Conversion& conversion) {
  // A record that has a frequency gets no second one, and its comment keeps the text.
  if (conversion.RecordText.Find(FieldClass::kFreq) != nullptr) return;
  if (const std::int64_t k = SearchNoCase("khz", conversion.CommentText); k != 0) {
    TakeKhzForm(conversion, k);
  } else if (const BandRow* row = FindBandRow(conversion.BandText)) {
    ScanBand(conversion, *row);
    RemoveFrequencyFromComment(conversion, static_cast<std::size_t>(row->mhzDigits));
  }
  if (conversion.WorkText.empty()) return;
  conversion.RecordText.AppendField(FieldClass::kFreq, conversion.WorkText);
  ++conversion.Counts.frequency;
  conversion.Note(Change::kFrequencyAdded, conversion.WorkText);
}

}  // namespace qsomend
