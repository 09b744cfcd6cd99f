#include "engine/record.h"

#include <algorithm>

#include "engine/text.h"

namespace qsomend {
namespace {

// A longer run of name and length characters is no tag; it also keeps a tag's length small.
constexpr std::size_t kLongestTag = std::size_t{1} << 30;

// IsNameChar for every byte, looked up: every tag of every record is read by it.
constexpr struct NameChars {
  bool is[256] = {};
  constexpr NameChars() {
    for (int c = 0; c < 256; ++c) is[c] = IsNameChar(static_cast<char>(c));
  }
  constexpr bool operator[](unsigned char c) const { return is[c]; }
} kNameChars;

// Visits the field tags of piece read alone; false when it does not read as whole fields and
// text: a stray "<", a tag cut short, or a value running past its end.
template <class Visit>
bool ForEachTagAlone(std::string_view piece, Visit&& visit) {
  for (std::size_t i = piece.find('<'); i != std::string_view::npos;) {
    FieldTag tag;
    if (ParseFieldTag(piece, i, tag) != TagParse::kTag ||
        tag.valueLength > piece.size() - i - tag.length) {
      return false;
    }
    visit(i);
    i = piece.find('<', i + tag.length + static_cast<std::size_t>(tag.valueLength));
  }
  return true;
}

// The next "<" at or after from. Tags stand close together: a short look comes first.
std::size_t FindLt(std::string_view text, std::size_t from) {
  const std::size_t quick = std::min(from + 16, text.size());
  for (; from < quick; ++from) {
    if (text[from] == '<') return from;
  }
  return text.find('<', from);
}

std::size_t CountLt(std::string_view text) {
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), '<'));
}

}  // namespace

TagParse ParseFieldTag(std::string_view text, std::size_t at, FieldTag& tag) {
  const std::size_t size = text.size();
  const char* data = text.data();
  std::size_t i = at + 1;
  while (i < size && kNameChars[static_cast<unsigned char>(data[i])]) ++i;
  if (i == size) return TagParse::kIncomplete;
  if (i == at + 1 || data[i] != ':') return TagParse::kNotTag;
  ++i;
  const std::size_t digitsStart = i;
  std::uint64_t length = 0;
  for (; i < size && IsDigit(data[i]); ++i) {
    length = length * 10 + static_cast<std::uint64_t>(data[i] - '0');
    if (length > kHugeLength) length = kHugeLength;
  }
  if (i == size) return TagParse::kIncomplete;
  if (i == digitsStart) return TagParse::kNotTag;
  if (data[i] == ':') {
    if (i + 1 >= size) return TagParse::kIncomplete;
    if (!IsAsciiLetter(data[i + 1])) return TagParse::kNotTag;
    if (i + 2 >= size) return TagParse::kIncomplete;
    if (data[i + 2] != '>') return TagParse::kNotTag;
    i += 2;
  } else if (data[i] != '>') {
    return TagParse::kNotTag;
  }
  if (i + 1 - at > kLongestTag) return TagParse::kNotTag;
  tag.length = i + 1 - at;
  tag.valueLength = length;
  return TagParse::kTag;
}

std::string FieldText(std::string_view name, std::string_view value) {
  char digits[24];
  std::size_t count = 0;
  for (std::size_t length = value.size(); count == 0 || length != 0; length /= 10) {
    digits[count++] = static_cast<char>('0' + length % 10);
  }
  std::string text;
  text.reserve(name.size() + count + value.size() + 4);
  text += '<';
  text += name;
  text += ':';
  while (count > 0) text += digits[--count];
  text += '>';
  text += value;
  text += ' ';
  return text;
}

Record::Record(std::string text, std::int64_t firstLine)
    : text_(std::move(text)), lts_(CountLt(text_)), firstLine_(firstLine) {
  Scan(true);
}

void Record::Clear() {
  text_.clear();
  tags_.clear();
  strays_ = 0;
  end_ = kNone;
  lts_ = 0;
  scanned_ = 0;
  owed_ = 0;
  joins_.clear();
  firstLine_ = 1;
}

void Record::StartLine(std::string_view lineEnd, std::int64_t line) {
  if (text_.empty()) {
    text_ = ' ';
    firstLine_ = line;
    scanned_ = 1;
    return;
  }
  // A line break inside a declared value is part of the value.
  text_.append(owed_ > 0 && !lineEnd.empty() ? lineEnd : std::string_view(" "));
  const std::size_t at = text_.size();
  if (!joins_.empty() && joins_.back().at + joins_.back().count == at) {
    ++joins_.back().count;
  } else {
    joins_.push_back({at, 1});
  }
  Scan(false);
}

