#include "engine/record_text.h"

#include "engine/tag_scan.h"
#include "engine/text.h"

namespace qsomend {

std::int64_t FindTag(std::string_view recordText, std::string_view tag) {
  std::int64_t found = 0;
  ForEachOutsideLt(recordText, [&](std::size_t at, const FieldTag*) {
    if (StartsWithNoCase(recordText, at, tag)) {
      found = static_cast<std::int64_t>(at) + 1;
      return false;
    }
    return true;
  });
  return found;
}

FieldLength ReadFieldLengthOneDigit(std::string_view recordText, std::string_view tag) {
  const std::int64_t p = FindTag(recordText, tag);
  const auto t = static_cast<std::int64_t>(tag.size());
  return {1, ConvertNumber(Copy(recordText, p + t, 1))};
}

std::optional<FieldLength> ReadFieldLengthOneOrTwo(std::string_view recordText,
                                                   std::string_view tag) {
  const std::int64_t p = FindTag(recordText, tag);
  const auto t = static_cast<std::int64_t>(tag.size());
  // Count the digits in front of whatever ends them.
  const std::string_view rest = Copy(recordText, p + t, static_cast<std::int64_t>(recordText.size()));
  std::int64_t run = 0;
  while (static_cast<std::size_t>(run) < rest.size() && IsDigit(rest[static_cast<std::size_t>(run)])) {
    ++run;
  }
  const std::string_view after = Copy(recordText, p + t + run, 1);
  if (run >= 2 && after == ":") return std::nullopt;
  if (run >= 3) {
    if (after != ">") return std::nullopt;
    return FieldLength{run, ConvertNumber(Copy(recordText, p + t, run))};
  }
  const std::string_view two = Copy(recordText, p + t, 2);
  const std::int64_t d = two.find('>') != std::string_view::npos ? 1 : 2;
  return FieldLength{d, ConvertNumber(Copy(recordText, p + t, d))};
}

std::string_view FieldValue(std::string_view recordText, std::string_view tag,
                            FieldLength length) {
  const std::int64_t p = FindTag(recordText, tag);
  return Copy(recordText, p + static_cast<std::int64_t>(tag.size()) + length.digits + 1,
              length.length);
}

void RemoveField(std::string& recordText, std::string_view tag, FieldLength length) {
  const std::int64_t p = FindTag(recordText, tag);
  Delete(recordText, p, static_cast<std::int64_t>(tag.size()) + length.digits + 1 + length.length);
}

std::string FieldText(std::string_view name, std::string_view value) {
  std::string text;
  text.reserve(name.size() + value.size() + 16);
  text += '<';
  text += name;
  text += ':';
  text += NumberText(static_cast<std::int64_t>(value.size()));
  text += '>';
  text += value;
  text += ' ';
  return text;
}

void AppendField(std::string& recordText, std::string_view fieldText) {
  const std::int64_t e = FindTag(recordText, "<eor>");
  if (Copy(recordText, e - 1, 1) != " ") Insert(" ", recordText, FindTag(recordText, "<eor>"));
  Insert(fieldText, recordText, FindTag(recordText, "<eor>"));
}

}  // namespace qsomend
