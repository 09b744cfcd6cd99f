// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/record.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstring>

#include "engine/text.h"

namespace qsomend {
namespace {

// A longer run of name and length characters is no tag; it also keeps a tag's length small.
constexpr std::size_t kLongestTag = std::size_t{1} << 30;

// Up to eight name bytes with bit 0x20 set, first byte lowest: a name compared at once. Of
// the name characters the bit folds A-Z alone onto a-z and moves "_" where no other is.
constexpr std::uint64_t NameKey(std::string_view name) {
  std::uint64_t key = 0;
  for (std::size_t i = name.size() < 8 ? name.size() : 8; i > 0; --i) {
    key = key << 8 | (static_cast<unsigned char>(name[i - 1]) | 0x20U);
  }
  return key;
}

constexpr std::uint64_t kOnes = 0x0101010101010101U;
constexpr std::uint64_t kHighs = 0x8080808080808080U;

// NameKey of the run bytes from at on, read as one number where the text has eight.
std::uint64_t NameKeyAt(std::string_view text, std::size_t at, std::size_t run) {
  if (run == 0) return 0;
  const std::size_t count = run < 8 ? run : 8;
  if constexpr (std::endian::native != std::endian::little) {
    return NameKey(text.substr(at, count));
  }
  std::uint64_t bytes = 0;  // first byte lowest
  if (at + 8 <= text.size()) {
    std::memcpy(&bytes, text.data() + at, 8);
  } else {
    std::memcpy(&bytes, text.data() + at, text.size() - at);
  }
  const std::uint64_t mask = count == 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * count)) - 1;
  return (bytes | kOnes * 0x20) & mask;
}

struct NamedClass {
  FieldClass kind;
  std::uint64_t key;  // NameKey of its name
};

// Every class a name is looked up as: those between kOther and the end tag, which is told
// apart by its ">".
constexpr auto kNamedClasses = [] {
  std::array<NamedClass, static_cast<std::size_t>(FieldClass::kEndTag) - 1> named{};
  for (std::size_t i = 0; i < named.size(); ++i) {
    const auto kind = static_cast<FieldClass>(i + 1);
    named[i] = {kind, NameKey(ClassName(kind))};
  }
  return named;
}();

constexpr std::size_t kLongestName = 8;

// "<" + name + ":" of each class, padded to one size.
constexpr std::size_t kTagStart = 16;
constexpr auto kTagStarts = [] {
  std::array<std::array<char, kTagStart>, std::size(kClassNames)> starts{};
  for (std::size_t kind = 0; kind < starts.size(); ++kind) {
    const std::string_view name = kClassNames[kind];
    starts[kind][0] = '<';
    for (std::size_t i = 0; i < name.size(); ++i) starts[kind][i + 1] = name[i];
    starts[kind][name.size() + 1] = ':';
  }
  return starts;
}();
static_assert(kLongestName + 2 <= kTagStart);

constexpr std::uint64_t kOperatorKey = NameKey("operator");
constexpr std::uint64_t kEorKey = NameKey("eor");

// The first "<", CR or LF from at on, or size: where reading a record stops. Eight bytes at a
// time are asked whether any is a "<" or a control character, which most text has none of.
[[gnu::always_inline]] inline std::size_t NextMark(const char* data, std::size_t at,
                                                   std::size_t size) {
  for (;;) {
    if constexpr (std::endian::native == std::endian::little) {
      for (; at + 8 <= size; at += 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, data + at, 8);
        const std::uint64_t lt = word ^ (kOnes * '<');  // a zero byte where a "<" stands
        // A high bit where a byte is below 0x0e. Both are exact for the lowest byte found.
        const std::uint64_t marks =
            ((lt - kOnes) & ~lt & kHighs) | ((word - kOnes * 0x0e) & ~word & kHighs);
        if (marks != 0) {
          at += static_cast<std::size_t>(std::countr_zero(marks)) / 8;
          break;
        }
      }
    }
    while (at < size && data[at] != '<' && static_cast<unsigned char>(data[at]) >= 0x0e) ++at;
    if (at == size) return size;
    const char c = data[at];
    if (c == '<' || c == '\r' || c == '\n') return at;
    ++at;  // another control character: read on
  }
}

