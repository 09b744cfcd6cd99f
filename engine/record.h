// RecordText: one ADIF record as the conversion run gathers it, and the five operations by
// which every transformation edits it.
//
// A field tag is "<NAME:DIGITS>" or "<NAME:DIGITS:T>" (NAME of ASCII letters, digits and "_",
// DIGITS with leading zeros allowed, T one letter); its value is the next DIGITS bytes. Reading
// the text from its start and skipping each value whole, every "<" met is either such a tag or
// a stray "<"; a "<" inside a value is never taken for a tag. The record keeps the places of
// its tags through every edit, so that lookups need not read the text again; what it keeps is
// always what a fresh reading of the text would give.
//
// Positions in the operations are 1-based, as in the rules; 0 means "none".
#pragma once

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

// How a step reads a field's length: "<band:" and "<mode:" by their one digit; "<comment:" and
// "<notes:" by one or two digits in front of the ">" (longer lengths are read whole).
enum class LengthForm { kOneDigit, kOneOrTwoDigits };

struct FieldLength {
  std::int64_t digits = 0;  // D
  std::int64_t length = 0;  // N
};

// "<" + name + ":" + length + ">" + value + " ".
[[nodiscard]] std::string FieldText(std::string_view name, std::string_view value);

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
  // bytes inside a value. What has arrived is read as far as it goes; a tag cut short by the
  // end waits for the rest.
  void StartLine(std::string_view lineEnd, std::int64_t line);
  void Append(std::string_view bytes);
  // No more bytes come: a tag cut short by the end is no tag.
  void Finish();
  [[nodiscard]] bool InsideValue() const { return owed_ > 0; }

  // The record may be edited: every declared value lies within the text, before the first
  // "<eor>" (which stands outside values), and holds no field tag. A record that is not sound
  // is written as it stands: any edit could only spread the damage.
  [[nodiscard]] bool Sound() const;
  // Whether the first "<eor>", in any case, stands outside values.
  [[nodiscard]] bool HasEndTag() const { return end_ != kNone; }

  // Position of the first "<" outside values where the text reads tag (lower case) in any case.
  [[nodiscard]] std::int64_t FindTag(std::string_view tag) const;
  // The length of the field found at p for tag, in form; empty when the number conversion
  // refuses it or it is negative: such a field is left as it stands.
  [[nodiscard]] std::optional<FieldLength> ReadFieldLength(std::int64_t p, std::string_view tag,
                                                           LengthForm form) const;
  // What stands between the tag text at p and the next ">" (or the end): the length as written.
  [[nodiscard]] std::string_view LengthText(std::int64_t p, std::string_view tag) const;
  // The value as the length was read: copy(text, p + T + D + 1, N).
  [[nodiscard]] std::string_view FieldValue(std::int64_t p, std::string_view tag,
                                            FieldLength length) const;
  // Cuts the tag text, its digits, the ">" and the value out; the character after stays.
  void RemoveField(std::int64_t p, std::string_view tag, FieldLength length);
  // Puts the field text in front of the first "<eor>", with a space in front of it when none is
  // there.
  void AppendField(std::string_view fieldText);
  // Puts piece in front of the character at p (clamped as the text primitive Insert does).
  void Insert(std::string_view piece, std::int64_t p);

  // The source line on which the character at p stands.
  [[nodiscard]] std::int64_t LineOf(std::int64_t p) const;
  [[nodiscard]] std::int64_t FirstLine() const { return firstLine_; }

  // Every "<" outside values, in order: visit(position, tag), tag null for a stray "<"; the
  // visit returns false to stop there. Without kTags the tags are not read and come as null too.
  template <bool kTags = true, class Visit>
  void ForEachLt(Visit&& visit) const;

 private:
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

  // Reads the text from scanned_ on. With final, a tag cut short by the end is no tag.
  void Scan(bool final);
  // Reads the whole text afresh, after an edit that may have changed how it reads.
  void Rescan();
  // Shifts every kept place at or after at by delta bytes.
  void Shift(std::size_t at, std::ptrdiff_t delta);

  std::string text_;
  std::vector<std::size_t> tags_;  // where the field tags outside values stand
  std::size_t strays_ = 0;         // other "<" outside values, the first "<eor>" aside
  std::size_t end_ = kNone;        // the first "<eor>" outside values
  std::size_t lts_ = 0;            // every "<" in the text, for the soundness check
  std::size_t scanned_ = 0;        // the next byte to read
  std::uint64_t owed_ = 0;         // value bytes still to skip there
  bool edited_ = false;            // lts_ is no longer kept once the steps edit

  // Where source lines met, to tell the line of a place: runs of joins one byte apart (empty
  // lines) are kept as one.
  struct Joins {
    std::size_t at = 0;
    std::size_t count = 0;
  };
  std::vector<Joins> joins_;
  std::int64_t firstLine_ = 1;
};

template <bool kTags, class Visit>
void Record::ForEachLt(Visit&& visit) const {
  if (!kTags && strays_ == 0) {
    // Only tags and the end tag stand outside values, the end tag after every tag.
    for (const std::size_t at : tags_) {
      if (!visit(at, nullptr)) return;
    }
    if (end_ != kNone) (void)visit(end_, nullptr);
    return;
  }
  std::size_t from = 0;
  // The "<" that start no field tag, between from and to; false when the visit stopped.
  const auto between = [&](std::size_t to) {
    if (strays_ == 0) {
      return end_ == kNone || end_ < from || end_ >= to || visit(end_, nullptr);
    }
    for (std::size_t at = text_.find('<', from); at < to; at = text_.find('<', at + 1)) {
      if (!visit(at, nullptr)) return false;
    }
    return true;
  };
  for (const std::size_t at : tags_) {
    if (!between(at)) return;
    FieldTag tag;
    (void)ParseFieldTag(text_, at, tag);
    if (!visit(at, &tag)) return;
    const std::size_t rest = text_.size() - at - tag.length;
    from = at + tag.length +
           static_cast<std::size_t>(tag.valueLength < rest ? tag.valueLength : rest);
  }
  (void)between(text_.size());
}

}  // namespace qsomend
