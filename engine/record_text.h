// The five operations by which every transformation edits a record text in place.
// Positions are 1-based (see text.h). A tag is looked up afresh after every edit; only a "<"
// outside declared values can start a tag, so text inside another field's value is never
// taken for a field.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/tag_index.h"

namespace qsomend {

struct FieldLength {
  std::int64_t digits = 0;  // D
  std::int64_t length = 0;  // N
};

// A record text with the index of its tags, edited only through these operations.
class RecordEditor {
 public:
  explicit RecordEditor(std::string& text) : text_(text), index_(own_) { index_.Build(text_); }
  // Builds into index, whose storage is reused from record to record. With gathered, the
  // index has followed the text as it grew (TagIndex::Extend) and is only finished.
  RecordEditor(std::string& text, TagIndex& index, bool gathered = false)
      : text_(text), index_(index) {
    if (gathered) {
      index_.Finish(text_);
    } else {
      index_.Build(text_);
    }
  }
  RecordEditor(const RecordEditor&) = delete;
  RecordEditor& operator=(const RecordEditor&) = delete;

  [[nodiscard]] const std::string& Text() const { return text_; }
  [[nodiscard]] const TagIndex& Index() const { return index_; }

  // Position of the first occurrence of the lower-case tag text in any case, or 0.
  [[nodiscard]] std::int64_t FindTag(std::string_view tag) const;
  // One-digit form ("<band:", "<mode:"): N is the single character after the tag text.
  [[nodiscard]] FieldLength ReadFieldLengthOneDigit(std::string_view tag) const;
  // The form for "<comment:" and "<notes:": one or two digits in front of the ">"; longer
  // lengths are read whole. Empty when the field is to be left untouched, as if the record
  // had none: a type indicator after two or more digits, or three or more digits with no ">".
  [[nodiscard]] std::optional<FieldLength> ReadFieldLengthOneOrTwo(std::string_view tag) const;
  // The value of the field found for tag, as the length was read.
  [[nodiscard]] std::string_view FieldValue(std::string_view tag, FieldLength length) const;
  // Cuts the tag text, its digits, the ">" and the value out; the character after stays.
  void RemoveField(std::string_view tag, FieldLength length);
  // Puts the field text in front of "<eor>", with a space in front of it when none is there.
  void AppendField(std::string_view fieldText);
  // Puts piece at 1-based position at (clamped as Insert does).
  void Insert(std::string_view piece, std::int64_t at);

 private:
  void Removed(std::size_t at, std::size_t count);
  void Inserted(std::size_t at, std::size_t count);

  // A lookup kept through the edits that cannot change its answer: the steps ask for the same
  // tag several times in a row, and for "<eor>" at every appended field.
  struct Lookup {
    std::string tag;
    std::int64_t position = 0;
    bool valid = false;
  };
  Lookup& SlotFor(std::string_view tag) const {
    return tag.size() == 5 && tag[1] == 'e' && tag[2] == 'o' ? end_ : last_;
  }

  std::string& text_;
  TagIndex own_;
  TagIndex& index_;
  mutable Lookup end_;
  mutable Lookup last_;
};

// The same operations on a plain text, each scanning it afresh.
[[nodiscard]] std::int64_t FindTag(std::string_view recordText, std::string_view tag);
[[nodiscard]] FieldLength ReadFieldLengthOneDigit(std::string_view recordText,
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
