// The five operations by which every transformation edits a record text in place.
// Positions are 1-based (see text.h). A tag is looked up afresh after every edit; only a "<"
// outside declared values can start a tag, so text inside another field's value is never
// taken for a field.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/tag_index.h"

namespace qsomend {

// The name of a field the conversion adds, checked when the program is compiled: letters,
// digits and "_", so that a field text built from it is one field tag and its value.
class FieldName {
 public:
  // Not explicit: the steps write the name as a plain text.
  consteval FieldName(const char* text) : text_(text) {
    if (text_.empty()) throw "a field name is never empty";
    for (const char c : text_) {
      const bool nameChar =
          (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
      if (!nameChar) throw "a field name holds only letters, digits and _";
    }
  }
  [[nodiscard]] constexpr std::string_view Text() const { return text_; }

 private:
  std::string_view text_;
};

struct FieldLength {
  std::int64_t digits = 0;  // D
  std::int64_t length = 0;  // N
};

// One edit of a record text: removed bytes at at (0-based) replaced by inserted ones.
struct TextEdit {
  std::size_t at = 0;
  std::size_t removed = 0;
  std::size_t inserted = 0;
};

// What a RecordEditor works with, kept from record to record so that no record allocates.
struct EditorStorage {
  TagIndex index;
  std::string pending;
  std::vector<TagIndex::Entry> pendingLts;  // at: offset in pending
  std::vector<TextEdit> edits;
};

// A record text with the index of its tags, edited only through these operations.
//
// Fields appended in front of "<eor>" wait in a pending text until the record is read as a
// whole: they stand after every other field and right before the end tag, so lookups can see
// them there without the rest of the record moving for each one. Text() and Index() give the
// record with everything in it.
class RecordEditor {
 public:
  explicit RecordEditor(std::string& text) : RecordEditor(text, own_) {}
  // Works in storage, reused from record to record. With gathered, storage.index has followed
  // the text as it grew (TagIndex::Extend) and is only finished.
  RecordEditor(std::string& text, EditorStorage& storage, bool gathered = false)
      : text_(text),
        index_(storage.index),
        pending_(storage.pending),
        pendingLts_(storage.pendingLts),
        edits_(storage.edits) {
    pending_.clear();
    pendingLts_.clear();
    edits_.clear();
    if (gathered) {
      index_.Finish(text_);
    } else {
      index_.Build(text_);
    }
  }
  ~RecordEditor();
  RecordEditor(const RecordEditor&) = delete;
  RecordEditor& operator=(const RecordEditor&) = delete;

  [[nodiscard]] const std::string& Text() {
    Flush();
    return text_;
  }
  [[nodiscard]] const TagIndex& Index() {
    Flush();
    return index_;
  }
  // For a caller that knows where the first "<eor>" outside values stands (0-based), before
  // any edit: the end tag is then found without a search.
  void KnownEndTag(std::size_t at);
  // Puts waiting fields into the text once no more edits follow: the lookups kept for later
  // edits are dropped rather than brought up to date.
  void Settle();
  // Copy(Text(), start, count), without settling pending fields where it need not.
  [[nodiscard]] std::string_view Read(std::int64_t start, std::int64_t count);

  // Position of the first occurrence of the lower-case tag text in any case, or 0.
  [[nodiscard]] std::int64_t FindTag(std::string_view tag);
  // The 0-based place, in the text as it was when the editor was made, of what stands at
  // 1-based position now; text added since counts as standing where it went in.
  [[nodiscard]] std::size_t OriginalPlace(std::int64_t position) const;

