/*
 * Edits the text of one record through 1-based positions, where 0 means that a tag was not found.
 * Text put right in front of the first end tag is not inserted at once but waits in pending_, and
 * anchor_ is the place in text_ where it belongs. Positions count as if the waiting text already
 * stood there, and Flush puts it in when a read or an edit needs it in place. Each change must
 * reach the tag index, the two kept lookups and the list of edits, or later searches and places go
 * wrong. The free functions at the end serve callers that hold only a string.
 */
#include "engine/record_text.h"

#include <algorithm>
#include <cassert>

#include "engine/tag_scan.h"
#include "engine/text.h"

namespace qsomend {
namespace {

// Turns a 0-based place into the 1-based position used here: 4 becomes 5, and npos becomes 0.
std::int64_t OneBased(std::size_t at) {
  return at == std::string_view::npos ? 0 : static_cast<std::int64_t>(at) + 1;
}

// Only the one character after the tag is read, so D is 1 in every answer. A character that is no
// digit is left to the number conversion to take or refuse.
std::optional<FieldLength> ReadOneDigitAt(std::string_view text, std::int64_t p,
                                          std::string_view tag) {
  const auto t = static_cast<std::int64_t>(tag.size());
  const std::string_view digit = Copy(text, p + t, 1);
  if (digit.size() == 1 && IsDigit(digit[0])) return FieldLength{1, digit[0] - '0'};
  const auto length = TryConvertNumber(digit);
  if (!length) return std::nullopt;
  return FieldLength{1, *length};
}

// A length that the number conversion takes and that is not negative.
std::optional<FieldLength> Usable(std::int64_t digits, std::string_view text) {
  const auto length = TryConvertNumber(text);
  if (!length || *length < 0) return std::nullopt;
  return FieldLength{digits, *length};
}

// Decides by the run of digits after the tag and the character behind it. "5>" gives D 1 and N 5,
// "12>" gives D 2 and N 12, and "120>" is converted whole with D 3. Two or more digits followed by
// ":" are refused, and so are three or more not followed by ">".
std::optional<FieldLength> ReadOneOrTwoAt(std::string_view text, std::int64_t p,
                                          std::string_view tag) {
  const auto t = static_cast<std::int64_t>(tag.size());
  const std::string_view rest = Copy(text, p + t, static_cast<std::int64_t>(text.size()));
  std::size_t run = 0;
  while (run < rest.size() && IsDigit(rest[run])) ++run;
  const char after = run < rest.size() ? rest[run] : '\0';
  if (run >= 2 && after == ':') return std::nullopt;
  // The usual lengths, read as the general rule below reads them.
  if (run == 1 && after == '>') return FieldLength{1, rest[0] - '0'};
  if (run == 2) return FieldLength{2, (rest[0] - '0') * 10 + (rest[1] - '0')};
  if (run >= 3) {
    if (after != '>') return std::nullopt;
    return Usable(static_cast<std::int64_t>(run), rest.substr(0, run));
  }
  // Reached with no digit, or with one that has no ">" behind it. Up to two characters go to the
  // conversion, only one if a ">" is among them: "5:S>" hands over "5:".
  const std::string_view two = Copy(text, p + t, 2);
  const std::int64_t d = two.find('>') != std::string_view::npos ? 1 : 2;
  return Usable(d, Copy(text, p + t, d));
}

// The value starts behind the tag, its D digits and the ">". For "<band:3>20m" at position 1 that
// is 1 + 6 + 1 + 1 = 9, the "2".
std::string_view ValueAt(std::string_view text, std::int64_t p, std::string_view tag,
                         FieldLength length) {
  return Copy(text, p + static_cast<std::int64_t>(tag.size()) + length.digits + 1, length.length);
}

}  // namespace

// Text may still be waiting when the editor goes out of scope, and the string it edits is complete
// only after this flush. An exception must not leave a destructor, hence the catch.
RecordEditor::~RecordEditor() {
  try {
    Flush();
  } catch (...) {
    // Only memory can run out here, and the record is then given up anyway.
  }
}

// Looks in text_ alone, leaving out what waits. A tag too long for a lookup slot is searched for
// each time; for others the answer is kept, a 0 for a missing tag included.
std::int64_t RecordEditor::FindInText(std::string_view tag) {
  if (tag.size() > sizeof(Lookup::tag)) return OneBased(index_.Find(text_, tag));
  Lookup& lookup = SlotFor(tag);
  if (!lookup.Holds(tag)) {
    lookup.Set(tag, OneBased(index_.Find(text_, tag)));
  }
  return lookup.position;
}

std::int64_t RecordEditor::FindTag(std::string_view tag) {
  if (pending_.empty()) return FindInText(tag);
  // In front of the end tag, then the pending fields, then the end tag and what follows.
  const std::int64_t inText = FindInText(tag);
  // The first match in text_ lies in front of everything waiting, so it is the first of the whole
  // record.
  if (inText != 0 && static_cast<std::size_t>(inText - 1) < anchor_) return inText;
  for (const TagIndex::Entry& entry : pendingLts_) {
    const std::size_t at = entry.at;
    // The tag could run on from the waiting text into what follows it, so only the joined text can
    // tell.
    if (at + tag.size() > pending_.size()) {
      Flush();
      return FindInText(tag);
    }
    if (StartsWithNoCase(pending_, at, tag)) return OneBased(anchor_ + at);
  }
  // What stands behind the anchor is moved on by the waiting text: with 12 bytes waiting, a match
  // at 40 in text_ is at 52.
  return inText == 0 ? 0 : inText + static_cast<std::int64_t>(pending_.size());
}

// Serves a range from text_ or from the waiting text when it lies wholly in one of them, and
// flushes otherwise. With anchor_ 10 and 5 bytes waiting, positions 11 to 15 are the waiting ones.
// The view points into the editor's own strings, so use it before the next edit or flush.
std::string_view RecordEditor::Read(std::int64_t start, std::int64_t count) {
  if (pending_.empty() || count <= 0) return Copy(text_, start, count);
  const std::int64_t first = start < 1 ? 1 : start;
  const std::int64_t last = first + count - 1;
  const auto before = static_cast<std::int64_t>(anchor_);
  const auto waiting = static_cast<std::int64_t>(pending_.size());
  if (last <= before) return Copy(text_, start, count);
  if (first > before && last <= before + waiting) {
    return std::string_view(pending_).substr(static_cast<std::size_t>(first - before - 1),
                                             static_cast<std::size_t>(count));
  }
  Flush();
  return Copy(text_, start, count);
}

// Takes a 0-based place the caller already knows, sparing the first search for the end tag.
// Nothing may be waiting yet, and npos is kept as "no end tag".
void RecordEditor::KnownEndTag(std::size_t at) {
  assert(pending_.empty() && index_.Find(text_, "<eor>") == at);
  end_.Set("<eor>", OneBased(at));
}

// Flushes without bringing the kept lookups up to date; they are dropped, and a later search fills
// them again.
void RecordEditor::Settle() {
  Flush(false);
}

// Moves the waiting text into text_ at the anchor. The insertion comes first because the lookups
// are then updated by comparing tags in text_ at the new entries. If the index cannot take the
// entries as they are, Inserted has it read the text instead.
void RecordEditor::Flush(bool keepLookups) {
  if (pending_.empty()) return;
  const std::size_t count = pending_.size();
  text_.insert(anchor_, pending_);
  pending_.clear();
  pendingHasEnd_ = false;
  // The pending text was read when it was added: its entries go in as they are.
  std::size_t firstNew = 0;
  if (index_.InsertedEntries(anchor_, count, pendingLts_, firstNew)) {
    if (keepLookups) {
      UpdateLookups(anchor_, count, firstNew, pendingLts_.size());
    } else {
      end_.valid = last_.valid = false;
    }
    pendingLts_.clear();
    return;
  }
  pendingLts_.clear();
  Inserted(anchor_, count);
}

// Sets the anchor at the end tag at position e, provided that the index has an entry there.
// Returns false when there is no end tag or the "<" before it is a stray one, and the caller then
// inserts directly.
bool RecordEditor::StartPending(std::int64_t e) {
  if (e == 0) return false;
  const auto at = static_cast<std::size_t>(e - 1);
  // The "<" in front, if any, must be a field tag: then nothing put here changes its reading.
  const auto& entries = index_.Entries();
  const auto found =
      std::lower_bound(entries.begin(), entries.end(), at,
                       [](const TagIndex::Entry& entry, std::size_t x) { return entry.at < x; });
  if (found == entries.end() || found->at != at) return false;
  if (found != entries.begin() && std::prev(found)->tagLength == 0) return false;
  anchor_ = at;
  return true;
}

// Adds piece to the waiting text with an index entry for each "<" outside its values. On false
// pending_ and pendingLts_ are as before. known, when given, is the tag at the start of piece and
// spares parsing it.
bool RecordEditor::AddPending(std::string_view piece, const FieldTag* known) {
  const std::size_t base = pending_.size();
  // A field text as FieldText builds it: one tag, its value, one space.
  if (!piece.empty() && piece[0] == '<') {
    FieldTag tag = known != nullptr ? *known : FieldTag{};
    if ((known != nullptr || ParseFieldTag(piece, 0, tag) == TagParse::kTag) &&
        tag.length + tag.valueLength + 1 == piece.size() && piece.back() == ' ') {
      pendingLts_.push_back(TagIndex::MakeEntry(piece, 0, TagParse::kTag, tag));
      // The entry was made with its place in piece; base turns that into the place in pending_.
      pendingLts_.back().at += base;
      pending_.append(piece);
      return true;
    }
  }
  std::size_t added = 0;
  for (std::size_t i = 0; i < piece.size();) {
    i = FindLt(piece, i);
    if (i == std::string_view::npos) break;
    FieldTag tag;
    const TagParse parse = ParseFieldTag(piece, i, tag);
    // Such a tag or value would reach into the text behind the piece, so the piece cannot be
    // indexed alone. The entries added for it so far are taken back.
    if (parse == TagParse::kIncomplete ||
        (parse == TagParse::kTag && tag.valueLength > piece.size() - i - tag.length)) {
      pendingLts_.resize(pendingLts_.size() - added);
      return false;
    }
    pendingLts_.push_back(TagIndex::MakeEntry(piece, i, parse, tag));
    pendingLts_.back().at += base;
    ++added;
    if (StartsWithNoCase(piece, i, "<eor>")) pendingHasEnd_ = true;
    // A value is skipped whole, so that a "<" inside it gets no entry.
    i += parse == TagParse::kTag ? tag.length + static_cast<std::size_t>(tag.valueLength) : 1;
  }
  pending_.append(piece);
  return true;
}

std::optional<FieldLength> RecordEditor::ReadFieldLengthOneDigit(std::string_view tag) {
  return ReadFieldLengthOneDigit(tag, FindTag(tag));
}

// found is what FindTag gave for the tag. The digit is read from text_, which is right only if it
// stands in front of the anchor: a tag of 6 bytes at position 5 has its digit at 11, so anchor_
// must be at least 11.
std::optional<FieldLength> RecordEditor::ReadFieldLengthOneDigit(std::string_view tag,
                                                                 std::int64_t found) {
  std::int64_t p = found;
  if (!pending_.empty() &&
      p + static_cast<std::int64_t>(tag.size()) > static_cast<std::int64_t>(anchor_)) {
    Flush();
    p = FindTag(tag);
  }
  return ReadOneDigitAt(text_, p, tag);
}

std::optional<FieldLength> RecordEditor::ReadFieldLengthOneOrTwo(std::string_view tag) {
  return ReadFieldLengthOneOrTwo(tag, FindTag(tag));
}

std::optional<FieldLength> RecordEditor::ReadFieldLengthOneOrTwo(std::string_view tag,
                                                                 std::int64_t found) {
  const std::int64_t p = found;
  // The digits end at the end tag at the latest, and two characters are looked at.
  if (!pending_.empty()) {
    const std::string_view rest = Copy(text_, p + static_cast<std::int64_t>(tag.size()),
                                       static_cast<std::int64_t>(text_.size()));
    std::int64_t run = 0;
    while (static_cast<std::size_t>(run) < rest.size() &&
           IsDigit(rest[static_cast<std::size_t>(run)])) {
      ++run;
    }
    // Reading from text_ alone is right only while all the digits looked at stand in front of the
    // anchor. Otherwise the waiting text goes in first and the tag is looked up again.
    if (p + static_cast<std::int64_t>(tag.size()) + (run > 1 ? run : 1) >
        static_cast<std::int64_t>(anchor_)) {
      Flush();
      return ReadOneOrTwoAt(text_, FindTag(tag), tag);
    }
  }
  return ReadOneOrTwoAt(text_, p, tag);
}

std::string_view RecordEditor::FieldValue(std::string_view tag, FieldLength length) {
  return FieldValue(tag, FindTag(tag), length);
}

std::string_view RecordEditor::FieldValue(std::string_view tag, std::int64_t found,
                                          FieldLength length) {
  return Read(found + static_cast<std::int64_t>(tag.size()) + length.digits + 1, length.length);
}

void RecordEditor::RemoveField(std::string_view tag, FieldLength length) {
  RemoveField(tag, FindTag(tag), length);
}

// Cuts tag, digits, ">" and value: 6 + 1 + 1 + 3 = 11 bytes for "<band:3>20m". A field wholly in
// front of the anchor is cut while other text keeps waiting; one that reaches past it needs the
// flush, since Delete works on text_.
void RecordEditor::RemoveField(std::string_view tag, std::int64_t found, FieldLength length) {
  const std::int64_t count =
      static_cast<std::int64_t>(tag.size()) + length.digits + 1 + length.length;
  std::int64_t p = found;
  if (!pending_.empty() && (p == 0 || p + count - 1 > static_cast<std::int64_t>(anchor_))) {
    Flush();
    p = FindTag(tag);
  }
  const std::size_t before = text_.size();
  Delete(text_, p, count);
  // The size tells how much really went, which may be less than count or nothing; the edit and the
  // index get that number.
  if (text_.size() != before) {
    edits_.push_back({static_cast<std::size_t>(p - 1), before - text_.size(), 0});
    Removed(static_cast<std::size_t>(p - 1), before - text_.size());
  }
}

// Undoes the edits from the last to the first, as each one's place is told in the text of its own
// time. After a cut of 11 bytes at 10, place 12 was 23 before it; a place inside inserted text
// becomes the place of the insertion.
std::size_t RecordEditor::OriginalPlace(std::int64_t position) const {
  std::size_t place = position < 1 ? 0 : static_cast<std::size_t>(position - 1);
  for (auto edit = edits_.rbegin(); edit != edits_.rend(); ++edit) {
    if (place >= edit->at + edit->inserted) {
      place = place - edit->inserted + edit->removed;
    } else if (place >= edit->at) {
      place = edit->at;
    }
  }
  return place;
}

// With text waiting, the cut was in front of the anchor, which therefore moves back with the text.
void RecordEditor::Removed(std::size_t at, std::size_t count) {
  if (!pending_.empty()) anchor_ -= count;
  if (!index_.RemovedField(at, count)) {
    index_.Edited(text_, at, count, 0);
    end_.valid = last_.valid = false;
    // The edit may have made a new end tag: later fields must find it.
    Flush();
    return;
  }
  // One entry went and the others kept their reading: a lookup stays or moves with its tag.
  for (Lookup* lookup : {&end_, &last_}) {
    if (!lookup->valid || lookup->position == 0) continue;
    const auto found = static_cast<std::size_t>(lookup->position - 1);
    // The kept answer itself was cut out, so the next match has to be searched for. Answers behind
    // the cut move back, and a 0 stays: no other entry changed its reading, so no tag appeared.
    if (found == at) {
      lookup->valid = false;
    } else if (found > at) {
      lookup->position -= static_cast<std::int64_t>(count);
    }
  }
}

// Brings the index and the lookups in line with count bytes already inserted into text_ at the
// 0-based place at. If the index cannot simply take new entries, the edit is read again and both
// lookups are dropped.
void RecordEditor::Inserted(std::size_t at, std::size_t count) {
  std::size_t firstNew = 0;
  std::size_t newCount = 0;
  if (!index_.InsertedBefore(text_, at, count, firstNew, newCount)) {
    index_.Edited(text_, at, 0, count);
    end_.valid = last_.valid = false;
    return;
  }
  UpdateLookups(at, count, firstNew, newCount);
}

// An answer in front of the insertion stays the first. Otherwise the first new entry that matches
// takes over, even where the tag was missing before; without one, the old answer moves on by
// count.
void RecordEditor::UpdateLookups(std::size_t at, std::size_t count, std::size_t firstNew,
                                 std::size_t newCount) {
  for (Lookup* lookup : {&end_, &last_}) {
    if (!lookup->valid) continue;
    if (lookup->position != 0 && static_cast<std::size_t>(lookup->position - 1) < at) continue;
    // A new entry in front of the old answer may now be the first one.
    std::int64_t position = 0;
    for (std::size_t i = firstNew; i < firstNew + newCount && position == 0; ++i) {
      const std::size_t entryAt = index_.Entries()[i].at;
      if (StartsWithNoCase(text_, entryAt, lookup->Tag())) position = OneBased(entryAt);
    }
    if (position != 0) {
      lookup->position = position;
    } else if (lookup->position != 0) {
      lookup->position += static_cast<std::int64_t>(count);
    }
  }
}

void RecordEditor::Insert(std::string_view piece, std::int64_t at) {
  InsertAt(piece, at, nullptr);
}

// Lets piece wait if at is the end tag's position and the piece can be indexed alone; otherwise
// flushes and inserts it directly. Positions already count the waiting text, so at stays right
// across the flush. If the waiting text holds an end tag of its own, that one is found first and
// nothing more is added behind it.
void RecordEditor::InsertAt(std::string_view piece, std::int64_t at, const FieldTag* known) {
  if (piece.empty()) return;
  // Only the end of the pending text, right in front of the end tag, takes more.
  const std::int64_t end = FindTag("<eor>");
  const bool atPendingEnd = pending_.empty()
                                ? StartPending(end)
                                : end == static_cast<std::int64_t>(anchor_ + pending_.size()) + 1;
  if (at == end && atPendingEnd && AddPending(piece, known)) {
    edits_.push_back({static_cast<std::size_t>(at - 1), 0, piece.size()});
    return;
  }
  Flush();
  const auto size = static_cast<std::int64_t>(text_.size());
  // Positions outside the text are drawn to its ends, so 0 becomes 1, and the edit is recorded at
  // the place really used.
  const std::int64_t clamped = at < 1 ? 1 : (at > size + 1 ? size + 1 : at);
  qsomend::Insert(piece, text_, clamped);
  edits_.push_back({static_cast<std::size_t>(clamped - 1), 0, piece.size()});
  Inserted(static_cast<std::size_t>(clamped - 1), piece.size());
}

void RecordEditor::AppendField(std::string_view fieldText) {
  AppendField(fieldText, nullptr);
}

// Builds the text in the caller's buffer and derives its tag without parsing: "<band:3>20m " has
// 12 bytes, less 3 for the value and 1 for the space leaves a tag of 8.
void RecordEditor::AppendNewField(FieldName name, std::string_view value, std::string& fieldText) {
  BuildFieldText(name.Text(), value, fieldText);
  FieldTag tag;
  tag.length = fieldText.size() - value.size() - 1;
  tag.valueLength = value.size();
  AppendField(fieldText, &tag);
}

void RecordEditor::AppendField(std::string_view fieldText, const FieldTag* known) {
  // Fields already waiting in front of the end tag: the next one simply follows them.
  if (!pending_.empty() && !pendingHasEnd_) {
    const std::size_t size = pending_.size();
    // This space counts as part of the edit recorded below, and is taken back if the field cannot
    // wait.
    if (pending_.back() != ' ') pending_ += ' ';
    if (AddPending(fieldText, known)) {
      edits_.push_back({anchor_ + size, 0, pending_.size() - size});
      return;
    }
    pending_.resize(size);
  }
  std::int64_t e = FindTag("<eor>");
  if (Read(e - 1, 1) != " ") {
    Insert(" ", e);
    // The space has moved the end tag, so its position is looked up again.
    e = FindTag("<eor>");
  }
  InsertAt(fieldText, e, known);
}

// Builds an index of the whole text for each call; for several lookups in one record a
// RecordEditor keeps its index.
std::int64_t FindTag(std::string_view recordText, std::string_view tag) {
  TagIndex index;
  index.Build(recordText);
  return OneBased(index.Find(recordText, tag));
}

std::optional<FieldLength> ReadFieldLengthOneDigit(std::string_view recordText,
                                                   std::string_view tag) {
  return ReadOneDigitAt(recordText, FindTag(recordText, tag), tag);
}

std::optional<FieldLength> ReadFieldLengthOneOrTwo(std::string_view recordText,
                                                   std::string_view tag) {
  return ReadOneOrTwoAt(recordText, FindTag(recordText, tag), tag);
}

std::string_view FieldValue(std::string_view recordText, std::string_view tag, FieldLength length) {
  return ValueAt(recordText, FindTag(recordText, tag), tag, length);
}

// The temporary editor ends with the statement, and its destructor puts any waiting text into
// recordText.
void RemoveField(std::string& recordText, std::string_view tag, FieldLength length) {
  RecordEditor(recordText).RemoveField(tag, length);
}

void AppendField(std::string& recordText, std::string_view fieldText) {
  RecordEditor(recordText).AppendField(fieldText);
}

// Writes into out, reusing its memory. name and value must not point into out, which is resized
// before they are copied.
void BuildFieldText(std::string_view name, std::string_view value, std::string& out) {
  char digits[24];
  std::size_t n = 0;
  std::size_t length = value.size();
  // Digits come out lowest first and are copied back in reverse. The loop runs at least once, so
  // an empty value gets "0".
  do {
    digits[n++] = static_cast<char>('0' + length % 10);
    length /= 10;
  } while (length != 0);
  // The 4 are "<", ":", ">" and the closing space: "band" with "20m" takes 4 + 3 + 1 + 4 = 12
  // bytes.
  out.resize(name.size() + value.size() + n + 4);
  char* to = out.data();
  *to++ = '<';
  to = std::copy(name.begin(), name.end(), to);
  *to++ = ':';
  while (n > 0) *to++ = digits[--n];
  *to++ = '>';
  to = std::copy(value.begin(), value.end(), to);
  *to = ' ';
}

std::string FieldText(std::string_view name, std::string_view value) {
  std::string text;
  BuildFieldText(name, value, text);
  return text;
}

}  // namespace qsomend
