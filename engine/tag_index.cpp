#include "engine/tag_index.h"

#include <algorithm>
#include <cstring>

#include "engine/text.h"

namespace qsomend {

TagIndex::Entry TagIndex::MakeEntry(std::string_view text, std::size_t at, TagParse parse,
                                    const FieldTag& tag) {
  Entry entry;
  entry.at = at;
  entry.second = at + 1 < text.size() ? LowerChar(text[at + 1]) : '\0';
  if (parse == TagParse::kTag) {
    entry.tagLength = static_cast<std::uint32_t>(tag.length);
    entry.valueLength = tag.valueLength;
  }
  return entry;
}

void TagIndex::Build(std::string_view text) {
  Reset();
  Finish(text);
}

void TagIndex::Reset() {
  entries_.clear();
  position_ = 0;
  owed_ = 0;
}

void TagIndex::Resume(const Entry* first, const Entry* last, Progress scanned) {
  entries_.assign(first, last);
  position_ = scanned.position;
  owed_ = scanned.owed;
}

void TagIndex::Extend(std::string_view text) {
  tail_.clear();
  Scan(text, false, tail_, 0);
}

void TagIndex::Finish(std::string_view text) {
  tail_.clear();
  Scan(text, true, tail_, 0);
}

void TagIndex::Scan(std::string_view text, bool final, const std::vector<Entry>& tail,
                    std::ptrdiff_t shift) {
  // Locals, not the members: stores into entries_ would make the compiler reload them.
  std::size_t at = position_;
  std::uint64_t owed = owed_;
  std::size_t next = 0;  // first tail entry not yet passed
  const std::size_t size = text.size();
  while (at < size) {
    if (owed > 0) {
      const std::uint64_t available = size - at;
      const std::uint64_t skip = owed < available ? owed : available;
      at += static_cast<std::size_t>(skip);
      owed -= skip;
      continue;
    }
    at = FindLt(text, at);
    if (at == std::string_view::npos) {
      at = size;
      break;
    }
    if (!tail.empty()) {
      while (next < tail.size() &&
             static_cast<std::ptrdiff_t>(tail[next].at) + shift < static_cast<std::ptrdiff_t>(at)) {
        ++next;
      }
      if (next < tail.size() &&
          static_cast<std::ptrdiff_t>(tail[next].at) + shift == static_cast<std::ptrdiff_t>(at)) {
        // From here on the scan is the one made before the edit.
        for (; next < tail.size(); ++next) {
          Entry entry = tail[next];
          entry.at = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(entry.at) + shift);
          entries_.push_back(entry);
        }
        position_ = size;
        owed_ = 0;
        return;
      }
    }
    FieldTag tag;
    const TagParse parse = ParseFieldTag(text, at, tag);
    if (parse == TagParse::kIncomplete && !final) break;
    entries_.push_back(MakeEntry(text, at, parse, tag));
    if (parse == TagParse::kTag) {
      at += tag.length;
      owed = tag.valueLength;
    } else {
      ++at;
    }
  }
  position_ = at;
  owed_ = owed;
}

void TagIndex::Edited(std::string_view text, std::size_t at, std::size_t removed,
                      std::size_t inserted) {
  // Entries in front of the edit stay; the edit must not fall inside one of their values.
  const auto before = std::lower_bound(entries_.begin(), entries_.end(), at,
                                       [](const Entry& e, std::size_t x) { return e.at < x; });
  auto keep = static_cast<std::size_t>(before - entries_.begin());
  std::size_t from = at;
  if (keep > 0) {
    const Entry& last = entries_[keep - 1];
    if (last.tagLength > 0 && at < last.at + last.tagLength + last.valueLength) {
      Build(text);
      return;
    }
    // A "<" that started no tag was judged by the bytes up to the next "<", which the edit
    // may have changed: judge it again.
    if (last.tagLength == 0) {
      from = last.at;
      --keep;
    }
  }
  std::size_t first = keep;
  while (first < entries_.size() && entries_[first].at < at + removed) ++first;
  tail_.assign(entries_.begin() + static_cast<std::ptrdiff_t>(first), entries_.end());
  entries_.resize(keep);
  position_ = from;
  owed_ = 0;
  Scan(text, true, tail_,
       static_cast<std::ptrdiff_t>(inserted) - static_cast<std::ptrdiff_t>(removed));
}

