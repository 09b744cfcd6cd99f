#include "engine/record_text.h"

#include "engine/text.h"

namespace qsomend {
namespace {

std::int64_t OneBased(std::size_t at) {
  return at == std::string_view::npos ? 0 : static_cast<std::int64_t>(at) + 1;
}

FieldLength ReadOneDigitAt(std::string_view text, std::int64_t p, std::string_view tag) {
  const auto t = static_cast<std::int64_t>(tag.size());
  return {1, ConvertNumber(Copy(text, p + t, 1))};
}

std::optional<FieldLength> ReadOneOrTwoAt(std::string_view text, std::int64_t p,
                                          std::string_view tag) {
  const auto t = static_cast<std::int64_t>(tag.size());
  const std::string_view rest = Copy(text, p + t, static_cast<std::int64_t>(text.size()));
  std::size_t run = 0;
  while (run < rest.size() && IsDigit(rest[run])) ++run;
  const char after = run < rest.size() ? rest[run] : '\0';
  if (run >= 2 && after == ':') return std::nullopt;
  if (run >= 3) {
    if (after != '>') return std::nullopt;
    return FieldLength{static_cast<std::int64_t>(run), ConvertNumber(rest.substr(0, run))};
  }
  const std::string_view two = Copy(text, p + t, 2);
  const std::int64_t d = two.find('>') != std::string_view::npos ? 1 : 2;
  return FieldLength{d, ConvertNumber(Copy(text, p + t, d))};
}

std::string_view ValueAt(std::string_view text, std::int64_t p, std::string_view tag,
                         FieldLength length) {
  return Copy(text, p + static_cast<std::int64_t>(tag.size()) + length.digits + 1, length.length);
}

}  // namespace

std::int64_t RecordEditor::FindTag(std::string_view tag) const {
  Lookup& lookup = SlotFor(tag);
  if (!lookup.valid || lookup.tag.size() != tag.size() ||
      std::char_traits<char>::compare(lookup.tag.data(), tag.data(), tag.size()) != 0) {
    lookup.position = OneBased(index_.Find(text_, tag));
    lookup.tag.assign(tag);
    lookup.valid = true;
  }
  return lookup.position;
}

void RecordEditor::Removed(std::size_t at, std::size_t count) {
  if (!index_.RemovedField(at, count)) {
    index_.Edited(text_, at, count, 0);
    end_.valid = last_.valid = false;
    return;
  }
  // One entry went and the others kept their reading: a lookup stays or moves with its tag.
  for (Lookup* lookup : {&end_, &last_}) {
    if (!lookup->valid || lookup->position == 0) continue;
    const auto found = static_cast<std::size_t>(lookup->position - 1);
    if (found == at) {
      lookup->valid = false;
    } else if (found > at) {
      lookup->position -= static_cast<std::int64_t>(count);
    }
  }
}

void RecordEditor::Inserted(std::size_t at, std::size_t count) {
  std::size_t firstNew = 0;
  std::size_t newCount = 0;
  if (!index_.InsertedBefore(text_, at, count, firstNew, newCount)) {
    index_.Edited(text_, at, 0, count);
    end_.valid = last_.valid = false;
    return;
  }
  for (Lookup* lookup : {&end_, &last_}) {
    if (!lookup->valid) continue;
    if (lookup->position != 0 && static_cast<std::size_t>(lookup->position - 1) < at) continue;
    // A new entry in front of the old answer may now be the first one.
    std::int64_t position = 0;
    for (std::size_t i = firstNew; i < firstNew + newCount && position == 0; ++i) {
      const std::size_t entryAt = index_.Entries()[i].at;
      if (StartsWithNoCase(text_, entryAt, lookup->tag)) position = OneBased(entryAt);
    }
    if (position != 0) {
      lookup->position = position;
    } else if (lookup->position != 0) {
      lookup->position += static_cast<std::int64_t>(count);
    }
  }
}

FieldLength RecordEditor::ReadFieldLengthOneDigit(std::string_view tag) const {
  return ReadOneDigitAt(text_, FindTag(tag), tag);
}

std::optional<FieldLength> RecordEditor::ReadFieldLengthOneOrTwo(std::string_view tag) const {
  return ReadOneOrTwoAt(text_, FindTag(tag), tag);
}

std::string_view RecordEditor::FieldValue(std::string_view tag, FieldLength length) const {
  return ValueAt(text_, FindTag(tag), tag, length);
}

void RecordEditor::RemoveField(std::string_view tag, FieldLength length) {
  const std::int64_t p = FindTag(tag);
  const std::int64_t count = static_cast<std::int64_t>(tag.size()) + length.digits + 1 + length.length;
  const std::size_t before = text_.size();
  Delete(text_, p, count);
  if (text_.size() != before) Removed(static_cast<std::size_t>(p - 1), before - text_.size());
}

void RecordEditor::Insert(std::string_view piece, std::int64_t at) {
  if (piece.empty()) return;
  const auto size = static_cast<std::int64_t>(text_.size());
  const std::int64_t clamped = at < 1 ? 1 : (at > size + 1 ? size + 1 : at);
  qsomend::Insert(piece, text_, clamped);
  Inserted(static_cast<std::size_t>(clamped - 1), piece.size());
}

void RecordEditor::AppendField(std::string_view fieldText) {
  std::int64_t e = FindTag("<eor>");
  if (Copy(text_, e - 1, 1) != " ") {
    Insert(" ", e);
    e = FindTag("<eor>");
  }
  Insert(fieldText, e);
}

std::int64_t FindTag(std::string_view recordText, std::string_view tag) {
  TagIndex index;
  index.Build(recordText);
  return OneBased(index.Find(recordText, tag));
}

FieldLength ReadFieldLengthOneDigit(std::string_view recordText, std::string_view tag) {
  return ReadOneDigitAt(recordText, FindTag(recordText, tag), tag);
}

std::optional<FieldLength> ReadFieldLengthOneOrTwo(std::string_view recordText,
                                                   std::string_view tag) {
  return ReadOneOrTwoAt(recordText, FindTag(recordText, tag), tag);
}

std::string_view FieldValue(std::string_view recordText, std::string_view tag,
                            FieldLength length) {
  return ValueAt(recordText, FindTag(recordText, tag), tag, length);
}

void RemoveField(std::string& recordText, std::string_view tag, FieldLength length) {
  RecordEditor(recordText).RemoveField(tag, length);
}

void AppendField(std::string& recordText, std::string_view fieldText) {
  RecordEditor(recordText).AppendField(fieldText);
}

void BuildFieldText(std::string_view name, std::string_view value, std::string& out) {
  char digits[24];
  std::size_t n = 0;
  std::size_t length = value.size();
  do {
    digits[n++] = static_cast<char>('0' + length % 10);
    length /= 10;
  } while (length != 0);
  out.clear();
  out.reserve(name.size() + value.size() + n + 4);
  out += '<';
  out += name;
  out += ':';
  while (n > 0) out += digits[--n];
  out += '>';
  out += value;
  out += ' ';
}

std::string FieldText(std::string_view name, std::string_view value) {
  std::string text;
  BuildFieldText(name, value, text);
  return text;
}

}  // namespace qsomend
