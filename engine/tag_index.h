// Where the "<" outside declared values stand in a record text, kept up to date through the
// edits the transformations make, so that a record is scanned once rather than at every
// lookup. After an edit only the edited stretch is scanned again, up to the first "<" at
// which the new scan meets the old one: from there on both are the same.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/tag_scan.h"

namespace qsomend {

class TagIndex {
 public:
  struct Entry {
    std::size_t at = 0;             // 0-based position of the "<"
    std::uint64_t valueLength = 0;  // declared, at most kHugeLength
    std::uint32_t tagLength = 0;    // 0: this "<" starts no field tag
    char second = '\0';             // the character after the "<", A-Z folded
  };
  // The entry for a "<" at text[at], as a parse of it found it.
  [[nodiscard]] static Entry MakeEntry(std::string_view text, std::size_t at, TagParse parse,
                                       const FieldTag& tag);

  void Build(std::string_view text);

  // For a text that grows, as a record is gathered line by line: Extend scans what was
  // appended, a tag cut short by the end waiting for more; Finish treats the text as complete.
  // Reset + Extend + Finish gives what Build gives.
  void Reset();
  // How far a growing text has been scanned, to go on elsewhere with Resume.
  struct Progress {
    std::size_t position = 0;
    std::uint64_t owed = 0;
  };
  [[nodiscard]] Progress Scanned() const { return {position_, owed_}; }
  void Resume(const Entry* first, const Entry* last, Progress scanned);
  void Extend(std::string_view text);
  void Finish(std::string_view text);
  // The text so far ends inside a declared value that is owed more bytes.
  [[nodiscard]] bool InsideValue() const { return owed_ > 0; }

  // text is the edited text: removed bytes at at were replaced by inserted ones.
  void Edited(std::string_view text, std::size_t at, std::size_t removed, std::size_t inserted);
  // The cheap cases of Edited, which the transformations almost always meet; each returns
  // false, changing nothing, when its case does not apply.
  // A whole field (tag and value) of length bytes was cut out at at.
  [[nodiscard]] bool RemovedField(std::size_t at, std::size_t length);
  // length bytes were put in front of the "<" at at, and read alone they end outside any
  // value (a space, or whole field texts). Their entries are then firstNew and on.
  [[nodiscard]] bool InsertedBefore(std::string_view text, std::size_t at, std::size_t length,
                                    std::size_t& firstNew, std::size_t& newCount);
  // The same, where the inserted bytes were already read into entries (at relative to them).
  [[nodiscard]] bool InsertedEntries(std::size_t at, std::size_t length,
                                     const std::vector<Entry>& inserted, std::size_t& firstNew);
  // First "<" outside values where lowerTag stands, any case; npos when none.
  [[nodiscard]] std::size_t Find(std::string_view text, std::string_view lowerTag) const;
  [[nodiscard]] const std::vector<Entry>& Entries() const { return entries_; }

 private:
  // Scans text from position_ and appends entries. With final, a tag cut short by the end is
  // no tag. Stops early where it meets an entry of tail (old positions, shifted by shift) and
  // appends the rest of tail instead.
  void Scan(std::string_view text, bool final, const std::vector<Entry>& tail,
            std::ptrdiff_t shift);

  std::vector<Entry> entries_;
  std::size_t position_ = 0;  // next byte to scan
  std::uint64_t owed_ = 0;    // value bytes still to skip there
  std::vector<Entry> tail_;   // scratch
};

// True when the conversion may edit the record text: no declared value runs past the end of
// the text, into its first "<eor>", or over a "<" that starts a field tag. A record that fails
// is written as it stands; any edit could only spread the damage.
[[nodiscard]] bool ValuesAreSound(std::string_view text, const TagIndex& index);
// The same, with the text's first "<eor>" already known (npos: none).
[[nodiscard]] bool ValuesAreSound(std::string_view text, const TagIndex& index, std::size_t eor);
[[nodiscard]] bool ValuesAreSound(std::string_view text);

}  // namespace qsomend
