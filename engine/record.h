// SPDX-License-Identifier: GPL-3.0-or-later
// Record: one ADIF record as a list of fields, read once as its bytes arrive from the source,
// and the few operations by which the steps change it.
//
// A field tag is "<NAME:DIGITS>" or "<NAME:DIGITS:T>" (NAME of ASCII letters, digits and "_",
// DIGITS with leading zeros allowed, T one letter); its value is the next DIGITS bytes. Reading
// the text from its start and skipping each value whole, every "<" met is either such a tag or
// a stray "<"; a "<" inside a value is never taken for a tag. The list holds every field and
// every stray "<"; the text between them stays in the gathered text.
//
// A step removes a field by a flag and appends one with its value in the record's arena; the
// appended text goes in front of the first "<eor>", as one run. The writer lays the record out
// from its runs: the gathered text around the fields cut out, and the arena. A large record that
// has not ended keeps no list while it grows, and when it ends lists only what a lookup can
// find; it is laid out by settling the changes into its text and reading that afresh.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qsomend {

// Declared lengths beyond any real text are held at this value.
inline constexpr std::uint64_t kHugeLength = std::uint64_t{1} << 60;

struct FieldTag {
  std::size_t length = 0;         // bytes from "<" to ">" inclusive
  std::size_t nameLength = 0;     // NAME's bytes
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

// Small enough to come back in registers, optional or not.
struct FieldLength {
  std::int32_t digits = 0;  // D
  std::int32_t length = 0;  // N
};
// The length as a step reads it from rest, what follows a tag's name and ":"; empty when it
// cannot be used (see Record::ReadFieldLength).
[[nodiscard]] std::optional<FieldLength> ReadFieldLength(std::string_view rest, LengthForm form);

// "<" + name + ":" + length + ">" + value + " ".
[[nodiscard]] std::string FieldText(std::string_view name, std::string_view value);

// The names the steps look up, read once from the bytes after a "<" (any case): the name
// followed by ":", or for kEndTag "eor>". kOther is any other field or stray "<".
enum class FieldClass : std::uint8_t {
  kOther,
  kBand,
  kComment,
  kNotes,
  kMode,
  kSubmode,
  kFreq,
  kQslVia,
  kOperator,
  kName,
  kQth,
  kCall,
  kQsoDate,
  kTimeOn,
  kEndTag,
};

// The names in the order of the classes, kOther's empty.
inline constexpr std::string_view kClassNames[] = {
    "",         "band", "comment", "notes", "mode",     "submode", "freq", "qsl_via",
    "operator", "name", "qth",     "call",  "qso_date", "time_on", "eor",
};
static_assert(std::size(kClassNames) == static_cast<std::size_t>(FieldClass::kEndTag) + 1);

// "band" for kBand: the name as a tag writes it, in lower case.
[[nodiscard]] constexpr std::string_view ClassName(FieldClass kind) {
  return kClassNames[static_cast<std::size_t>(kind)];
}

struct Field {
  std::size_t at = 0;           // its "<", in the gathered text (in the arena when appended)
  std::size_t end = 0;          // where its value ends, within that text; at + 1 for a stray "<"
  std::uint32_t tagLength = 0;  // 0 for a stray "<"
  FieldClass kind = FieldClass::kOther;
  bool operatorName = false;  // the bytes after its "<" begin with "operator", any case
  bool appended = false;
  bool removed = false;
  [[nodiscard]] bool Stray() const { return tagLength == 0; }
};

// The bytes a record's steps append, grown at the end without each new byte first being set:
// a string would clear every byte of an appended field before writing it.
class Arena {
 public:
  [[nodiscard]] std::string_view View() const { return {bytes_.data(), size_}; }
  [[nodiscard]] std::size_t Size() const { return size_; }
  [[nodiscard]] bool Empty() const { return size_ == 0; }
  [[nodiscard]] char Back() const { return bytes_[size_ - 1]; }
  void Clear() { size_ = 0; }
  // count more bytes at the end, for the caller to write, and slack bytes of room past them
  // that it may write over.
  char* Grow(std::size_t count, std::size_t slack = 0) {
    if (count + slack > bytes_.size() - size_) {
      bytes_.resize(std::max(2 * bytes_.size(), size_ + count + slack));
    }
    char* at = bytes_.data() + size_;
    size_ += count;
    return at;
  }
  void Append(std::string_view bytes) {
    if (!bytes.empty()) std::memcpy(Grow(bytes.size()), bytes.data(), bytes.size());
  }
  void Erase(std::size_t at, std::size_t count) {
    std::memmove(bytes_.data() + at, bytes_.data() + at + count, size_ - at - count);
    size_ -= count;
  }