// The looked-up names by a hash of their key, one slot each: a name's class is told by one
// comparison, whatever its length. The multiplier is the first one from a fixed start that
// gives every looked-up name a slot of its own.
constexpr int kSlotBits = 5;
constexpr std::size_t SlotOf(std::uint64_t key, std::uint64_t multiplier) {
  return static_cast<std::size_t>((key * multiplier) >> (64 - kSlotBits));
}
constexpr std::uint64_t kSlotMultiplier = [] {
  for (std::uint64_t multiplier = 0x9E3779B97F4A7C15U;; multiplier += 2) {
    std::array<bool, std::size_t{1} << kSlotBits> taken{};
    bool apart = true;
    for (const NamedClass& named : kNamedClasses) {
      const std::size_t slot = SlotOf(named.key, multiplier);
      apart = apart && !taken[slot];
      taken[slot] = true;
    }
    if (apart) return multiplier;
  }
}();
struct Slot {
  std::uint64_t key = 0;  // none: no name has the key 0
  std::size_t length = 0;
  FieldClass kind = FieldClass::kOther;
};
constexpr auto kSlots = [] {
  std::array<Slot, std::size_t{1} << kSlotBits> slots{};
  for (const NamedClass& named : kNamedClasses) {
    slots[SlotOf(named.key, kSlotMultiplier)] = {named.key, ClassName(named.kind).size(),
                                                 named.kind};
  }
  return slots;
}();

// The class of a name of run bytes followed by ":", its NameKey being key. The key holds eight
// bytes at most: the length tells the longer names apart.
FieldClass NameClass(std::size_t run, std::uint64_t key) {
  const Slot& slot = kSlots[SlotOf(key, kSlotMultiplier)];
  return slot.key == key && slot.length == run ? slot.kind : FieldClass::kOther;
}

// The class of what the "<" at at starts, and whether its name begins with "operator".
// The class of a name of run bytes, its key being key, that after follows: ":" for a field
// name, ">" for the end tag.
FieldClass ClassOf(std::size_t run, std::uint64_t key, char after) {
  if (after == '>') return run == 3 && key == kEorKey ? FieldClass::kEndTag : FieldClass::kOther;
  return after == ':' ? NameClass(run, key) : FieldClass::kOther;
}

FieldClass ClassAt(std::string_view text, std::size_t at, bool& operatorName) {
  std::size_t after = at + 1;
  while (after < text.size() && IsNameChar(text[after])) ++after;
  const std::size_t run = after - at - 1;
  const std::uint64_t key = NameKeyAt(text, at + 1, run);
  operatorName = run >= kLongestName && key == kOperatorKey;
  return after < text.size() ? ClassOf(run, key, text[after]) : FieldClass::kOther;
}

}  // namespace

namespace {

// Reads on from the ":" at i that ends the name of a "<" at at: the length digits, a type
// indicator, the ">".
[[gnu::always_inline]] inline TagParse ReadTagRest(std::string_view text, std::size_t at,
                                                   std::size_t i, FieldTag& tag) {
  const std::size_t size = text.size();
  const char* data = text.data();
  const std::size_t nameEnd = i;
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
  tag.nameLength = nameEnd - (at + 1);
  tag.valueLength = length;
  return TagParse::kTag;
}

}  // namespace

TagParse ParseFieldTag(std::string_view text, std::size_t at, FieldTag& tag) {
  const std::size_t size = text.size();
  std::size_t i = at + 1;
  while (i < size && IsNameChar(text[i])) ++i;
  if (i == size) return TagParse::kIncomplete;
  if (i == at + 1 || text[i] != ':') return TagParse::kNotTag;
  return ReadTagRest(text, at, i, tag);
}

std::string FieldText(std::string_view name, std::string_view value) {
  std::string text = "<";
  text.append(name).append(":").append(NumberText(static_cast<std::int64_t>(value.size())));
  text.append(">").append(value).append(" ");
  return text;
}

Record::Record(std::string text, std::int64_t firstLine)
    : text_(std::move(text)), firstLine_(firstLine) {
  Scan();
}

void Record::Clear() {
  text_.clear();
  fields_.clear();
  // A list made for a very large record is not kept for the small ones after it.
  if (fields_.capacity() > kLargestListed / 16) std::vector<Field>().swap(fields_);
  listing_ = Listing::kAll;
  unlisted_ = 0;
  classes_ = 0;
  endIndex_ = kNone;
  arena_.Clear();
  changed_ = false;
  end_ = kNone;
  insideLts_ = 0;
  owed_ = 0;
  closing_ = false;
  ended_ = false;
  pendingTag_ = kNone;
  joins_.clear();
  firstLine_ = 1;
  origins_.clear();
}

[[gnu::always_inline]] inline void Record::ListTag(std::size_t at, std::size_t end,
                                                   std::size_t tagLength, FieldClass kind,
                                                   bool operatorName) {
  if (listing_ != Listing::kAll && kind == FieldClass::kOther && !operatorName) return;
  if (listing_ == Listing::kNone) {
    ++unlisted_;
    return;
  }
  Classify(fields_.size(), kind, operatorName);
  fields_.push_back({at, end, static_cast<std::uint32_t>(tagLength), kind, operatorName});
}

