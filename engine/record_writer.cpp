#include "engine/record_writer.h"

#include <array>
#include <cassert>
#include <cstring>
#include <cstddef>
#include <vector>

#include "engine/tag_scan.h"

namespace qsomend {
namespace {

constexpr std::array<char, 3> kIndent = {' ', ' ', ' '};
constexpr std::array<char, 2> kLineEnd = {'\r', '\n'};

}  // namespace

void WriteRecord(std::string& recordText, std::string& out) {
  TagIndex index;
  index.Build(recordText);
  WriteRecord(recordText, index, out);
  recordText.clear();
}

namespace {

// Walks the "<" outside values in order and tells, for each, how many spaces in front of it
// the collapse drops: a run of two or more spaces outside values keeps its last one. Spaces
// that end a value are the value's.
class Collapse {
 public:
  Collapse(std::string_view source, const std::vector<TagIndex::Entry>& entries)
      : source_(source), entries_(entries) {}

  [[nodiscard]] bool Done() const { return next_ >= entries_.size(); }
  // Moves to the next "<"; its place, where its drop starts and how long it is.
  void Step() {
    const TagIndex::Entry& entry = entries_[next_++];
    at_ = entry.at;
    const std::size_t floor = valueEnd_ > previous_ ? valueEnd_ : previous_;
    std::size_t spaces = at_;
    while (spaces > floor && source_[spaces - 1] == ' ') --spaces;
    dropFrom_ = spaces;
    drop_ = at_ - spaces >= 2 ? at_ - spaces - 1 : 0;
    dropped_ += drop_;
    previous_ = at_ + 1;
    if (entry.tagLength > 0) {
      const std::size_t start = at_ + entry.tagLength;
      const std::size_t rest = source_.size() - start;
      valueEnd_ = start + static_cast<std::size_t>(entry.valueLength < rest ? entry.valueLength : rest);
    }
  }
  [[nodiscard]] std::size_t At() const { return at_; }
  [[nodiscard]] std::size_t DropFrom() const { return dropFrom_; }
  [[nodiscard]] std::size_t Drop() const { return drop_; }
  [[nodiscard]] std::size_t Dropped() const { return dropped_; }

 private:
  std::string_view source_;
  const std::vector<TagIndex::Entry>& entries_;
  std::size_t next_ = 0;
  std::size_t at_ = 0;
  std::size_t dropFrom_ = 0;
  std::size_t drop_ = 0;
  std::size_t dropped_ = 0;
  std::size_t valueEnd_ = 0;
  std::size_t previous_ = 0;
};

}  // namespace

void WriteRecord(std::string_view source, const TagIndex& index, std::string& out) {
  const auto& entries = index.Entries();
  // The drops, in order: few in a record, where the conversion cut fields out.
  struct Dropped {
    std::size_t at;  // of the "<" they stand in front of
    std::size_t from;
    std::size_t count;
  };
  thread_local std::vector<Dropped> drops;
  // Where each "<" stands in the collapsed text.
  thread_local std::vector<std::size_t> collapsedAt;
  drops.clear();
  collapsedAt.resize(entries.size());
  std::size_t length = source.size();
  std::size_t entry = 0;
  for (Collapse walk(source, entries); !walk.Done(); ++entry) {
    walk.Step();
    if (walk.Drop() > 0) drops.push_back({walk.At(), walk.DropFrom(), walk.Drop()});
    collapsedAt[entry] = walk.At() - walk.Dropped();
    if (walk.Done()) length -= walk.Dropped();
  }

  // Cut: the first n + 1 characters, then on to the next "<" outside values. Each line ends
  // in front of a "<" (by its place in the record text), or at the end.
  std::size_t ends[3];
  {
    std::size_t next = 0;     // entry
    std::size_t start = 0;    // in the collapsed text
    std::size_t k = 4;
    for (std::size_t& end : ends) {
      end = source.size();
      const std::size_t n = (length - start) / k--;
      for (; next < entries.size(); ++next) {
        if (collapsedAt[next] >= start + n + 1) {
          end = entries[next].at;
          start = collapsedAt[next];
          ++next;
          break;
        }
      }
      if (end == source.size()) start = length;
    }
  }

  // Copy out, leaving out the drops in front of each "<" up to the line's end. Line 1 starts
  // at the record's first field, without the space in front of it: the collapsed text starts
  // with a space exactly when the record text does.
  std::size_t skip = !source.empty() && source[0] == ' ' ? 1 : 0;
  const std::size_t base = out.size();
  out.resize(base + length - skip + 3 * kIndent.size() + 4 * kLineEnd.size());
  char* to = out.data() + base;
  const auto put = [&](std::string_view piece) {
    if (skip > 0 && !piece.empty()) {
      piece.remove_prefix(1);
      skip = 0;
    }
    std::char_traits<char>::copy(to, piece.data(), piece.size());
    to += piece.size();
  };
  // Indents and line ends have fixed sizes: copied without a call.
  const auto putFixed = [&](const auto& piece) {
    std::memcpy(to, piece.data(), piece.size());
    to += piece.size();
  };
  std::size_t drop = 0;
  std::size_t from = 0;
  for (int line = 0; line < 4; ++line) {
    const std::size_t end = line < 3 ? ends[line] : source.size();
    if (line > 0) putFixed(kIndent);
    std::size_t at = from;
    for (; drop < drops.size() && drops[drop].at <= end; ++drop) {
      put(source.substr(at, drops[drop].from - at));
      at = drops[drop].from + drops[drop].count;
    }
    if (at < end) put(source.substr(at, end - at));
    skip = 0;
    putFixed(kLineEnd);
    from = end;
  }
  assert(to == out.data() + out.size());
}

}  // namespace qsomend