 private:
  std::vector<char> bytes_;  // in use up to size_
  std::size_t size_ = 0;
};

// Where the source's reading stands between records.
struct SourceLines {
  std::int64_t line = 0;    // source lines begun
  bool atLineStart = true;  // the next byte begins a line
};

class Record {
 public:
  Record() = default;
  // A whole record text, read at once (as tests and callers that hold a text make it).
  explicit Record(std::string text, std::int64_t firstLine = 1);

  // The text as gathered, before any change.
  [[nodiscard]] std::string_view Gathered() const { return text_; }
  // The record's text with the steps' changes: what the writer lays out.
  [[nodiscard]] std::string Text() const;
  [[nodiscard]] bool Empty() const { return text_.empty(); }
  // Room for about more bytes of text still to come, so that a text known to grow large does
  // not grow by copies of itself.
  void Reserve(std::size_t more) { text_.reserve(text_.size() + more); }
  void Clear();

  // Gathers the record from the source's bytes, as far as they go: the record's first line is
  // preceded by one space, each later one by the line break before it, which stands as one
  // space outside values and as its own bytes inside a value (once a byte follows it). The
  // record ends at its first "<eor>" outside values (or, once a "<" was met inside a value, at
  // the first "<eor>" of its line) and what follows it on that line up to the next "<".
  // Returns how many bytes it took: a tag, or a CR, that the source's end cuts short, and a
  // line break that nothing follows yet, wait for more (or for final: no more comes).
  std::size_t Gather(std::string_view source, bool final, SourceLines& lines);
  // The record's end has been read.
  [[nodiscard]] bool Ended() const { return ended_; }
  // The record is complete: a large one lists what a lookup can find.
  void Finish();

  // The record may be edited: every declared value lies within the text, before the first
  // "<eor>" (which stands outside values), and holds no field tag. A record that is not sound
  // is written as it stands: any edit could only spread the damage.
  [[nodiscard]] bool Sound() const;