namespace {

// Index of the entry standing at at, if the one before it (if any) is a field tag: only then
// are the bytes in front of at sure to read the same after an edit there.
std::size_t EntryAfterTag(const std::vector<TagIndex::Entry>& entries, std::size_t at) {
  const auto found =
      std::lower_bound(entries.begin(), entries.end(), at,
                       [](const TagIndex::Entry& e, std::size_t x) { return e.at < x; });
  if (found == entries.end() || found->at != at) return entries.size();
  if (found != entries.begin() && std::prev(found)->tagLength == 0) return entries.size();
  return static_cast<std::size_t>(found - entries.begin());
}

}  // namespace

bool TagIndex::RemovedField(std::size_t at, std::size_t length) {
  const std::size_t k = EntryAfterTag(entries_, at);
  if (k == entries_.size()) return false;
  const Entry& entry = entries_[k];
  if (entry.tagLength == 0 || entry.tagLength + entry.valueLength != length) return false;
  entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(k));
  for (std::size_t i = k; i < entries_.size(); ++i) entries_[i].at -= length;
  return true;
}

bool TagIndex::InsertedBefore(std::string_view text, std::size_t at, std::size_t length,
                              std::size_t& firstNew, std::size_t& newCount) {
  const std::size_t k = EntryAfterTag(entries_, at);
  if (k == entries_.size()) return false;
  // Read the inserted bytes alone; they must end outside any value and any tag.
  const std::string_view piece = text.substr(at, length);
  Entry found[8];
  std::size_t count = 0;
  for (std::size_t i = 0; i < piece.size();) {
    i = FindLt(piece, i);
    if (i == std::string_view::npos) break;
    if (count == 8) return false;
    FieldTag tag;
    const TagParse parse = ParseFieldTag(piece, i, tag);
    if (parse == TagParse::kIncomplete) return false;
    if (parse == TagParse::kTag && tag.valueLength > piece.size() - i - tag.length) return false;
    found[count] = MakeEntry(piece, i, parse, tag);
    found[count++].at += at;
    i += parse == TagParse::kTag ? tag.length + static_cast<std::size_t>(tag.valueLength) : 1;
  }
  for (std::size_t i = k; i < entries_.size(); ++i) entries_[i].at += length;
  entries_.insert(entries_.begin() + static_cast<std::ptrdiff_t>(k), found, found + count);
  firstNew = k;
  newCount = count;
  return true;
}

bool TagIndex::InsertedEntries(std::size_t at, std::size_t length,
                               const std::vector<Entry>& inserted, std::size_t& firstNew) {
  const std::size_t k = EntryAfterTag(entries_, at);
  if (k == entries_.size()) return false;
  for (std::size_t i = k; i < entries_.size(); ++i) entries_[i].at += length;
  entries_.insert(entries_.begin() + static_cast<std::ptrdiff_t>(k), inserted.begin(),
                  inserted.end());
  for (std::size_t i = k; i < k + inserted.size(); ++i) entries_[i].at += at;
  firstNew = k;
  return true;
}

std::size_t TagIndex::Find(std::string_view text, std::string_view lowerTag) const {
  // Every entry starts with "<"; the next character tells most of them apart.
  if (lowerTag.size() < 2) {
    return entries_.empty() || lowerTag.empty() ? std::string_view::npos : entries_.front().at;
  }
  const char second = lowerTag[1];
  for (const Entry& entry : entries_) {
    if (entry.second == second && StartsWithNoCase(text, entry.at, lowerTag)) return entry.at;
  }
  return std::string_view::npos;
}

bool ValuesAreSound(std::string_view text, const TagIndex& index) {
  return ValuesAreSound(text, index, FindEndOfRecord(text));
}

bool ValuesAreSound(std::string_view text, const TagIndex& index, std::size_t eor) {
  // When every "<" is an entry, no value holds one, and only the lengths need a look.
  const bool ltInValues = CountLt(text) != index.Entries().size();
  for (const TagIndex::Entry& entry : index.Entries()) {
    if (entry.tagLength == 0) continue;
    const std::size_t start = entry.at + entry.tagLength;
    if (entry.valueLength > text.size() - start) return false;
    const std::size_t end = start + static_cast<std::size_t>(entry.valueLength);
    if (eor != std::string_view::npos && start < eor + 5 && eor < end) return false;
    for (std::size_t i = start; ltInValues && i < end; ++i) {
      i = FindLt(text.substr(0, end), i);
      if (i == std::string_view::npos) break;
      if (StartsFieldTag(text, i)) return false;
    }
  }
  return true;
}

bool ValuesAreSound(std::string_view text) {
  TagIndex index;
  index.Build(text);
  return ValuesAreSound(text, index);
}

}  // namespace qsomend