[[gnu::always_inline]] inline void Record::ListStray(std::size_t at, FieldClass kind,
                                                     bool operatorName) {
  if (listing_ != Listing::kAll && kind == FieldClass::kOther && !operatorName) return;
  if (listing_ != Listing::kNone) {
    Classify(fields_.size(), kind, operatorName);
    fields_.push_back({at, at + 1, 0, kind, operatorName});
  } else {
    ++unlisted_;
  }
  if (kind == FieldClass::kEndTag && end_ == kNone) {
    end_ = at;
    if (listing_ != Listing::kNone) endIndex_ = fields_.size() - 1;
  }
}

void Record::Join() {
  const std::size_t at = text_.size();
  if (!joins_.empty() && joins_.back().at + joins_.back().count == at) {
    ++joins_.back().count;
  } else {
    joins_.push_back({at, 1});
  }
}

std::size_t Record::Gather(std::string_view source, bool final, SourceLines& lines) {
  const char* data = source.data();
  const std::size_t size = source.size();
  if (ended_) return 0;
  if (size == 0) {
    if (final && pendingTag_ != kNone) (void)ListPendingTag();  // cut short by the input's end
    // The end tag's line ends with the input.
    ended_ = final && closing_;
    return 0;
  }
  if (text_.empty()) {
    if (lines.atLineStart) ++lines.line;
    lines.atLineStart = false;
    text_ = ' ';
    firstLine_ = lines.line;
    lineStart_ = textualFrom_ = 1;
  }
  std::size_t at = 0;        // the next byte to read
  std::size_t copied = 0;    // the bytes in front of at are in the text up to here
  std::size_t taken = size;  // what the reading takes of the source
  bool cutBack = false;
  // Kept in locals while reading: the list's stores could otherwise reach them.
  std::uint64_t owed = owed_;
  std::size_t insideLts = insideLts_;
  bool closing = closing_;
  // Where the source's first byte stands in the text (modulo 2^64: a line break taking two
  // bytes of the source takes one of the text). Copying keeps it; a line break changes it.
  std::size_t base = text_.size();
  const auto textAt = [&](std::size_t p) { return base + p; };
  const auto copyTo = [&](std::size_t p) {
    text_.append(data + copied, p - copied);
    copied = p;
  };
  // The first "<eor>" of the line ends the record, also in a value, once a "<" was met in one:
  // the line's text so far is searched. The record then ends at the next "<" after it: what
  // follows is left to the next record. False when the record goes on.
  const auto textualEnd = [&]() {
    if (closing || insideLts == 0) return false;
    copyTo(at);
    const std::size_t from = std::max(lineStart_, textualFrom_);
    const std::int64_t found = SearchNoCase("<eor>", std::string_view(text_).substr(from));
    textualFrom_ = text_.size() - std::min<std::size_t>(text_.size(), 4);
    if (found == 0) return false;
    closing = true;
    const std::size_t lt = text_.find('<', from + static_cast<std::size_t>(found) - 1 + 5);
    if (lt == std::string::npos) return false;
    // The cut is on the current line, whose bytes stand in the source as in the text.
    taken = at - (text_.size() - lt);
    CutBack(lt);
    cutBack = true;
    ended_ = true;
    return true;
  };
  // The bytes of the line break at p: CR LF, CR or LF; 0 while whether an LF follows a CR is
  // still to come.
  const auto breakLength = [&](std::size_t p) -> std::size_t {
    if (data[p] != '\r') return 1;
    if (p + 1 < size) return data[p + 1] == '\n' ? 2 : 1;
    return final ? 1 : 0;
  };
  // The line break at at: false when the reading stops there.
  const auto lineBreak = [&](bool inValue) {
    const std::size_t length = breakLength(at);
    if (length == 0) return false;
    if (insideLts > 0 && textualEnd()) return false;
    copyTo(at);
    if (closing) {
      // The line's end ends the record.
      ended_ = true;
      lines.atLineStart = true;
      taken = at + length;
      return false;
    }
    if (at + length == size) {
      // A line begins only when a byte follows: none has yet, or none will.
      if (!final) return false;
      at = copied = size;
      return false;
    }
    ++lines.line;
    if (inValue) {
      text_.append(data + at, length);
      owed -= std::min<std::uint64_t>(owed, length);
    } else {
      text_ += ' ';
    }
    Join();
    lineStart_ = textualFrom_ = text_.size();
    at += length;
    copied = at;
    base = text_.size() - copied;
    return true;
  };

  // A long tag that an earlier source's end cut short stands in the text: it goes on over the
  // name characters and ":" that follow, and what comes after them tells what it was.
  bool reading = true;
  if (pendingTag_ != kNone) {
    at = copied = GoOnWithPendingTag(source, final, owed);
    reading = pendingTag_ == kNone;  // or it goes on waiting
  }
  // A tag that the source's end cuts short: a short one waits in the source for the rest, a
  // long one waits in the text.
  const auto cutShort = [&](std::size_t lt) {
    if (size - lt > kShortTag) {
      copyTo(size);
      pendingTag_ = textAt(lt);
      at = size;
    }
  };

  while (reading && !closing) {
    std::size_t q = NextMark(data, at, size);
    if (owed > 0) {
      const std::size_t valueEnd = owed < size - at ? at + static_cast<std::size_t>(owed) : size;
      for (; q < valueEnd && data[q] == '<'; q = NextMark(data, q + 1, size)) ++insideLts;
      if (q < valueEnd) {
        owed -= q - at;
        at = q;
        reading = lineBreak(true);
        continue;
      }
      owed -= valueEnd - at;
      at = valueEnd;
      if (owed > 0) break;
    }
    if (q == size) {
      at = size;
      break;
    }
    if (data[q] != '<') {
      at = q;
      reading = lineBreak(false);
      continue;
    }
    at = q;
    std::size_t i = q + 1;
    while (i < size && IsNameChar(data[i])) ++i;
    if (i == size && !final) {
      cutShort(q);
      break;
    }
    const std::size_t run = i - q - 1;
    const std::uint64_t key = NameKeyAt(source, q + 1, run);
    const bool operatorName = run >= kLongestName && key == kOperatorKey;
    if (run > 0 && i < size && data[i] == ':') {
      FieldTag tag;
      const TagParse parse = ReadTagRest(source, q, i, tag);
      if (parse == TagParse::kIncomplete && !final) {
        cutShort(q);
        break;
      }
      if (parse == TagParse::kTag) {
        at = q + tag.length;
        owed = tag.valueLength;
        const std::size_t fieldAt = textAt(q);
        ListTag(fieldAt, fieldAt + tag.length + static_cast<std::size_t>(owed), tag.length,
                NameClass(run, key), operatorName);
        continue;
      }
    }
    // A stray "<".
    const FieldClass kind = i < size ? ClassOf(run, key, data[i]) : FieldClass::kOther;
    if (kind == FieldClass::kEndTag && end_ == kNone) {
      // An earlier "<eor>" of the line, in a value, ends the record in front of this one.
      reading = insideLts == 0 || !textualEnd();
      if (closing) continue;
      closing = true;
    }
    ListStray(textAt(q), kind, operatorName);
    at = q + 1;
  }
  // The rest of the end tag's line, up to the next "<", belongs to the record.
  while (reading && closing && !ended_) {
    const std::size_t q = NextMark(data, at, size);
    at = q;
    if (q == size) {
      ended_ = final;
      break;
    }
    copyTo(q);
    if (data[q] == '<') {
      ended_ = true;
      taken = q;
      break;
    }
    const std::size_t length = breakLength(q);
    if (length == 0) break;
    ended_ = true;
    lines.atLineStart = true;
    taken = q + length;
  }
  if (!cutBack && !ended_) {
    taken = at;
    // Also when a tag waits in the text: the text in front of it may hold the line's first
    // "<eor>", and the search must see it while its bytes are in this source, to be handed back.
    if (insideLts > 0) (void)textualEnd();
  }
  if (!cutBack) {
    copyTo(at);
    owed_ = owed;
    insideLts_ = insideLts;
  }
  closing_ = closing;
  if (listing_ == Listing::kAll && !ended_ && end_ == kNone && text_.size() > kLargestListed) {
    listing_ = Listing::kNone;
    // What a lookup can find goes on being counted.
    unlisted_ = static_cast<std::size_t>(std::count_if(
        fields_.begin(), fields_.end(),
        [](const Field& field) { return field.kind != FieldClass::kOther || field.operatorName; }));
    std::vector<Field>().swap(fields_);
    endIndex_ = kNone;
  }
  return taken;
}