  // The first field of the class still in the record; null when there is none. Of a record
  // finished unconverted, valid until the next lookup.
  [[nodiscard]] const Field* Find(FieldClass kind) const {
    if (listing_ == Listing::kNone) return FindUnlisted(kind);
    if ((classes_ & ClassBit(kind)) == 0) return nullptr;
    for (std::size_t i = firstAt_[static_cast<std::size_t>(kind)]; i < fields_.size(); ++i) {
      if (fields_[i].kind == kind && !fields_[i].removed) return &fields_[i];
    }
    return nullptr;
  }
  // Whether a field or stray "<" still in the record reads "<operator", any case.
  [[nodiscard]] bool HasOperatorName() const;
  // The value of the first field of the class, as its tag declares it; empty when none.
  [[nodiscard]] std::string_view ValueOf(FieldClass kind) const;
  // The length of the field, in form; empty when it cannot be used: the number conversion
  // refuses it ("5:" of a type indicator too), it is negative, or its digits are not followed
  // by ">" (one digit in the one-digit form, three or more in the other). Such a field is left
  // as it stands.
  [[nodiscard]] std::optional<FieldLength> ReadFieldLength(const Field& field,
                                                           LengthForm form) const {
    // A tag without a type indicator ends in its digits: the list knows them and the length.
    if (const char last = field.Stray() ? '\0' : TextOf(field)[field.at + field.tagLength - 2];
        last >= '0' && last <= '9') {
      const auto digits =
          static_cast<std::int32_t>(field.tagLength - ClassName(field.kind).size() - 3);
      const std::uint64_t length = field.end - field.at - field.tagLength;
      if (form == LengthForm::kOneDigit && digits != 1) return std::nullopt;
      if (length > std::uint64_t{INT32_MAX}) return std::nullopt;
      return FieldLength{digits, static_cast<std::int32_t>(length)};
    }
    return ReadWrittenLength(field, form);
  }
  // What stands between the field's name and ":" and the next ">" (or the end): the length as
  // written.
  [[nodiscard]] std::string_view LengthText(const Field& field) const;
  // The value as the length was read: the N bytes after the tag's D digits and ">".
  [[nodiscard]] std::string_view FieldValue(const Field& field, FieldLength length) const {
    // A stray "<" after a change is read in the text laid out.
    const std::string_view text = field.Stray() && changed_ ? After(field) : TextOf(field);
    const std::size_t at = field.Stray() && changed_ ? 0 : field.at;
    const std::size_t start =
        at + ClassName(field.kind).size() + 2 + static_cast<std::size_t>(length.digits) + 1;
    if (start >= text.size() || length.length <= 0) return {};
    return text.substr(start, static_cast<std::size_t>(length.length));
  }
  // Cuts the field out: its name, its digits, the ">" and the value; the character after stays.
  void RemoveField(const Field& field, FieldLength length);
  // Puts FieldText(ClassName(kind), value) in front of the first "<eor>", with a space in front
  // of it when none is there. kind is one of the looked-up classes.
  void AppendField(FieldClass kind, std::string_view value);
  // Puts text, whole fields followed by a space each, in front of the first "<eor>".
  void AppendFields(std::string_view text);

  // Where the field's "<" stands in Text() (0-based).
  [[nodiscard]] std::size_t PositionOf(const Field& field) const;
  // Where the field's "<" stood in the record as it came (0-based), for the report.
  [[nodiscard]] std::size_t PlaceOf(const Field& field) const;
  // The source line on which the field's "<" stood.
  [[nodiscard]] std::int64_t LineOf(const Field& field) const;
  [[nodiscard]] std::int64_t FirstLine() const { return firstLine_; }

  // Puts the steps' changes into the gathered text, which then is Text(): for the writer, as
  // the last use of the record (places in the record as it came are no longer told).
  void Settle();
  // Every "<" outside values of Text(), in order: visit(position, end), end being where the
  // field's value ends for a field tag and position + 1 for any other "<". The visit returns
  // false to stop there.
  template <class Visit>
  void ForEachLt(Visit&& visit) const;
  // Whether the list holds every "<" outside values: a record that grew large before its end
  // holds only what a lookup can find.
  [[nodiscard]] bool ListsAll() const { return listing_ == Listing::kAll; }
  // Text() as runs of bytes, in order, each with the listed fields and stray "<" that stand in
  // it: visit(bytes, start, fields), start being where bytes begin in the text they come from,
  // in which the fields' places count. For a record that lists all.
  template <class Visit>
  void ForEachRun(Visit&& visit) const;

 private:
  static constexpr std::size_t kNone = std::string::npos;

