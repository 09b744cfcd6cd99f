// SPDX-License-Identifier: GPL-3.0-or-later
// RecordText: one ADIF record as the conversion run gathers it, and the five operations by
// which every transformation edits it.
//
// A field tag is "<NAME:DIGITS>" or "<NAME:DIGITS:T>" (NAME of ASCII letters, digits and "_",
// DIGITS with leading zeros allowed, T one letter); its value is the next DIGITS bytes. Reading
// the text from its start and skipping each value whole, every "<" met is either such a tag or
// a stray "<"; a "<" inside a value is never taken for a tag. The record keeps where its tags
// stand through every edit, so that lookups need not read the text again; what it keeps is
// always what a fresh reading of the text would give.
//
// Positions in the operations are 1-based, as in the rules; 0 means "none".
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qsomend {

// Declared lengths beyond any real text are held at this value.
inline constexpr std::uint64_t kHugeLength = std::uint64_t{1} << 60;

struct FieldTag {
  std::size_t length = 0;         // bytes from "<" to ">" inclusive
  std::uint64_t valueLength = 0;  // DIGITS, at most kHugeLength
};

enum class TagParse { kTag, kNotTag, kIncomplete };

// Reads the field tag at text[at], which is a "<". kIncomplete when the text ends before the
// tag could be told apart from other text.
[[nodiscard]] TagParse ParseFieldTag(std::string_view text, std::size_t at, FieldTag& tag);

// How a step reads a field's length: "<band:" and "<mode:" by their one digit, right in front
// of the ">"; "<comment:" and "<notes:" by one or two digits in front of the ">" (longer
// lengths are read whole).
enum class LengthForm { kOneDigit, kOneOrTwoDigits };

struct FieldLength {
  std::int64_t digits = 0;  // D
  std::int64_t length = 0;  // N
};

// "<" + name + ":" + length + ">" + value + " ".
[[nodiscard]] std::string FieldText(std::string_view name, std::string_view value);

// A tag text that lookups look for, in lower case: "<band:", "<operator", "<eor>". The first
// eight bytes after its "<" are kept as a number, to be held against a tag's at once.
class TagText {
 public:
  constexpr TagText(std::string_view text) : text_(text) {  // NOLINT: a text is a tag text
    const std::size_t keyed = text.size() > 1 ? std::min<std::size_t>(8, text.size() - 1) : 0;
    for (std::size_t i = 0; i < keyed; ++i) {
      key_ |= std::uint64_t{static_cast<unsigned char>(text[i + 1])} << (8 * i);
      mask_ |= std::uint64_t{0xFF} << (8 * i);
    }
  }
  constexpr TagText(const char* text) : TagText(std::string_view(text)) {}  // NOLINT
  constexpr operator std::string_view() const { return text_; }             // NOLINT
  [[nodiscard]] constexpr std::string_view Text() const { return text_; }
  [[nodiscard]] constexpr std::uint64_t Key() const { return key_; }
  [[nodiscard]] constexpr std::uint64_t Mask() const { return mask_; }

 private:
  std::string_view text_;
  std::uint64_t key_ = 0;
  std::uint64_t mask_ = 0;
};

class Record {
 public:
  Record() = default;
  // A whole record text, read at once (as tests and callers that hold a text make it).
  explicit Record(std::string text, std::int64_t firstLine = 1);

  [[nodiscard]] const std::string& Text() const { return text_; }
  [[nodiscard]] bool Empty() const { return text_.empty(); }
  void Clear();

  // Gathering, line by line: the first line of a record is preceded by one space, each later
  // one by the line break before it, which stands as one space outside values and as its own
  // bytes inside a value. What has arrived is read as far as it goes, and no further than the
  // first "<eor>" outside values; a tag cut short by the end waits for the rest.
  void StartLine(std::string_view lineEnd, std::int64_t line);
  void Append(std::string_view bytes);
  // Where the reading found the first "<eor>" outside values (0-based); npos until then.
  [[nodiscard]] std::size_t EndAt() const { return end_; }
  // Whether a "<" stands inside a value read so far: the first "<eor>" may then be in one.
  [[nodiscard]] bool LtInValues() const { return insideLts_ > 0; }
  // Drops the text from size on: what follows a record on its line belongs to the next.
  void Truncate(std::size_t size);
  // No more bytes come: the rest is read, and a tag cut short by the end is no tag.
  void Finish();

  // The record may be edited: every declared value lies within the text, before the first
  // "<eor>" (which stands outside values), and holds no field tag. A record that is not sound
  // is written as it stands: any edit could only spread the damage.
  [[nodiscard]] bool Sound() const;

  // Position of the first "<" outside values where the text reads tag (lower case) in any case.
  [[nodiscard]] std::int64_t FindTag(TagText tag) const;
  // FindTag("<eor>"), which the record keeps at hand.
  [[nodiscard]] std::int64_t EndTag() const;
  // The value of the first field tag found for tag, as its tag declares it (within the text);
  // empty when there is none.
  [[nodiscard]] std::string_view ValueOf(TagText tag) const;
  // The length of the field found at p for tag, in form; empty when it cannot be used: the
  // number conversion refuses it ("5:" of a type indicator too), it is negative, or its digits
  // are not followed by ">" (one digit in the one-digit form, three or more in the other).
  // Such a field is left as it stands.
  [[nodiscard]] std::optional<FieldLength> ReadFieldLength(std::int64_t p, std::string_view tag,
                                                           LengthForm form) const;
  // What stands between the tag text at p and the next ">" (or the end): the length as written.
  [[nodiscard]] std::string_view LengthText(std::int64_t p, std::string_view tag) const;
  // The value as the length was read: copy(text, p + T + D + 1, N).
  [[nodiscard]] std::string_view FieldValue(std::int64_t p, std::string_view tag,
                                            FieldLength length) const;
  // Cuts the tag text, its digits, the ">" and the value out; the character after stays.
  void RemoveField(std::int64_t p, std::string_view tag, FieldLength length);
  // Puts FieldText(name, value) in front of the first "<eor>", with a space in front of it
  // when none is there. name is a field name: letters, digits and "_".
  void AppendField(std::string_view name, std::string_view value);
  // Puts piece in front of the character at p (clamped as the text primitive Insert does).
  void Insert(std::string_view piece, std::int64_t p);

  // The source line on which the character at p stands.
  [[nodiscard]] std::int64_t LineOf(std::int64_t p) const;
  // Where the character at p stood (0-based) in the text as it was gathered, before fields
  // were cut out of it.
  [[nodiscard]] std::size_t OriginalPlace(std::int64_t p) const;
  [[nodiscard]] std::int64_t FirstLine() const { return firstLine_; }

  // Every "<" outside values, in order: visit(position, end), end being where the field's
  // value ends (within the text) for a field tag and position + 1 for any other "<". The visit
  // returns false to stop there.
  template <class Visit>
  void ForEachLt(Visit&& visit) const;

 private:
  static constexpr std::size_t kNone = std::string::npos;

  // A "<" outside values: where it stands and where what it starts ends (for a field tag, its
  // value's end as declared; for any other "<", the next byte). A field tag also keeps the
  // eight bytes after its "<" with A-Z folded, first byte lowest, for lookups.
  struct Tag {
    std::size_t at;
    std::size_t end;
    std::uint64_t key;
    [[nodiscard]] bool Stray() const { return end == at + 1; }
  };

  // Reads text from at on, skipping owed value bytes first, and calls found(at, tag) for every
  // "<" outside values (tag null for a stray one); found returns false to stop there. Returns
  // where the reading stopped: the end, a tag cut short (when not final), or after a stop.
  // insideLts counts the "<" inside the values skipped.
  template <class Found>
  static std::size_t Read(std::string_view text, std::size_t at, std::uint64_t& owed, bool final,
                          std::size_t& insideLts, Found&& found);
  // Reads the text from scanned_ on, keeping what it finds; final as for Read.
  void Scan(bool final);
  // Reads the whole text afresh, after an edit that may have changed how it reads.
  void Rescan();
  // Bookkeeping after size bytes went in at at: the field tag among them (tagAt, tagEnd, key),
  // if any, is a whole field read alone; with no tag, tagAt is kNone.
  void Inserted(std::size_t at, std::size_t size, std::size_t tagAt, std::size_t tagEnd,
                std::uint64_t key);
  [[nodiscard]] std::size_t ValueEnd(const Tag& tag) const {
    return tag.end < text_.size() ? tag.end : text_.size();
  }

  // A record this large, or with this many "<" outside values (no real one comes near), keeps
  // none of them: lookups read it afresh, so that memory follows its text and no more. Records
  // of every size past it then cost the same per byte.
  static constexpr std::size_t kLargestIndexed = std::size_t{1} << 20;
  static constexpr std::size_t kMostIndexed = std::size_t{1} << 16;

  std::string text_;
  std::vector<Tag> tags_;  // every "<" outside values, in order, while indexed_
  bool indexed_ = true;
  std::size_t strays_ = 0;     // other "<" outside values, the first "<eor>" aside
  std::size_t end_ = kNone;    // the first "<eor>" outside values
  std::size_t insideLts_ = 0;  // "<" inside the values read, for the soundness check
  std::size_t scanned_ = 0;    // the next byte to read
  std::uint64_t owed_ = 0;     // value bytes still to skip there

  // Where source lines met, to tell the line of a place: runs of joins one byte apart (empty
  // lines) are kept as one.
  struct Joins {
    std::size_t at = 0;  // the first character on a later line
    std::size_t count = 0;
  };
  std::vector<Joins> joins_;
  std::int64_t firstLine_ = 1;
  // The fields cut out, in turn: where and how many bytes.
  struct Cut {
    std::size_t at;
    std::size_t count;
  };
  std::vector<Cut> cuts_;
};

template <class Found>
std::size_t Record::Read(std::string_view text, std::size_t at, std::uint64_t& owed, bool final,
                         std::size_t& insideLts, Found&& found) {
  const std::size_t size = text.size();
  while (at < size) {
    if (owed > 0) {
      const auto skip = static_cast<std::size_t>(owed < size - at ? owed : size - at);
      // Values seldom hold a "<": a search tells, and only then are they counted.
      const std::string_view value = text.substr(at, skip);
      if (value.find('<') != std::string_view::npos) {
        for (const char c : value) insideLts += c == '<' ? 1U : 0U;
      }
      at += skip;
      owed -= skip;
      continue;
    }
    const std::size_t lt = text.find('<', at);
    if (lt == std::string_view::npos) return size;
    FieldTag tag;
    const TagParse parse = ParseFieldTag(text, lt, tag);
    if (parse == TagParse::kIncomplete && !final) return lt;
    if (parse == TagParse::kTag) {
      at = lt + tag.length;
      owed = tag.valueLength;
      if (!found(lt, &tag)) return at;
    } else {
      at = lt + 1;
      if (!found(lt, static_cast<const FieldTag*>(nullptr))) return at;
    }
  }
  return at;
}

template <class Visit>
void Record::ForEachLt(Visit&& visit) const {
  if (!indexed_) {
    std::uint64_t owed = 0;
    std::size_t insideLts = 0;
    (void)Read(text_, 0, owed, true, insideLts, [&](std::size_t at, const FieldTag* tag) {
      if (tag == nullptr) return visit(at, at + 1);
      const std::size_t rest = text_.size() - at - tag->length;
      return visit(at,
                   at + tag->length +
                       static_cast<std::size_t>(tag->valueLength < rest ? tag->valueLength : rest));
    });
    return;
  }
  for (const Tag& tag : tags_) {
    if (!visit(tag.at, ValueEnd(tag))) return;
  }
}

}  // namespace qsomend