[[gnu::noinline]] std::size_t Record::GoOnWithPendingTag(std::string_view source, bool final,
                                                         std::uint64_t& owed) {
  std::size_t at = 0;
  while (at < source.size() && (IsNameChar(source[at]) || source[at] == ':')) ++at;
  // A byte that no tag goes on over has come (a ">" that may end it is the tag's), or none will.
  const bool told = at < source.size() || final;
  if (at < source.size() && source[at] == '>') ++at;
  text_.append(source.substr(0, at));
  if (told) owed = ListPendingTag();
  return at;
}

std::uint64_t Record::ListPendingTag() {
  const std::size_t lt = pendingTag_;
  pendingTag_ = kNone;
  bool operatorName = false;
  const FieldClass kind = ClassAt(text_, lt, operatorName);
  FieldTag tag;
  if (ParseFieldTag(text_, lt, tag) != TagParse::kTag) {
    // No "<eor>", which is too short to wait in the text: only a stray "<".
    ListStray(lt, kind, operatorName);
    return 0;
  }
  ListTag(lt, lt + tag.length + static_cast<std::size_t>(tag.valueLength), tag.length, kind,
          operatorName);
  return tag.valueLength;
}

void Record::CutBack(std::size_t size) {
  pendingTag_ = kNone;
  text_.resize(size);
  while (!joins_.empty() && joins_.back().at > size) joins_.pop_back();
  Rescan();
}

