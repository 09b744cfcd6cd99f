// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/record.h"

#include <algorithm>
#include <cstring>

#include "engine/text.h"

namespace qsomend {
namespace {

// A longer run of name and length characters is no tag; it also keeps a tag's length small.
constexpr std::size_t kLongestTag = std::size_t{1} << 30;

std::size_t CountLt(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t at = text.find('<'); at != std::string_view::npos; at = text.find('<', at + 1)) {
    ++count;
  }
  return count;
}

// The eight bytes of text from at on (zeros past its end) with A-Z folded, first byte lowest,
// as TagText keeps its own.
std::uint64_t KeyAt(std::string_view text, std::size_t at) {
  unsigned char bytes[8] = {};
  const std::size_t count = std::min<std::size_t>(8, text.size() - std::min(at, text.size()));
  for (std::size_t i = 0; i < count; ++i) {
    bytes[i] = static_cast<unsigned char>(LowerChar(text[at + i]));
  }
  std::uint64_t key = 0;
  for (std::size_t i = 8; i > 0; --i) key = key << 8 | bytes[i - 1];
  return key;
}

}  // namespace

TagParse ParseFieldTag(std::string_view text, std::size_t at, FieldTag& tag) {
  const std::size_t size = text.size();
  const char* data = text.data();
  std::size_t i = at + 1;
  while (i < size && IsNameChar(data[i])) ++i;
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
  std::string text = "<";
  text.append(name).append(":").append(NumberText(static_cast<std::int64_t>(value.size())));
  text.append(">").append(value).append(" ");
  return text;
}

Record::Record(std::string text, std::int64_t firstLine)
    : text_(std::move(text)), firstLine_(firstLine) {
  Scan(true);
}

void Record::Clear() {
  text_.clear();
  tags_.clear();
  indexed_ = true;
  strays_ = 0;
  end_ = kNone;
  insideLts_ = 0;
  scanned_ = 0;
  owed_ = 0;
  joins_.clear();
  firstLine_ = 1;
  cuts_.clear();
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
  text_.append(bytes);
  Scan(false);
}

void Record::Truncate(std::size_t size) {
  if (size >= text_.size()) return;
  text_.resize(size);
  while (!joins_.empty() && joins_.back().at > size) joins_.pop_back();
  // Cut where it was read, or through the end tag: read afresh.
  if (size < scanned_ || (end_ != kNone && size < end_ + 5)) Rescan();
}

void Record::Finish() {
  Scan(true);
}

void Record::Scan(bool final) {
  const auto keep = [&](const Tag& tag) {
    if (!indexed_) return;
    if (text_.size() > kLargestIndexed || tags_.size() >= kMostIndexed) {
      indexed_ = false;
      std::vector<Tag>().swap(tags_);
      return;
    }
    tags_.push_back(tag);
  };
  scanned_ =
      Read(text_, scanned_, owed_, final, insideLts_, [&](std::size_t at, const FieldTag* tag) {
        if (tag != nullptr) {
          keep({at, at + tag->length + static_cast<std::size_t>(tag->valueLength),
                KeyAt(text_, at + 1)});
          return true;
        }
        // The bytes after a stray "<" may still be on their way: it keeps no key.
        keep({at, at + 1, 0});
        if (end_ == kNone && StartsWithNoCase(text_, at, "<eor>")) {
          end_ = at;
          return final;  // gathering stops here: what follows may be the next record's
        }
        ++strays_;
        return true;
      });
}

void Record::Rescan() {
  tags_.clear();
  strays_ = 0;
  end_ = kNone;
  insideLts_ = 0;
  scanned_ = 0;
  owed_ = 0;
  Scan(true);
}

bool Record::Sound() const {
  if (owed_ > 0) return false;  // a value runs past the end of the text
  // When no value holds a "<", none holds a tag or the first "<eor>".
  if (insideLts_ == 0) return true;
  const auto eor = static_cast<std::size_t>(SearchNoCase("<eor>", text_));  // 1-based, 0: none
  bool sound = true;
  ForEachLt([&](std::size_t at, std::size_t end) {
    FieldTag tag;
    if (ParseFieldTag(text_, at, tag) != TagParse::kTag) return true;
    const std::size_t start = at + tag.length;
    if (eor != 0 && start < eor - 1 + 5 && eor - 1 < end) sound = false;
    for (std::size_t i = text_.find('<', start); sound && i < end; i = text_.find('<', i + 1)) {
      FieldTag inside;
      if (ParseFieldTag(text_, i, inside) == TagParse::kTag) sound = false;
    }
    return sound;
  });
  return sound;
}

