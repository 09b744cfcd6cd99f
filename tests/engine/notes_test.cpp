// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "engine/transforms.h"

namespace qsomend {
namespace {

// A comma wins over "|", and either wins over a space: "Tom|Lake, Riverton" gives the name
// "Tom|Lake", while "Tom Riverton Lake" is cut at its first space. One space on each side of a
// comma or "|" goes with it; other spaces stay and count in the length, as in " Tom" with length
// 4.
TEST(Notes, SplitIntoNameAndQth) {
  struct Row {
    const char* value;
    // An empty half writes no field, so " Tom" yields a qth alone.
    const char* fields;
  } rows[] = {
      {"Tom, Riverton", "<name:3>Tom <qth:8>Riverton "},
      {"Tom | Riverton", "<name:3>Tom <qth:8>Riverton "},
      {"Tom Smith, Riverton", "<name:9>Tom Smith <qth:8>Riverton "},
      {"Tom Riverton Lake", "<name:3>Tom <qth:13>Riverton Lake "},
      {"Tom|Lake, Riverton", "<name:8>Tom|Lake <qth:8>Riverton "},
      {"Tom , Riverton  ", "<name:3>Tom <qth:10>Riverton   "},
      {"Tom  Riverton", "<name:3>Tom <qth:9> Riverton "},
      {" Tom", "<qth:3>Tom "},
      {"Tom", "<name:3>Tom "},
      {"Tom,", "<name:3>Tom "},
      {",Riverton", "<qth:8>Riverton "},
      {"", ""},
      {" Tom , Riverton", "<name:4> Tom <qth:8>Riverton "},
      {"Tom, a, b", "<name:3>Tom <qth:4>a, b "},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.value);
    Conversion conversion;
    conversion.RecordText = Record(" <call:5>QX2AA " + FieldText("NOTES", row.value) + "<eor>");
    ProcessNotes(conversion);
    // Two spaces follow the call because the cut takes tag and value but leaves the notes field's
    // closing space. An empty value still loses its field.
    EXPECT_EQ(conversion.RecordText.Text(), " <call:5>QX2AA  " + std::string(row.fields) + "<eor>");
  }
}

TEST(Notes, EachRecordOfAReusedConversionSplitsItsOwnNotes) {
  // The conversion keeps its texts' memory from record to record: a long value before a short
  // one must leave nothing of itself.
  Conversion conversion;
  // The values get shorter, and "Bo" has no second half, so a qth left over from "Ely" would show.
  for (const auto& [value, fields] :
       {std::pair{"Bartholomew, Kestrel Bay Harbour",
                  "<name:11>Bartholomew <qth:19>Kestrel Bay Harbour "},
        std::pair{"Ann|Ely", "<name:3>Ann <qth:3>Ely "}, std::pair{"Bo", "<name:2>Bo "}}) {
    SCOPED_TRACE(value);
    conversion.RecordText = Record(" <call:5>QX2AA " + FieldText("notes", value) + "<eor>");
    ProcessNotes(conversion);
    EXPECT_EQ(conversion.RecordText.Text(), " <call:5>QX2AA  " + std::string(fields) + "<eor>");
  }
}

// An existing name or qth blocks the whole split, even when only one half would clash: "Tom, Lake"
// beside a QTH writes no name either.
TEST(Notes, OnlyTheFirstReadableNotesFieldIsSplit) {
  struct Row {
    const char* name;
    const char* before;
    const char* after;
  } rows[] = {
      {"none", " <call:5>QX2AA <eor>", " <call:5>QX2AA <eor>"},
      {"second stays", " <notes:3>Tom <notes:3>Ann <eor>", "  <notes:3>Ann <name:3>Tom <eor>"},
      {"existing name field: the notes stay", " <name:3>Ann <notes:3>Tom <eor>",
       " <name:3>Ann <notes:3>Tom <eor>"},
      {"existing qth field: the notes stay", " <notes:9>Tom, Lake <QTH:8>Riverton <eor>",
       " <notes:9>Tom, Lake <QTH:8>Riverton <eor>"},
      {"type indicator after two digits", " <notes:13:S>Tom, Riverton <eor>",
       " <notes:13:S>Tom, Riverton <eor>"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Conversion conversion;
    conversion.RecordText = Record(row.before);
    ProcessNotes(conversion);
    // Comparing the whole text also catches changed spacing or a moved field.
    EXPECT_EQ(conversion.RecordText.Text(), row.after);
  }
}

}  // namespace
}  // namespace qsomend