void Record::Finish() {
  if (listing_ == Listing::kNone) Relist();
}

void Record::Relist() {
  // Counted while the record grew, so that the list takes no more than it needs.
  fields_.reserve(unlisted_);
  listing_ = Listing::kLookups;
  Rescan();
}

void Record::Scan() {
  std::uint64_t owed = 0;
  std::size_t insideLts = 0;
  (void)Read(text_, 0, owed, true, insideLts, [&](std::size_t at, const FieldTag* tag) {
    bool operatorName = false;
    const FieldClass kind = ClassAt(text_, at, operatorName);
    if (tag == nullptr) {
      ListStray(at, kind, operatorName);
    } else {
      ListTag(at, at + tag->length + static_cast<std::size_t>(tag->valueLength), tag->length, kind,
              operatorName);
    }
    return true;
  });
  owed_ = owed;
  insideLts_ = insideLts;
}

void Record::Rescan() {
  fields_.clear();
  unlisted_ = 0;
  classes_ = 0;
  endIndex_ = kNone;
  end_ = kNone;
  Scan();
}

bool Record::Sound() const {
  // After a change (the steps never ask then) the text is read as it now stands.
  if (changed_) return Record(Text()).Sound();
  if (owed_ > 0) return false;  // a value runs past the end of the text
  // When no value holds a "<", none holds a tag or the first "<eor>".
  if (insideLts_ == 0) return true;
  const auto eor = static_cast<std::size_t>(SearchNoCase("<eor>", text_));  // 1-based, 0: none
  bool sound = true;
  std::uint64_t owed = 0;
  std::size_t insideLts = 0;
  (void)Read(text_, 0, owed, true, insideLts, [&](std::size_t at, const FieldTag* tag) {
    if (tag == nullptr) return true;
    const std::size_t start = at + tag->length;
    const std::size_t end = start + static_cast<std::size_t>(std::min<std::uint64_t>(
                                        tag->valueLength, text_.size() - start));
    if (eor != 0 && start < eor - 1 + 5 && eor - 1 < end) sound = false;
    for (std::size_t i = text_.find('<', start); sound && i < end; i = text_.find('<', i + 1)) {
      FieldTag inside;
      if (ParseFieldTag(text_, i, inside) == TagParse::kTag) sound = false;
    }
    return sound;
  });
  return sound;
}

const Field* Record::FindUnlisted(FieldClass kind) const {
  // Read afresh; a record without a list is not changed.
  const Field* found = nullptr;
  std::uint64_t owed = 0;
  std::size_t insideLts = 0;
  (void)Read(text_, 0, owed, true, insideLts, [&](std::size_t at, const FieldTag* tag) {
    bool operatorName = false;
    if (ClassAt(text_, at, operatorName) != kind) return true;
    found_ = Field();
    found_.at = at;
    found_.end = at + 1;
    found_.kind = kind;
    found_.operatorName = operatorName;
    if (tag != nullptr) {
      found_.end = at + tag->length + static_cast<std::size_t>(tag->valueLength);
      found_.tagLength = static_cast<std::uint32_t>(tag->length);
    }
    found = &found_;
    return false;
  });
  return found;
}

bool Record::HasOperatorName() const {
  if (listing_ == Listing::kNone) {
    bool found = false;
    ForEachLt([&](std::size_t at, std::size_t) {
      (void)ClassAt(text_, at, found);
      return !found;
    });
    return found;
  }
  if ((classes_ & OperatorNameBit(true)) == 0) return false;
  return std::any_of(fields_.begin(), fields_.end(),
                     [](const Field& field) { return field.operatorName && !field.removed; });
}

std::string_view Record::ValueOf(FieldClass kind) const {
  const Field* field = Find(kind);
  if (field == nullptr || field->Stray()) return {};
  const std::string_view text = TextOf(*field);
  const std::size_t start = field->at + field->tagLength;
  return text.substr(start, std::min(field->end, text.size()) - start);
}