  // Reads text from at on, skipping owed value bytes first, and calls found(at, tag) for every
  // "<" outside values (tag null for a stray one); found returns false to stop there. Returns
  // where the reading stopped: the end, a tag cut short (when not final), or after a stop.
  // insideLts counts the "<" inside the values skipped.
  template <class Found>
  static std::size_t Read(std::string_view text, std::size_t at, std::uint64_t& owed, bool final,
                          std::size_t& insideLts, Found&& found);
  // Reads the whole text afresh into the list.
  void Scan();
  // Lists a field tag whose "<" is at at and whose value ends at end, or a stray "<" (the first
  // "<eor>" being where the record ends); a list of lookups alone takes only what a lookup can
  // find.
  void ListTag(std::size_t at, std::size_t end, std::size_t tagLength, FieldClass kind,
               bool operatorName);
  void ListStray(std::size_t at, FieldClass kind, bool operatorName);
  // Takes from the source what goes on with the tag that waits in the text, and lists the tag
  // once what follows has told what it is (or no more comes); returns how much it took.
  std::size_t GoOnWithPendingTag(std::string_view source, bool final, std::uint64_t& owed);
  // Reads the tag that waits in the text, now that what follows it has come (or never will):
  // lists it, and gives the value bytes it owes.
  std::uint64_t ListPendingTag();
  // The text has been cut back to size: what follows a record on its line belongs to the next.
  void CutBack(std::size_t size);
  // A later source line begins at the text's end.
  void Join();
  // ReadFieldLength from the tag's text.
  [[nodiscard]] std::optional<FieldLength> ReadWrittenLength(const Field& field,
                                                             LengthForm form) const;
  // Find for a record that keeps no list.
  [[nodiscard]] const Field* FindUnlisted(FieldClass kind) const;
  void Rescan();
  // Lists what a lookup can find of a record that kept no list: counted first, so that the list
  // takes no more than it needs.
  void Relist();
  // A copy with the changes settled: its gathered text is Text().
  [[nodiscard]] Record Settled() const;
  // Where the field at index stands in the list once the changes are settled.
  [[nodiscard]] std::size_t SettledIndex(std::size_t index) const;
  // Text() from the field's "<" on: the gathered text, or for a stray "<" after a change, the
  // text laid out (in scratch_).
  [[nodiscard]] std::string_view After(const Field& field) const;
  // Whether cutting the field out would join the text in front of it into a field tag.
  [[nodiscard]] bool CutJoinsTag(std::size_t index) const;
  // The byte in front of the first "<eor>" of Text(); npos when none is.
  [[nodiscard]] std::size_t EndBefore() const;
  // Makes Text() the gathered text, read afresh.
  void Flatten();
  // Makes text, with cut bytes at at replaced by insert, the gathered text, read afresh: for a
  // change that is no whole field. text is Text().
  void Rewrite(std::string text, std::size_t at, std::size_t cut, std::string_view insert);
  [[nodiscard]] std::string_view TextOf(const Field& field) const {
    return field.appended ? arena_.View() : std::string_view(text_);
  }
  // Where the appended run goes: the first "<eor>" field's index, or the list's end.
  [[nodiscard]] std::size_t EndIndex() const { return std::min(endIndex_, fields_.size()); }
  [[nodiscard]] std::int64_t LineAt(std::size_t place) const;
  [[nodiscard]] std::size_t PlaceOf(std::size_t at) const;

