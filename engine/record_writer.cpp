#include "engine/record_writer.h"

#include <array>
#include <cassert>
#include <cstddef>
#include <cstring>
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

void WriteRecord(std::string_view source, const TagIndex& index, std::string& out) {
  const auto& entries = index.Entries();
  // The drops, in order: few in a record, where the conversion cut fields out.
  struct Dropped {
    std::size_t at;  // of the "<" they stand in front of
    std::size_t from;
    std::size_t count;
  };
  thread_local std::vector<Dropped> drops;
  drops.clear();

  // The collapse: a run of two or more spaces outside values, in front of a "<", keeps its
  // last one. Spaces that end a value are the value's. Locals, not members: the stores into
  // the drops would make the compiler reload them.
  const std::size_t count = entries.size();
  const TagIndex::Entry* entry = entries.data();
  const char* text = source.data();
  std::size_t dropped = 0;
  std::size_t valueEnd = 0;
  std::size_t previous = 0;  // just after the "<" before
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t at = entry[i].at;
    const std::size_t floor = valueEnd > previous ? valueEnd : previous;
    std::size_t spaces = at;
    while (spaces > floor && text[spaces - 1] == ' ') --spaces;
    if (at - spaces >= 2) {
      drops.push_back({at, spaces, at - spaces - 1});
      dropped += at - spaces - 1;
    }
    previous = at + 1;
    if (entry[i].tagLength > 0) {
      const std::size_t start = at + entry[i].tagLength;
      const std::size_t rest = source.size() - start;
      valueEnd = start + static_cast<std::size_t>(entry[i].valueLength < rest ? entry[i].valueLength
                                                                              : rest);
    }
  }
  const std::size_t length = source.size() - dropped;

  // Cut: the first n + 1 characters, then on to the next "<" outside values. Each line ends
  // in front of a "<" (by its place in the record text), or at the end.
  std::size_t ends[3];
  {
    // Places in the collapsed text are worked out on the way rather than kept for every tag:
    // a record of millions of tags needs no more memory for them.
    const Dropped* drop = drops.data();
    const Dropped* const lastDrop = drop + drops.size();
    std::size_t passed = 0;  // bytes dropped in front of the "<" looked at
    std::size_t next = 0;    // entry
    std::size_t start = 0;   // in the collapsed text
    std::size_t k = 4;
    for (std::size_t& end : ends) {
      end = source.size();
      const std::size_t n = (length - start) / k--;
      for (; next < count; ++next) {
        const std::size_t at = entry[next].at;
        for (; drop != lastDrop && drop->at <= at; ++drop) passed += drop->count;
        if (at - passed >= start + n + 1) {
          end = at;
          start = at - passed;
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