std::int64_t Record::EndTag() const {
  if (!indexed_ || strays_ > 0) return FindTag("<eor>");
  return end_ == kNone ? 0 : static_cast<std::int64_t>(end_) + 1;
}

std::int64_t Record::FindTag(TagText tag) const {
  const auto found = [](std::size_t at) { return static_cast<std::int64_t>(at) + 1; };
  const std::string_view text = tag.Text();
  if (!indexed_ || text.empty() || text[0] != '<') {
    std::size_t first = kNone;
    ForEachLt([&](std::size_t at, std::size_t) {
      if (StartsWithNoCase(text_, at, text)) first = at;
      return first == kNone;
    });
    return first == kNone ? 0 : found(first);
  }
  // A field tag's eight bytes after the "<" are held against the text's at once; a longer
  // text then reads on in the record, as a stray "<" is read.
  for (const Tag& t : tags_) {
    if (t.Stray() ? StartsWithNoCase(text_, t.at, text)
                  : (t.key & tag.Mask()) == tag.Key() &&
                        (text.size() <= 9 || StartsWithNoCase(text_, t.at, text))) {
      return found(t.at);
    }
  }
  return 0;
}

std::string_view Record::ValueOf(TagText tag) const {
  const std::int64_t p = FindTag(tag);
  FieldTag parsed;
  if (p == 0 || ParseFieldTag(text_, static_cast<std::size_t>(p - 1), parsed) != TagParse::kTag) {
    return {};
  }
  const std::size_t start = static_cast<std::size_t>(p - 1) + parsed.length;
  return std::string_view(text_).substr(start, static_cast<std::size_t>(std::min<std::uint64_t>(
                                                   parsed.valueLength, text_.size() - start)));
}

std::optional<FieldLength> Record::ReadFieldLength(std::int64_t p, std::string_view tag,
                                                   LengthForm form) const {
  const std::int64_t digitsAt = p + static_cast<std::int64_t>(tag.size());
  const std::string_view rest = Copy(text_, digitsAt, static_cast<std::int64_t>(text_.size()));
  const auto accept = [](std::int64_t digits, std::optional<std::int32_t> length) {
    return length && *length >= 0 ? std::optional<FieldLength>({digits, *length}) : std::nullopt;
  };
  if (form == LengthForm::kOneDigit) {
    // Of single characters the number conversion takes the digits only. A digit that the
    // tag's ">" does not follow ("<mode:3:S>", "<band:12>") is not the whole length.
    if (rest.size() >= 2 && IsDigit(rest[0]) && rest[1] == '>')
      return FieldLength{1, rest[0] - '0'};
    return std::nullopt;
  }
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
  const std::int64_t digits = rest.substr(0, 2).find('>') != std::string_view::npos ? 1 : 2;
  return accept(digits, TryConvertNumber(rest.substr(0, static_cast<std::size_t>(digits))));
}

std::string_view Record::LengthText(std::int64_t p, std::string_view tag) const {
  const std::string_view rest = Copy(text_, p + static_cast<std::int64_t>(tag.size()),
                                     static_cast<std::int64_t>(text_.size()));
  return rest.substr(0, rest.find('>'));
}

std::string_view Record::FieldValue(std::int64_t p, std::string_view tag,
                                    FieldLength length) const {
  return Copy(text_, p + static_cast<std::int64_t>(tag.size()) + length.digits + 1, length.length);
}

void Record::RemoveField(std::int64_t p, std::string_view tag, FieldLength length) {
  const std::int64_t count =
      static_cast<std::int64_t>(tag.size()) + length.digits + 1 + length.length;
  if (p < 1 || p > static_cast<std::int64_t>(text_.size()) || count <= 0) return;
  const auto at = static_cast<std::size_t>(p - 1);
  const std::size_t removed = std::min(static_cast<std::size_t>(count), text_.size() - at);
  // A whole field, with no stray "<" anywhere: the text around it reads as before, and every
  // "<" in it but its tag's stood inside its value.
  const auto found = std::lower_bound(tags_.begin(), tags_.end(), at,
                                      [](const Tag& t, std::size_t x) { return t.at < x; });
  const bool wholeField = indexed_ && strays_ == 0 && found != tags_.end() && found->at == at &&
                          found->end == at + removed;
  if (wholeField) insideLts_ -= CountLt(std::string_view(text_).substr(at + 1, removed - 1));
  text_.erase(at, removed);
  cuts_.push_back({at, removed});
  for (Joins& join : joins_) {
    if (join.at > at + removed) {
      join.at -= removed;
    } else if (join.at > at) {
      join.at = at;  // the lines of a field cut out still come before what follows it
    }
  }
  if (!wholeField) {
    Rescan();
    return;
  }
  for (auto it = tags_.erase(found); it != tags_.end(); ++it) {
    it->at -= removed;
    it->end -= removed;
  }
  if (end_ != kNone && end_ > at) end_ -= removed;
  scanned_ = text_.size();
}

