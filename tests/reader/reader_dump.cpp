// SPDX-License-Identifier: GPL-3.0-or-later
// What our side says a converted file holds, as JSON for check.js to hold against an ADIF
// parser written outside this project:
//   reader_dump scan FILE            the engine's own tag scan of FILE
//   reader_dump generate SEED DIR    writes DIR/gen-SEED.adi, converts it to DIR/gen-SEED_new.adi
//                                    and prints what the generator says the output must hold
// Every byte of a text goes out as one JSON character (\u00XX above 127), so a reader that
// decodes the file as latin1 sees the same characters.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/error.h"
#include "engine/record.h"
#include "engine/run.h"
#include "engine/text.h"
#include "tests/support/log_generator.h"

namespace {

using Fields = std::vector<std::pair<std::string, std::string>>;

std::string Json(std::string_view bytes) {
  std::string out = "\"";
  for (const char c : bytes) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (u < 32 || u > 126) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", u);
      out += escape;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

std::string Json(const Fields& fields) {
  std::string out = "[";
  for (std::size_t i = 0; i < fields.size(); ++i) {
    out += (i ? "," : "") + std::string("[") + Json(fields[i].first) + "," +
           Json(fields[i].second) + "]";
  }
  return out + "]";
}

void Print(std::string_view headerText, const Fields& headerFields,
           const std::vector<Fields>& records) {
  std::string out = "{\"headerText\":" + Json(headerText) +
                    ",\"headerFields\":" + Json(headerFields) + ",\"records\":[";
  for (std::size_t i = 0; i < records.size(); ++i) out += (i ? "," : "") + Json(records[i]);
  std::cout << out << "]}\n";
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The fields of text by the engine's tag grammar, each value skipped whole, up to the first
// "<eoh>" or "<eor>" outside values.
struct Scan {
  Fields fields;
  std::size_t end = std::string::npos;  // just after the closing tag; npos when none
};

Scan ScanFields(std::string_view text, std::string_view closing) {
  Scan scan;
  for (std::size_t at = text.find('<'); at != std::string_view::npos; at = text.find('<', at)) {
    qsomend::FieldTag tag;
    if (qsomend::ParseFieldTag(text, at, tag) != qsomend::TagParse::kTag) {
      if (qsomend::StartsWithNoCase(text, at, closing)) {
        scan.end = at + closing.size();
        break;
      }
      ++at;
      continue;
    }
    const std::string_view inner = text.substr(at + 1, tag.length - 2);
    std::string name(inner.substr(0, inner.find(':')));
    const std::size_t start = at + tag.length;
    const std::size_t take =
        static_cast<std::size_t>(std::min<std::uint64_t>(tag.valueLength, text.size() - start));
    scan.fields.emplace_back(qsomend::LowerCase(name), std::string(text.substr(start, take)));
    at = start + take;
  }
  return scan;
}

int ScanCommand(const std::string& path) {
  const std::string text = ReadFile(path);
  const Scan header = ScanFields(text, "<eoh>");
  if (header.end == std::string::npos) {
    std::cerr << "reader_dump: no <eoh> in " << path << "\n";
    return 1;
  }
  const std::string_view headerBytes = std::string_view(text).substr(0, header.end - 5);
  std::vector<Fields> records;
  std::string_view rest = std::string_view(text).substr(header.end);
  for (;;) {
    const Scan record = ScanFields(rest, "<eor>");
    if (!record.fields.empty()) records.push_back(record.fields);
    if (record.end == std::string::npos) break;
    rest = rest.substr(record.end);
  }
  Print(headerBytes.substr(0, headerBytes.find('<')), header.fields, records);
  return 0;
}

int GenerateCommand(std::uint64_t seed, const std::string& dir) {
  qsomend::testing::GeneratorOptions options;
  options.strayLessThan = false;  // stray "<" is no tag to any reader that splits at "<"
  const auto log = qsomend::testing::GenerateLog(seed, options);
  const std::string source = dir + "/gen-" + std::to_string(seed) + ".adi";
  std::ofstream(source, std::ios::binary) << log.bytes;
  qsomend::Conversion conversion;
  qsomend::NoProgress progress;
  try {
    const auto result = qsomend::RunConversion(conversion, {source, ""}, log.settings, progress);
    if (!result.refusal.empty()) throw qsomend::Error(result.refusal);
  } catch (const qsomend::Error& error) {
    std::cerr << "reader_dump: " << source << ": " << error.what() << "\n";
    return 1;
  }
  const Scan header = ScanFields(log.expectedHeader + "<eoh>", "<eoh>");
  std::vector<Fields> records;
  for (const auto& record : log.records) {
    Fields fields;
    for (const auto& field : record.expected) {
      fields.emplace_back(qsomend::LowerCase(field.name), field.value);
    }
    records.push_back(fields);
  }
  const std::string_view headerBytes = log.expectedHeader;
  Print(headerBytes.substr(0, headerBytes.find('<')), header.fields, records);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 2 && args[0] == "scan") return ScanCommand(args[1]);
  if (args.size() == 3 && args[0] == "generate") {
    return GenerateCommand(std::strtoull(args[1].c_str(), nullptr, 10), args[2]);
  }
  std::cerr << "usage: reader_dump scan FILE | reader_dump generate SEED DIR\n";
  return 2;
}