  std::string text_;
  // A record this large that has not ended keeps no list while it is gathered: a log without
  // "<eor>" is one record, and a list of all its fields could outgrow its text. When it ends,
  // it lists the fields a lookup can find, and is laid out by reading its text afresh.
  static constexpr std::size_t kLargestListed = std::size_t{1} << 20;
  enum class Listing : std::uint8_t {
    kAll,      // every field and each stray "<" a lookup can find
    kLookups,  // only what a lookup can find
    kNone,
  };
  Listing listing_ = Listing::kAll;
  std::size_t unlisted_ = 0;  // what a lookup can find, read while no list is kept
  // The classes the list has held a field of, one bit each: most lookups find none.
  std::uint32_t classes_ = 0;
  // For each of those classes, a place in the list at or in front of its first field, where a
  // lookup starts. A field put in only moves the later ones back.
  std::array<std::size_t, std::size(kClassNames)> firstAt_{};
  // The field at index in the list, just listed or put in, is of the class.
  void Classify(std::size_t index, FieldClass kind, bool operatorName) {
    std::size_t& first = firstAt_[static_cast<std::size_t>(kind)];
    if ((classes_ & ClassBit(kind)) == 0 || index < first) first = index;
    classes_ |= ClassBit(kind) | OperatorNameBit(operatorName);
  }
  static constexpr std::uint32_t ClassBit(FieldClass kind) {
    return std::uint32_t{1} << static_cast<unsigned>(kind);
  }
  // And one more bit when it has held a field whose name begins with "operator".
  static constexpr std::uint32_t OperatorNameBit(bool operatorName) {
    return operatorName ? std::uint32_t{1} << 31 : 0;
  }
  mutable Field found_;           // Find's answer when there is no list
  std::vector<Field> fields_;     // in the order of the text, the appended ones before "<eor>"
  std::size_t endIndex_ = kNone;  // the first "<eor>" field's index
  Arena arena_;                   // the appended text, as it stands in front of "<eor>"
  bool changed_ = false;
  std::size_t end_ = kNone;    // the first "<eor>" outside values
  std::size_t insideLts_ = 0;  // "<" inside the values read, for the soundness check
  std::uint64_t owed_ = 0;     // value bytes still to come
  bool closing_ = false;       // the end tag is read: the rest of its line up to a "<" follows
  // A tag the source's end cut short that waits in the text, not in the source: its "<".
  // Only a tag longer than this does, and so never the end tag.
  static constexpr std::size_t kShortTag = 64;
  std::size_t pendingTag_ = kNone;
  bool ended_ = false;
  std::size_t lineStart_ = 0;    // where the current line's bytes begin in the text
  std::size_t textualFrom_ = 0;  // where the search for the line's first "<eor>" goes on

  // Where source lines met, to tell the line of a place: runs of joins one byte apart (empty
  // lines) are kept as one.
  struct Joins {
    std::size_t at = 0;  // the first character on a later line
    std::size_t count = 0;
  };
  std::vector<Joins> joins_;
  std::int64_t firstLine_ = 1;
  // After a cut that was no whole field (a stray "<" read as a field), the text was read
  // afresh: where its runs stood in the record as it came.
  struct Origin {
    std::size_t at;     // in text_
    std::size_t place;  // in the record as it came
  };
  std::vector<Origin> origins_;
  mutable std::string scratch_;  // a stray's reading after a change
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
    // Most "<" stand a few bytes apart: a short look comes before a library search.
    std::size_t lt = at;
    for (const std::size_t near = size - at < 16 ? size : at + 16; lt < near && text[lt] != '<';) {
      ++lt;
    }
    if (lt == size || text[lt] != '<') lt = text.find('<', lt);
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
  if (changed_) {
    Settled().ForEachLt(visit);
    return;
  }
  if (listing_ != Listing::kAll) {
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
  const std::size_t size = text_.size();
  for (const Field& field : fields_) {
    if (!visit(field.at, field.end < size ? field.end : size)) return;
  }
}

template <class Visit>
void Record::ForEachRun(Visit&& visit) const {
  const std::span<const Field> fields(fields_);
  const std::string_view text = text_;
  std::size_t from = 0;   // in the text: where the next run begins
  std::size_t first = 0;  // the next run's first field
  // The text's runs up to to, around the fields cut out, their fields up to end.
  const auto runsTo = [&](std::size_t end, std::size_t to) {
    for (std::size_t i = first; i < end; ++i) {
      if (!fields_[i].removed) continue;
      visit(text.substr(from, fields_[i].at - from), from, fields.subspan(first, i - first));
      from = fields_[i].end;  // only whole fields are cut out
      first = i + 1;
    }
    visit(text.substr(from, to - from), from, fields.subspan(first, end - first));
    from = to;
    first = end;
  };
  if (arena_.Empty()) {
    runsTo(fields_.size(), text.size());
    return;
  }
  // The appended fields stand together in front of the first "<eor>", and so does their text.
  const std::size_t eor = EndIndex();
  std::size_t appended = eor;
  while (appended > 0 && fields_[appended - 1].appended) --appended;
  runsTo(appended, fields_[eor].at);
  visit(arena_.View(), std::size_t{0}, fields.subspan(appended, eor - appended));
  first = eor;
  runsTo(fields_.size(), text.size());
}

}  // namespace qsomend