void Record::Settle() {
  if (!changed_) return;
  // The removed fields' bytes go, what stays moves up: the list's places move with it.
  char* data = text_.data();
  const std::size_t size = text_.size();
  std::size_t read = 0;
  std::size_t write = 0;
  std::size_t kept = 0;
  std::size_t endIndex = kNone;
  std::size_t firstAppended = kNone;  // the appended fields stand together, before "<eor>"
  for (std::size_t i = 0; i < fields_.size(); ++i) {
    Field& field = fields_[i];
    if (i == endIndex_) endIndex = kept;
    if (field.appended) {
      if (firstAppended == kNone) firstAppended = kept;
    } else if (field.removed) {
      std::memmove(data + write, data + read, field.at - read);
      write += field.at - read;
      read = std::min(field.end, size);
      continue;
    } else {
      field.at -= read - write;
      field.end -= read - write;
    }
    if (kept != i) fields_[kept] = field;
    ++kept;
  }
  std::memmove(data + write, data + read, size - read);
  const std::size_t compacted = write + size - read;
  fields_.resize(kept);
  if (endIndex == kNone) endIndex = kept;
  // The appended run goes in front of the first "<eor>", and what follows moves on.
  const std::size_t eorAt = endIndex < kept ? fields_[endIndex].at : compacted;
  const std::size_t added = arena_.Size();
  text_.resize(compacted + added);
  data = text_.data();
  std::memmove(data + eorAt + added, data + eorAt, compacted - eorAt);
  if (added > 0) std::memcpy(data + eorAt, arena_.View().data(), added);
  for (std::size_t i = std::min(firstAppended, endIndex); i < kept; ++i) {
    Field& field = fields_[i];
    const std::size_t shift = field.appended ? eorAt : added;
    field.at += shift;
    field.end += shift;
    field.appended = false;
  }
  endIndex_ = endIndex;
  // The list has closed up: each class's first field is told afresh.
  firstAt_.fill(0);
  for (std::size_t i = kept; i > 0; --i)
    firstAt_[static_cast<std::size_t>(fields_[i - 1].kind)] = i - 1;
  arena_.Clear();
  changed_ = false;
}

Record Record::Settled() const {
  Record settled = *this;
  settled.Settle();
  return settled;
}

std::size_t Record::SettledIndex(std::size_t index) const {
  // Settling drops the removed fields in front of it.
  return index - static_cast<std::size_t>(std::count_if(
                     fields_.begin(), fields_.begin() + static_cast<std::ptrdiff_t>(index),
                     [](const Field& field) { return field.removed; }));
}

std::size_t Record::PositionOf(const Field& field) const {
  if (!changed_) return field.at;
  return Settled().fields_[SettledIndex(static_cast<std::size_t>(&field - fields_.data()))].at;
}

std::string Record::Text() const {
  return changed_ ? Settled().text_ : text_;
}

std::string_view Record::After(const Field& field) const {
  if (!field.Stray() || !changed_) return TextOf(field).substr(field.at);
  const Record settled = Settled();
  scratch_ = settled.text_;
  return std::string_view(scratch_).substr(
      settled.fields_[SettledIndex(static_cast<std::size_t>(&field - fields_.data()))].at);
}

std::optional<FieldLength> ReadFieldLength(std::string_view rest, LengthForm form) {
  const auto accept = [](std::size_t digits, std::optional<std::int32_t> length) {
    if (!length || *length < 0 || digits > std::size_t{INT32_MAX})
      return std::optional<FieldLength>();
    return std::optional<FieldLength>({static_cast<std::int32_t>(digits), *length});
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
    return accept(run, TryConvertNumber(rest.substr(0, run)));
  }
  const std::size_t digits = rest.substr(0, 2).find('>') != std::string_view::npos ? 1 : 2;
  return accept(digits, TryConvertNumber(rest.substr(0, digits)));
}

std::optional<FieldLength> Record::ReadWrittenLength(const Field& field, LengthForm form) const {
  return qsomend::ReadFieldLength(After(field).substr(ClassName(field.kind).size() + 2), form);
}

std::string_view Record::LengthText(const Field& field) const {
  const std::string_view rest = After(field).substr(ClassName(field.kind).size() + 2);
  return rest.substr(0, rest.find('>'));
}

void Record::RemoveField(const Field& field, FieldLength length) {
  const std::size_t count = ClassName(field.kind).size() + 2 +
                            static_cast<std::size_t>(length.digits) + 1 +
                            static_cast<std::size_t>(length.length);
  const auto index = static_cast<std::size_t>(&field - fields_.data());
  const std::string_view text = TextOf(field);
  if (!field.Stray() && count == std::min(field.end, text.size()) - field.at &&
      !CutJoinsTag(index)) {
    if (field.appended) {
      // Whole fields one space apart: the arena reads as before without it.
      arena_.Erase(field.at, count);
      for (std::size_t i = index + 1; i < fields_.size() && fields_[i].appended; ++i) {
        fields_[i].at -= count;
        fields_[i].end -= count;
      }
      fields_.erase(fields_.begin() + static_cast<std::ptrdiff_t>(index));
      for (std::size_t& first : firstAt_) first -= first > index ? 1 : 0;
      --endIndex_;
      return;
    }
    fields_[index].removed = true;
    changed_ = true;
    return;
  }
  // A stray "<" read as a field: the cut may change how the rest reads.
  Record settled = Settled();
  const std::size_t at = settled.fields_[SettledIndex(index)].at;
  const std::size_t cut = std::min(count, settled.text_.size() - at);
  Rewrite(std::move(settled.text_), at, cut, {});
}