void Record::AppendField(std::string_view name, std::string_view value) {
  std::int64_t e = EndTag();
  // copy(text, e - 1, 1): the character in front of the end tag; the first one when e < 2.
  const std::size_t before = e >= 2 ? static_cast<std::size_t>(e - 2) : 0;
  if (before >= text_.size() || text_[before] != ' ') {
    Insert(" ", e);
    e = EndTag();
  }
  // Built in place: "<" + name + ":" + length + ">" + value + " ".
  char digits[24];
  std::size_t count = 0;
  for (std::size_t n = value.size(); count == 0 || n != 0; n /= 10) {
    digits[count++] = static_cast<char>('0' + n % 10);
  }
  const std::size_t tagLength = name.size() + count + 3;
  const std::size_t size = text_.size();
  const auto at = static_cast<std::size_t>(
      std::clamp<std::int64_t>(e, 1, static_cast<std::int64_t>(size) + 1) - 1);
  const std::size_t pieceSize = tagLength + value.size() + 1;
  // What follows the place (the end tag and what stood after it) moves up; the field goes in.
  text_.resize(size + pieceSize);
  char* const data = text_.data();
  std::memmove(data + at + pieceSize, data + at, size - at);
  char* to = data + at;
  *to++ = '<';
  to = std::copy(name.begin(), name.end(), to);
  *to++ = ':';
  while (count > 0) *to++ = digits[--count];
  *to++ = '>';
  std::memcpy(to, value.data(), value.size());
  to[value.size()] = ' ';
  insideLts_ += CountLt(value);
  const std::uint64_t key = KeyAt(text_, at + 1);
  Inserted(at, pieceSize, at, at + tagLength + value.size(), key);
}

void Record::Insert(std::string_view piece, std::int64_t p) {
  if (piece.empty()) return;
  const auto size = static_cast<std::int64_t>(text_.size());
  const auto at = static_cast<std::size_t>(std::clamp<std::int64_t>(p, 1, size + 1) - 1);
  text_.insert(at, piece);
  // What the steps insert is one field text or plain text: anything else is read afresh.
  const std::size_t lt = piece.find('<');
  if (lt == std::string_view::npos) {
    Inserted(at, piece.size(), kNone, kNone, 0);
    return;
  }
  FieldTag tag;
  if (ParseFieldTag(piece, lt, tag) == TagParse::kTag &&
      tag.valueLength <= piece.size() - lt - tag.length &&
      piece.find('<', lt + tag.length + static_cast<std::size_t>(tag.valueLength)) ==
          std::string_view::npos) {
    insideLts_ += CountLt(piece.substr(lt + tag.length, static_cast<std::size_t>(tag.valueLength)));
    Inserted(at, piece.size(), at + lt,
             at + lt + tag.length + static_cast<std::size_t>(tag.valueLength),
             KeyAt(text_, at + lt + 1));
    return;
  }
  for (Joins& join : joins_) {
    if (join.at >= at) join.at += piece.size();
  }
  Rescan();
}

void Record::Inserted(std::size_t at, std::size_t size, std::size_t tagAt, std::size_t tagEnd,
                      std::uint64_t key) {
  for (Joins& join : joins_) {
    if (join.at >= at) join.at += size;
  }
  // In front of a tag or the end tag, with no stray "<" anywhere, the text around the piece
  // reads as before.
  const auto found = std::lower_bound(tags_.begin(), tags_.end(), at,
                                      [](const Tag& t, std::size_t x) { return t.at < x; });
  if (!indexed_ || strays_ > 0 || found == tags_.end() || found->at != at) {
    Rescan();
    return;
  }
  auto next = found;
  if (tagAt != kNone) {
    next = tags_.insert(found, {tagAt, tagEnd, key}) + 1;
  }
  for (; next != tags_.end(); ++next) {
    next->at += size;
    next->end += size;
  }
  if (end_ != kNone && end_ >= at) end_ += size;
  scanned_ = text_.size();
}

std::size_t Record::OriginalPlace(std::int64_t p) const {
  auto at = static_cast<std::size_t>(p < 1 ? 0 : p - 1);
  for (auto cut = cuts_.rbegin(); cut != cuts_.rend(); ++cut) {
    if (at >= cut->at) at += cut->count;
  }
  return at;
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