void Record::Append(std::string_view bytes) {
  lts_ += CountLt(bytes);
  text_.append(bytes);
  Scan(false);
}

void Record::Finish() { Scan(true); }

void Record::Scan(bool final) {
  const std::size_t size = text_.size();
  while (scanned_ < size) {
    if (owed_ > 0) {
      const std::uint64_t skip = std::min<std::uint64_t>(owed_, size - scanned_);
      scanned_ += static_cast<std::size_t>(skip);
      owed_ -= skip;
      continue;
    }
    const std::size_t at = FindLt(text_, scanned_);
    if (at == std::string::npos) {
      scanned_ = size;
      break;
    }
    FieldTag tag;
    const TagParse parse = ParseFieldTag(text_, at, tag);
    if (parse == TagParse::kIncomplete && !final) {
      scanned_ = at;
      break;
    }
    if (parse == TagParse::kTag) {
      tags_.push_back(at);
      scanned_ = at + tag.length;
      owed_ = tag.valueLength;
    } else {
      if (end_ == kNone && StartsWithNoCase(text_, at, "<eor>")) {
        end_ = at;
      } else {
        ++strays_;
      }
      scanned_ = at + 1;
    }
  }
}

void Record::Rescan() {
  tags_.clear();
  strays_ = 0;
  end_ = kNone;
  scanned_ = 0;
  owed_ = 0;
  Scan(true);
}

bool Record::Sound() const {
  if (owed_ > 0) return false;  // a value runs past the end of the text
  // When every "<" was met outside values, no value holds one: the lengths were all to check.
  if (lts_ == tags_.size() + strays_ + (end_ == kNone ? 0 : 1)) return true;
  const auto eor = static_cast<std::size_t>(SearchNoCase("<eor>", text_));  // 1-based, 0: none
  for (const std::size_t at : tags_) {
    FieldTag tag;
    (void)ParseFieldTag(text_, at, tag);
    const std::size_t start = at + tag.length;
    const std::size_t end = start + static_cast<std::size_t>(tag.valueLength);
    if (eor != 0 && start < eor - 1 + 5 && eor - 1 < end) return false;
    for (std::size_t i = text_.find('<', start); i < end; i = text_.find('<', i + 1)) {
      FieldTag inside;
      if (ParseFieldTag(text_, i, inside) == TagParse::kTag) return false;
    }
  }
  return true;
}

std::int64_t Record::FindTag(std::string_view tag) const {
  const auto found = [](std::size_t at) { return static_cast<std::int64_t>(at) + 1; };
  if (strays_ > 0) {
    std::size_t first = kNone;
    ForEachLt<false>([&](std::size_t at, const FieldTag*) {
      if (StartsWithNoCase(text_, at, tag)) first = at;
      return first == kNone;
    });
    return first == kNone ? 0 : found(first);
  }
  // Then only the end tag and the field tags stand outside values; a field tag is never read
  // as "<eor>", which has no ":".
  if (EqualsNoCase(tag, "<eor>")) return end_ == kNone ? 0 : found(end_);
  const char second = tag.size() > 1 ? tag[1] : '\0';
  for (const std::size_t at : tags_) {
    if (LowerChar(text_[at + 1]) == second && StartsWithNoCase(text_, at, tag)) return found(at);
  }
  return end_ != kNone && StartsWithNoCase(text_, end_, tag) ? found(end_) : 0;
}

std::optional<FieldLength> Record::ReadFieldLength(std::int64_t p, std::string_view tag,
                                                   LengthForm form) const {
  const std::int64_t digitsAt = p + static_cast<std::int64_t>(tag.size());
  const auto accept = [](std::int64_t digits, std::optional<std::int32_t> length) {
    return length && *length >= 0 ? std::optional<FieldLength>({digits, *length}) : std::nullopt;
  };
  if (form == LengthForm::kOneDigit) return accept(1, TryConvertNumber(Copy(text_, digitsAt, 1)));

  const std::string_view rest = Copy(text_, digitsAt, static_cast<std::int64_t>(text_.size()));
  std::size_t run = 0;
  while (run < rest.size() && IsDigit(rest[run])) ++run;
  const char after = run < rest.size() ? rest[run] : '\0';
  // A type indicator after two or more digits.
  if (run >= 2 && after == ':') return std::nullopt;
  // Three digits and more are read whole, so that long comments and notes are handled too.
  if (run >= 3) {
    if (after != '>') return std::nullopt;
    return accept(static_cast<std::int64_t>(run), TryConvertNumber(rest.substr(0, run)));
  }
  const std::int64_t digits = Copy(text_, digitsAt, 2).find('>') != std::string_view::npos ? 1 : 2;
  return accept(digits, TryConvertNumber(Copy(text_, digitsAt, digits)));
}