bool Record::CutJoinsTag(std::size_t index) const {
  // An appended field leaves its space after it: what stands in front reads on as before.
  if (fields_[index].appended) return false;
  // So does a space in front that no earlier cut took: no tag reads on over it.
  const std::size_t at = fields_[index].at;
  if (at > 0 && text_[at - 1] == ' ' &&
      (index == 0 || !fields_[index - 1].removed || fields_[index - 1].end < at)) {
    return false;
  }
  // A list of the looked-up fields alone does not tell what stands in front: the cut is made
  // on the text, which is then read afresh.
  if (listing_ != Listing::kAll) return true;
  // The text in front of the field back to the last "<" there, through fields cut out before.
  std::string before;
  std::size_t to = fields_[index].at;
  for (std::size_t i = index;;) {
    const Field* previous = i > 0 ? &fields_[i - 1] : nullptr;
    std::size_t from = 0;
    if (previous != nullptr) {
      from = previous->Stray() ? previous->at : std::min(previous->end, text_.size());
    }
    const std::string_view piece = std::string_view(text_).substr(from, to - from);
    if (const std::size_t lt = piece.rfind('<'); lt != std::string_view::npos) {
      before.insert(0, piece.substr(lt));
      break;
    }
    before.insert(0, piece);
    if (previous == nullptr || !previous->removed) return false;
    to = previous->at;
    --i;
  }
  // A "<" whose reading ran up to the field's own "<" reads on into what follows the cut.
  FieldTag tag;
  return ParseFieldTag(before, 0, tag) == TagParse::kIncomplete;
}

std::size_t Record::EndBefore() const {
  // The character in front of the first "<eor>": the appended run's last, or the last of the
  // text in front of it that no removal took.
  const std::size_t endIndex = EndIndex();
  if (!arena_.Empty()) return static_cast<unsigned char>(arena_.Back());
  std::size_t q = fields_[endIndex].at;
  for (std::size_t i = endIndex; i-- > 0;) {
    const Field& field = fields_[i];
    const std::size_t end = std::min(field.end, text_.size());
    if (end < q || !field.removed) break;
    q = field.at;
  }
  return q == 0 ? kNone : static_cast<unsigned char>(text_[q - 1]);
}

void Record::AppendField(FieldClass kind, std::string_view value) {
  const std::string_view name = ClassName(kind);
  if (EndIndex() == fields_.size()) {
    // No "<eor>": the field goes in front of everything, as the text's start takes it.
    Flatten();
    if (text_.empty() || text_[0] != ' ') Rewrite(text_, 0, 0, " ");
    Rewrite(text_, 0, 0, FieldText(name, value));
    return;
  }
  const std::size_t space = EndBefore() != static_cast<unsigned char>(' ') ? 1 : 0;
  // space + "<" + name + ":" + length + ">" + value + " ", written in place.
  const std::size_t size = value.size();
  const std::size_t digits = size < 10 ? 1 : size < 100 ? 2 : std::to_string(size).size();
  const std::size_t tagLength = name.size() + digits + 3;
  const std::size_t at = arena_.Size() + space;
  char* to = arena_.Grow(space + tagLength + size + 1, kTagStart);
  if (space != 0) *to++ = ' ';
  // The tag's start by one copy of a fixed size: what it writes past it is written over next.
  std::memcpy(to, kTagStarts[static_cast<std::size_t>(kind)].data(), kTagStart);
  to += name.size() + 2;
  if (digits <= 2) {
    if (digits == 2) *to++ = static_cast<char>('0' + size / 10);
    *to++ = static_cast<char>('0' + size % 10);
  } else {
    to = std::to_chars(to, to + digits, size).ptr;
  }
  *to++ = '>';
  if (size != 0) std::memcpy(to, value.data(), size);
  to[size] = ' ';
  // Made where it stays, in front of "<eor>": a field built aside and copied in would be read
  // back before its bytes were all written.
  // What stands from "<eor>" on (most often "<eor>" alone) moves up a place.
  fields_.push_back(fields_.back());
  for (std::size_t i = fields_.size() - 2; i > endIndex_; --i) fields_[i] = fields_[i - 1];
  Field& field = fields_[endIndex_];
  field = Field();
  field.at = at;
  field.tagLength = static_cast<std::uint32_t>(tagLength);
  field.end = at + tagLength + value.size();
  field.appended = true;
  field.kind = kind;
  field.operatorName = kind == FieldClass::kOperator;
  Classify(endIndex_, kind, field.operatorName);
  ++endIndex_;
  changed_ = true;
}

