// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/adif_reader.h"

#include <cstdio>

namespace qsomend::testing {
namespace {

// Splits a log into header, records and leftover bytes in one forward pass, and holds helpers that
// write a field or make bytes readable. At each "<" ReadAdif tries ParseTag first and jumps over
// the value by its stated length, so an "<eor>" inside a value ends nothing. The end marks have no
// colon, so ParseTag turns them down and EqualsNoCase decides.
bool IsNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

bool IsLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// lower must already be in lower case, and at must not pass the end of text, or the subtraction
// wraps around.
bool EqualsNoCase(std::string_view text, std::size_t at, std::string_view lower) {
  if (text.size() - at < lower.size()) return false;
  for (std::size_t i = 0; i < lower.size(); ++i) {
    char c = text[at + i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != lower[i]) return false;
  }
  return true;
}

// Parses "<NAME:DIGITS[:T]>" at text[at]; returns the tag's length, 0 when none.
std::size_t ParseTag(std::string_view text, std::size_t at, std::string& name,
                     std::size_t& valueLength) {
  std::size_t i = at + 1;
  while (i < text.size() && IsNameChar(text[i])) ++i;
  if (i == at + 1 || i >= text.size() || text[i] != ':') return 0;
  name.assign(text.substr(at + 1, i - at - 1));
  ++i;
  const std::size_t digits = i;
  valueLength = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
    // Once the length reaches 2^40 further digits are skipped but still read, so a long run of
    // them cannot overflow.
    if (valueLength < (std::size_t{1} << 40)) {
      valueLength = valueLength * 10 + static_cast<std::size_t>(text[i] - '0');
    }
    ++i;
  }
  if (i == digits || i >= text.size()) return 0;
  if (text[i] == ':') {
    if (i + 2 >= text.size() || !IsLetter(text[i + 1]) || text[i + 2] != '>') return 0;
    // Leaves i on the ">", so the length counts the whole tag: 7 for "<a:3:S>".
    i += 2;
  } else if (text[i] != '>') {
    return 0;
  }
  return i + 1 - at;
}

}  // namespace

AdifLog ReadAdif(std::string_view bytes) {
  AdifLog log;
  std::size_t at = 0;
  // Without an "<eoh>" this stays true, and the log comes back with no records and no outside
  // text.
  bool inHeader = true;
  AdifRecord record;
  auto keepOutside = [&](char c) {
    if (!inHeader && c != ' ' && c != '\r' && c != '\n') log.outsideText += c;
  };
  while (at < bytes.size()) {
    const char c = bytes[at];
    if (c != '<') {
      keepOutside(c);
      ++at;
      continue;
    }
    std::string name;
    std::size_t valueLength = 0;
    if (const std::size_t tagLength = ParseTag(bytes, at, name, valueLength); tagLength > 0) {
      const std::size_t start = at + tagLength;
      // A length beyond the end takes what is left: "<call:9>QX1" gives "QX1".
      const std::size_t take = std::min(valueLength, bytes.size() - start);
      if (!inHeader) record.fields.push_back({name, std::string(bytes.substr(start, take))});
      at = start + take;
    } else if (inHeader && EqualsNoCase(bytes, at, "<eoh>")) {
      log.header.assign(bytes.substr(0, at));
      log.hasHeaderEnd = true;
      inHeader = false;
      at += 5;
    } else if (!inHeader && EqualsNoCase(bytes, at, "<eor>")) {
      record.terminated = true;
      log.records.push_back(std::move(record));
      record = {};
      at += 5;
    } else {
      keepOutside(c);
      ++at;
    }
  }
  // Fields after the last "<eor>" form a record whose terminated stays false.
  if (!record.fields.empty()) log.records.push_back(std::move(record));
  return log;
}

std::string Field(std::string_view name, std::string_view value) {
  return "<" + std::string(name) + ":" + std::to_string(value.size()) + ">" + std::string(value) +
         " ";
}

std::string Printable(std::string_view bytes) {
  std::string out;
  for (const char c : bytes) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 32 || u > 126) {
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02x", u);
      out += hex;
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace qsomend::testing