  // The length readers give nothing for a length a step cannot use: the field is then to be
  // left as it stands, as if the record had none.
  // One-digit form ("<band:", "<mode:"): N is the single character after the tag text, which
  // the number conversion takes only when it is a digit.
  [[nodiscard]] std::optional<FieldLength> ReadFieldLengthOneDigit(std::string_view tag);
  // The form for "<comment:" and "<notes:": one or two digits in front of the ">"; longer
  // lengths are read whole. Nothing for a type indicator after two or more digits, three or
  // more digits with no ">", and lengths the number conversion refuses or that are negative.
  [[nodiscard]] std::optional<FieldLength> ReadFieldLengthOneOrTwo(std::string_view tag);
  // The value of the field found for tag, as the length was read.
  [[nodiscard]] std::string_view FieldValue(std::string_view tag, FieldLength length);
  // Cuts the tag text, its digits, the ">" and the value out; the character after stays.
  void RemoveField(std::string_view tag, FieldLength length);
  // The same four, given found: what FindTag(tag) gave, with no edit since. The steps read a
  // field through all of them in a row and need not look the tag up again each time.
  [[nodiscard]] std::optional<FieldLength> ReadFieldLengthOneDigit(std::string_view tag,
                                                                   std::int64_t found);
  [[nodiscard]] std::optional<FieldLength> ReadFieldLengthOneOrTwo(std::string_view tag,
                                                                   std::int64_t found);
  [[nodiscard]] std::string_view FieldValue(std::string_view tag, std::int64_t found,
                                            FieldLength length);
  void RemoveField(std::string_view tag, std::int64_t found, FieldLength length);
  // Puts the field text in front of "<eor>", with a space in front of it when none is there.
  void AppendField(std::string_view fieldText);
  // BuildFieldText(name, value, fieldText), then AppendField(fieldText), without reading the
  // text just built to find its tag.
  void AppendNewField(FieldName name, std::string_view value, std::string& fieldText);
  // Puts piece at 1-based position at (clamped as Insert does).
  void Insert(std::string_view piece, std::int64_t at);

 private:
  // Puts the pending text into the record; with keepLookups the lookups follow it.
  void Flush(bool keepLookups = true);
  // Starts pending text in front of the end tag at 1-based e; false where that is not safe.
  bool StartPending(std::int64_t e);
  // Adds piece to the pending text when it reads alone as field texts and spaces. known: the
  // tag of a piece that is one field text as BuildFieldText makes it.
  bool AddPending(std::string_view piece, const FieldTag* known = nullptr);
  void AppendField(std::string_view fieldText, const FieldTag* known);
  void InsertAt(std::string_view piece, std::int64_t at, const FieldTag* known);
  void Removed(std::size_t at, std::size_t count);
  void Inserted(std::size_t at, std::size_t count);
  // After count bytes went in at at, with new index entries firstNew and on.
  void UpdateLookups(std::size_t at, std::size_t count, std::size_t firstNew, std::size_t newCount);
  std::int64_t FindInText(std::string_view tag);

  // A lookup kept through the edits that cannot change its answer: the steps ask for the same
  // tag several times in a row, and for "<eor>" at every appended field.
  struct Lookup {
    char tag[16] = {};
    std::size_t size = 0;
    std::int64_t position = 0;
    bool valid = false;
    [[nodiscard]] bool Holds(std::string_view asked) const {
      if (!valid || size != asked.size()) return false;
      for (std::size_t i = 0; i < size; ++i) {
        if (tag[i] != asked[i]) return false;
      }
      return true;
    }
    [[nodiscard]] std::string_view Tag() const { return {tag, size}; }
    void Set(std::string_view asked, std::int64_t found) {
      std::char_traits<char>::copy(tag, asked.data(), asked.size());
      size = asked.size();
      position = found;
      valid = true;
    }
  };
  Lookup& SlotFor(std::string_view tag) {
    return tag.size() == 5 && tag[1] == 'e' && tag[2] == 'o' ? end_ : last_;
  }

  EditorStorage own_;
  std::string& text_;
  TagIndex& index_;
  std::string& pending_;                      // goes in front of the end tag
  std::vector<TagIndex::Entry>& pendingLts_;  // its "<" outside values
  std::vector<TextEdit>& edits_;              // every edit so far, in order
  std::size_t anchor_ = 0;                    // 0-based place of that end tag in text_
  bool pendingHasEnd_ = false;                // an "<eor>" stands in the pending text itself
  Lookup end_;
  Lookup last_;
};

// The same operations on a plain text, each scanning it afresh.
[[nodiscard]] std::int64_t FindTag(std::string_view recordText, std::string_view tag);
[[nodiscard]] std::optional<FieldLength> ReadFieldLengthOneDigit(std::string_view recordText,
                                                                 std::string_view tag);
[[nodiscard]] std::optional<FieldLength> ReadFieldLengthOneOrTwo(std::string_view recordText,
                                                                 std::string_view tag);
[[nodiscard]] std::string_view FieldValue(std::string_view recordText, std::string_view tag,
                                          FieldLength length);
void RemoveField(std::string& recordText, std::string_view tag, FieldLength length);
void AppendField(std::string& recordText, std::string_view fieldText);

// "<" + name + ":" + length + ">" + value + " ".
[[nodiscard]] std::string FieldText(std::string_view name, std::string_view value);
// The same, into a text that is reused.
void BuildFieldText(std::string_view name, std::string_view value, std::string& out);

}  // namespace qsomend
