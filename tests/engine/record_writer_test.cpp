#include "engine/record_writer.h"

#include <gtest/gtest.h>

namespace qsomend {
namespace {

std::string Write(std::string record) {
  std::string out;
  WriteRecord(record, out);
  EXPECT_TRUE(record.empty());
  return out;
}

TEST(RecordWriter, FourLinesCutNearAQuarterAThirdAndAHalf) {
  struct Row {
    const char* name;
    const char* record;
    const char* written;
  } rows[] = {
      {"worked example",
       " <call:5>QX2AA <qso_date:8>20040101 <time_on:4>1200 <band:3>20M <mode:3>SSB "
       "<rst_sent:2>59 <rst_rcvd:2>59 <eor>",
       "<call:5>QX2AA <qso_date:8>20040101 \r\n"
       "   <time_on:4>1200 <band:3>20M \r\n"
       "   <mode:3>SSB <rst_sent:2>59 \r\n"
       "   <rst_rcvd:2>59 <eor>\r\n"},
      {"a < at position n + 1 runs on to the next field",
       " <call:5>QX2AA <band:3>20M <mode:3>SSB <time_on:4>1200 <eor>",
       "<call:5>QX2AA <band:3>20M \r\n"
       "   <mode:3>SSB \r\n"
       "   <time_on:4>1200 \r\n"
       "   <eor>\r\n"},
      {"spaces in front of a < collapse",
       " <call:5>QX2AA <band:3>20M   <rst_sent:3>599  <mode:5>PSK31 <eor>",
       "<call:5>QX2AA <band:3>20M \r\n"
       "   <rst_sent:3>599 \r\n"
       "   <mode:5>PSK31 \r\n"
       "   <eor>\r\n"},
      {"two leading spaces", "  <call:5>QX2AA <eor>",
       "<call:5>QX2AA \r\n   <eor>\r\n   \r\n   \r\n"},
      {"short record: the line without a later < takes the rest", " <call:5>QX2AA <eor>",
       "<call:5>QX2AA \r\n   <eor>\r\n   \r\n   \r\n"},
      {"text after eor stays on line 4", " <call:5>QX2AA <band:3>20M <mode:3>SSB <time_on:4>1200 <eor> x",
       "<call:5>QX2AA <band:3>20M \r\n"
       "   <mode:3>SSB \r\n"
       "   <time_on:4>1200 \r\n"
       "   <eor> x\r\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(Write(row.record), row.written);
  }
}

TEST(RecordWriter, ValuesAreWrittenByteForByte) {
  struct Row {
    const char* name;
    const char* record;
    const char* written;
  } rows[] = {
      {"spaces inside a value stay", " <comment:12>hello  world <eor>",
       "<comment:12>hello  world \r\n   <eor>\r\n   \r\n   \r\n"},
      // The value's own trailing spaces are the value's; only the space outside collapses.
      {"trailing spaces of a value", " <name:3>Tom <qth:10>Riverton   <mode:5>PSK31 <eor>",
       "<name:3>Tom \r\n   <qth:10>Riverton   \r\n   <mode:5>PSK31 \r\n   <eor>\r\n"},
      {"a < inside a value starts no line", " <comment:20>a<b  <c <d <e <f <g <eor>",
       "<comment:20>a<b  <c <d <e <f <g \r\n   <eor>\r\n   \r\n   \r\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(Write(row.record), row.written);
  }
}

TEST(RecordWriter, ManySpaceRunsCollapseInOnePass) {
  std::string record = " ";
  for (int i = 0; i < 20000; ++i) record += "<a:1>x     ";
  record += "<eor>";
  const std::string out = Write(record);
  EXPECT_EQ(out.find("x  "), std::string::npos);
  EXPECT_EQ(out.size(), 20000U * 7 + 5 + 3 * 3 + 4 * 2);
}

}  // namespace
}  // namespace qsomend
