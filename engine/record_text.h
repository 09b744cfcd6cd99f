// The five operations by which every transformation edits a record text in place.
// Positions are 1-based (see text.h). A tag is looked up afresh after every edit.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qsomend {

// Position of the first occurrence of the lower-case tag text ("<band:", "<eor>") in any
// case, or 0. Only a "<" outside declared values can start a tag, so text inside another
// field's value is never taken for a field.
[[nodiscard]] std::int64_t FindTag(std::string_view recordText, std::string_view tag);

struct FieldLength {
  std::int64_t digits = 0;  // D
  std::int64_t length = 0;  // N
};

// One-digit form ("<band:", "<mode:"): N is the single character after the tag text.
[[nodiscard]] FieldLength ReadFieldLengthOneDigit(std::string_view recordText,
                                                  std::string_view tag);

// The form for "<comment:" and "<notes:": one or two digits in front of the ">". Longer
// lengths are read whole. Empty when the field is to be left untouched, as if the record had
// none: a type indicator after two or more digits, or three or more digits with no ">".
[[nodiscard]] std::optional<FieldLength> ReadFieldLengthOneOrTwo(std::string_view recordText,
                                                                 std::string_view tag);

// The value of the field found for tag, as ReadFieldLength measured it.
[[nodiscard]] std::string_view FieldValue(std::string_view recordText, std::string_view tag,
                                          FieldLength length);

// Cuts the tag text, its digits, the ">" and the value out; the character after stays.
void RemoveField(std::string& recordText, std::string_view tag, FieldLength length);

// "<" + name + ":" + length + ">" + value + " ".
[[nodiscard]] std::string FieldText(std::string_view name, std::string_view value);

// Puts the field text in front of "<eor>", with a space in front of it when none is there.
void AppendField(std::string& recordText, std::string_view fieldText);

}  // namespace qsomend