std::string_view Record::LengthText(std::int64_t p, std::string_view tag) const {
  const std::string_view rest =
      Copy(text_, p + static_cast<std::int64_t>(tag.size()), static_cast<std::int64_t>(text_.size()));
  return rest.substr(0, rest.find('>'));
}

std::string_view Record::FieldValue(std::int64_t p, std::string_view tag,
                                    FieldLength length) const {
  return Copy(text_, p + static_cast<std::int64_t>(tag.size()) + length.digits + 1, length.length);
}

void Record::RemoveField(std::int64_t p, std::string_view tag, FieldLength length) {
  const std::int64_t count = static_cast<std::int64_t>(tag.size()) + length.digits + 1 + length.length;
  if (p < 1 || p > static_cast<std::int64_t>(text_.size()) || count <= 0) return;
  const auto at = static_cast<std::size_t>(p - 1);
  const std::size_t removed = std::min(static_cast<std::size_t>(count), text_.size() - at);
  lts_ -= CountLt(std::string_view(text_).substr(at, removed));
  // A whole field with no stray "<" anywhere: the text around it reads as before.
  const auto found = std::lower_bound(tags_.begin(), tags_.end(), at);
  FieldTag parsed;
  const bool wholeField = strays_ == 0 && found != tags_.end() && *found == at &&
                          ParseFieldTag(text_, at, parsed) == TagParse::kTag &&
                          parsed.length + parsed.valueLength == removed;
  text_.erase(at, removed);
  for (Joins& join : joins_) {
    if (join.at > at + removed) {
      join.at -= removed;
    } else if (join.at > at) {
      join.at = at;  // the lines of a field cut out still come before what follows it
    }
  }
  if (wholeField) {
    for (auto it = tags_.erase(found); it != tags_.end(); ++it) *it -= removed;
    if (end_ != kNone) end_ -= removed;
    scanned_ = text_.size();
    return;
  }
  Rescan();
}

void Record::AppendField(std::string_view fieldText) {
  std::int64_t e = FindTag("<eor>");
  if (Copy(text_, e - 1, 1) != " ") {
    Insert(" ", e);
    e = FindTag("<eor>");
  }
  Insert(fieldText, e);
}

void Record::Insert(std::string_view piece, std::int64_t p) {
  if (piece.empty()) return;
  const auto size = static_cast<std::int64_t>(text_.size());
  const auto at = static_cast<std::size_t>(std::clamp<std::int64_t>(p, 1, size + 1) - 1);
  const auto found = std::lower_bound(tags_.begin(), tags_.end(), at);
  // In front of a tag or the end tag, with no stray "<" anywhere, the text around the piece
  // reads as before; the piece itself must read alone as whole fields and text.
  const bool atLt = (found != tags_.end() && *found == at) || at == end_;
  text_.insert(at, piece);
  lts_ += CountLt(piece);
  for (Joins& join : joins_) {
    if (join.at >= at) join.at += piece.size();
  }
  if (strays_ == 0 && atLt && ForEachTagAlone(piece, [](std::size_t) {})) {
    auto next = found - tags_.begin();
    ForEachTagAlone(piece, [&](std::size_t i) { tags_.insert(tags_.begin() + next++, at + i); });
    for (auto it = tags_.begin() + next; it != tags_.end(); ++it) *it += piece.size();
    if (end_ != kNone && end_ >= at) end_ += piece.size();
    scanned_ = text_.size();
    return;
  }
  Rescan();
}

std::int64_t Record::LineOf(std::int64_t p) const {
  const auto at = static_cast<std::size_t>(p < 1 ? 0 : p - 1);
  std::int64_t line = firstLine_;
  for (const Joins& join : joins_) {
    if (join.at > at) break;
    line += static_cast<std::int64_t>(std::min(join.count, at - join.at + 1));
  }
  return line;
}

}  // namespace qsomend