void Record::AppendFields(std::string_view text) {
  if (EndIndex() == fields_.size()) {
    Flatten();
    Rewrite(text_, 0, 0, text);
    return;
  }
  const std::size_t base = arena_.Size();
  arena_.Append(text);
  std::uint64_t owed = 0;
  std::size_t insideLts = 0;
  (void)Read(arena_.View(), base, owed, true, insideLts, [&](std::size_t at, const FieldTag* tag) {
    Field field;
    field.at = at;
    field.end = at + 1;
    if (tag != nullptr) {
      field.end = at + tag->length + static_cast<std::size_t>(tag->valueLength);
      field.tagLength = static_cast<std::uint32_t>(tag->length);
    }
    field.kind = ClassAt(arena_.View(), at, field.operatorName);
    field.appended = true;
    Classify(endIndex_, field.kind, field.operatorName);
    fields_.insert(fields_.begin() + static_cast<std::ptrdiff_t>(endIndex_), field);
    ++endIndex_;
    return true;
  });
  changed_ = true;
}

void Record::Flatten() {
  if (changed_) Rewrite(Settled().text_, 0, 0, {});
}

void Record::Rewrite(std::string text, std::size_t at, std::size_t cut, std::string_view insert) {
  // Where the runs of the text stood in the record as it came: from text_ and the arena.
  std::vector<Origin> runs;
  {
    const std::size_t endIndex = EndIndex();
    const std::size_t eorAt = endIndex < fields_.size() ? fields_[endIndex].at : text_.size();
    std::size_t edited = 0;
    const auto fromText = [&](std::size_t from, std::size_t to) {
      for (std::size_t i = from; i < to;) {
        runs.push_back({edited, PlaceOf(i)});
        auto next = std::upper_bound(origins_.begin(), origins_.end(), i,
                                     [](std::size_t x, const Origin& o) { return x < o.at; });
        const std::size_t stop = next == origins_.end() ? to : std::min(to, next->at);
        edited += stop - i;
        i = stop;
      }
    };
    std::size_t from = 0;
    bool arenaIn = !changed_;
    for (std::size_t i = 0; i < fields_.size() && changed_; ++i) {
      const Field& field = fields_[i];
      if (!arenaIn && (field.appended || i == endIndex)) {
        fromText(from, eorAt);
        from = eorAt;
        if (!arena_.Empty()) runs.push_back({edited, PlaceOf(eorAt)});
        edited += arena_.Size();
        arenaIn = true;
      }
      if (field.appended || !field.removed) continue;
      fromText(from, field.at);
      from = std::min(field.end, text_.size());
    }
    fromText(from, text_.size());
  }
  // What follows the cut starts a run of its own: it moves.
  if (at + cut < text.size()) {
    auto run = std::upper_bound(runs.begin(), runs.end(), at + cut,
                                [](std::size_t x, const Origin& o) { return x < o.at; });
    if (run != runs.begin() && std::prev(run)->at != at + cut) {
      const Origin split{at + cut, std::prev(run)->place + (at + cut - std::prev(run)->at)};
      runs.insert(run, split);
    }
  }
  // The cut and the insertion move what follows.
  std::vector<Origin> moved;
  for (const Origin& run : runs) {
    Origin o = run;
    if (o.at >= at + cut) {
      o.at = o.at - cut + insert.size();
    } else if (o.at >= at) {
      o.place += at + cut - o.at;
      o.at = at + insert.size();
    }
    while (!moved.empty() && moved.back().at >= o.at) moved.pop_back();
    moved.push_back(o);
  }
  text.replace(at, cut, insert);
  text_ = std::move(text);
  origins_ = std::move(moved);
  arena_.Clear();
  changed_ = false;
  Rescan();
}

std::int64_t Record::LineAt(std::size_t place) const {
  std::int64_t line = firstLine_;
  for (const Joins& join : joins_) {
    if (join.at > place) break;
    line += static_cast<std::int64_t>(std::min(join.count, place - join.at + 1));
  }
  return line;
}

std::size_t Record::PlaceOf(const Field& field) const {
  // An appended field stands where the first "<eor>" stood.
  if (field.appended) {
    const std::size_t endIndex = EndIndex();
    return PlaceOf(endIndex < fields_.size() ? fields_[endIndex].at : text_.size());
  }
  return PlaceOf(field.at);
}

std::int64_t Record::LineOf(const Field& field) const {
  return LineAt(PlaceOf(field));
}

std::size_t Record::PlaceOf(std::size_t at) const {
  if (origins_.empty()) return at;
  auto run = std::upper_bound(origins_.begin(), origins_.end(), at,
                              [](std::size_t x, const Origin& o) { return x < o.at; });
  if (run == origins_.begin()) return at;
  --run;
  return run->place + (at - run->at);
}

}  // namespace qsomend
