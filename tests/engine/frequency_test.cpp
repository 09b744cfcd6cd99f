// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "engine/transforms.h"

namespace qsomend {
namespace {

struct Result {
  std::string frequency;  // field text without its closing space, or empty
  std::string comment;    // comment field written back, or empty
};

// Converts one record with the given band and comment value, operators off.
Result Convert(const std::string& band, const std::string& comment) {
  Conversion conversion;
  conversion.RecordText = Record(" <band:" + std::to_string(band.size()) + ">" + band + " " +
                                 FieldText("comment", comment) + "<eor>");
  OperatorSettings settings;
  settings.UseOperatorField = false;
  ProcessComment(conversion, settings);
  const std::string& record = conversion.RecordText.Text();
  Result result;
  const auto field = [&](const std::string& tag) -> std::string {
    const auto at = record.find(tag);
    if (at == std::string::npos) return {};
    const auto close = record.find('>', at);
    const auto length = std::stoul(record.substr(at + tag.size(), close - at - tag.size()));
    return record.substr(at, close + 1 - at + length);
  };
  result.frequency = field("<freq:");
  result.comment = field("<comment:");
  return result;
}

struct Row {
  const char* band;
  const char* comment;
  const char* frequency;
  const char* written;
};

void Check(const std::vector<Row>& rows) {
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.band) + " | " + row.comment);
    const Result result = Convert(row.band, row.comment);
    EXPECT_EQ(result.frequency, row.frequency);
    EXPECT_EQ(result.comment, row.written);
  }
}

TEST(Frequency, WorkedExamples) {
  Check({
      {"20M", "14,025kHz CQ", "<freq:6>14.025", "<comment:2>CQ"},
      {"160M", "QRG 1 832kHz tnx", "<freq:5>1.832", "<comment:8>QRG  tnx"},
      {"2M",
       "144\xa0"
       "300kHz",
       "<freq:7>144.300", ""},
      {"80M", "3,525KHZ", "<freq:5>3.525", ""},
      {"10M", "28,495kHz", "<freq:6>28.495", ""},
      {"60M", "5,357kHz", "", "<comment:8>5,357kHz"},
      {"20M", "QRG 14.025 tnx", "<freq:6>14.025", "<comment:8>QRG  tnx"},
      {"2M", "145 500 fm", "<freq:7>145.500", "<comment:2>fm"},
      {"30M", "10 125", "<freq:6>10.125", ""},
      {"6M", "50,110", "<freq:6>50.110", ""},
      {"160M", "1832 cw", "<freq:5>1.832", "<comment:7>1832 cw"},
      {"17M", "18100", "<freq:6>18.100", "<comment:5>18100"},
      {"2M", "1443000", "<freq:7>144.300", "<comment:7>1443000"},
      {"10M", "28495 ssb", "<freq:6>28.495", "<comment:9>28495 ssb"},
      {"10M", "29150 ssb", "", "<comment:9>29150 ssb"},
      {"10M", "29.150 ssb", "<freq:6>29.150", "<comment:3>ssb"},
      {"20M", "f=14.070 psk", "<freq:6>14.070", "<comment:6>f= psk"},
      {"20M", "freq=14.025", "<freq:6>14.025", ""},
      {"20M", "14.025 14,025", "<freq:6>14.025", ""},
      {"20M", "14.025 14.025 14.025", "<freq:6>14.025", "<comment:6>14.025"},
  });
}

// A candidate of full length that holds more than digits and one point is passed over, and
// the scan goes on: the first one that is a frequency is taken.
TEST(Frequency, TheScanGoesOnPastTextThatIsNoFrequency) {
  Check({
      {"160M", "1a23 1.832", "<freq:5>1.832", "<comment:4>1a23"},
      {"80M", "3.5 MHz", "", "<comment:7>3.5 MHz"},
      // A call with a "1" in front of the frequency: "1AW 1" is in the 160 m range.
      {"160M", "wkd W1AW 1830", "<freq:5>1.830", "<comment:13>wkd W1AW 1830"},
      {"160M", "QSL via QK1ABC, direct 1.858", "<freq:5>1.858", "<comment:6>direct"},
      {"20M", "14.0 then 14.030", "<freq:6>14.030", "<comment:9>14.0 then"},
      // Two points are no frequency either.
      {"80M", "3.5.7 3.525", "<freq:5>3.525", "<comment:5>3.5.7"},
      {"160M", "1a23 1bcd", "", "<comment:9>1a23 1bcd"},
      // Only the first frequency is taken.
      {"160M", "W1AW 1.832 1.840", "<freq:5>1.832", "<comment:11>W1AW  1.840"},
  });
}

TEST(Frequency, BandScanEdges) {
  Check({
      {"20M", "", "", ""},
      {"20M", "14.025 and 14.030", "<freq:6>14.025", "<comment:10>and 14.030"},
      {"20M", "QRG 14.025", "<freq:6>14.025", "<comment:3>QRG"},
      {"10M", "28.495", "<freq:6>28.495", ""},
      {"2M", "144 300", "<freq:7>144.300", ""},
      {"2M", "145500", "<freq:7>145.500", "<comment:6>145500"},
      {"12M",
       "24\xa0"
       "940",
       "",
       "<comment:6>24\xa0"
       "940"},
      {"60M", "5.357", "", "<comment:5>5.357"},
      {"70CM", "432.100", "", "<comment:7>432.100"},
      {"20M", "14.0", "", "<comment:4>14.0"},
      // The range's top is in it.
      {"80M", "3950", "<freq:5>3.950", "<comment:4>3950"},
  });
}

TEST(Frequency, KhzFormTakesOnlyAStandaloneDigitsPointDigits) {
  Check({
      // "khz" picks the kHz form for the whole comment, even where it takes nothing.
      {"60M", "14.025 5khz", "", "<comment:11>14.025 5khz"},
      // Too few characters in front of the unit: the comment stays whole.
      {"40M", "7025kHz", "", "<comment:7>7025kHz"},
      // A digit in front of the window: part of a longer number.
      {"40M", "14,025kHz", "", "<comment:9>14,025kHz"},
      // Garbage in the window.
      {"20M", "x.14025kHz", "", "<comment:10>x.14025kHz"},
      {"20M", "1,4,02kHz", "", "<comment:9>1,4,02kHz"},
      // A band the number conversion refuses: no frequency, no error.
      {"70CM", "432,100kHz", "", "<comment:10>432,100kHz"},
      {"20M", "CQ 14 025kHz up", "<freq:6>14.025", "<comment:6>CQ  up"},
  });
}

TEST(Frequency, AFrequencyStandsAlone) {
  Check({
      {"80M", "73 3.525", "<freq:5>3.525", "<comment:2>73"},
      {"20M", "114.025 14.025", "<freq:6>14.025", "<comment:7>114.025"},
      {"80M", "33.5", "", "<comment:4>33.5"},
  });
}

// A number going on after the frequency's text (a digit, or "." or "," and a digit) makes the
// text part of that number: the comment keeps it, as it keeps one with a digit in front. The
// frequency is read as before.
TEST(Frequency, ANumberGoingOnAfterKeepsTheTextInTheComment) {
  Check({
      {"20M", "14.0255", "<freq:6>14.025", "<comment:7>14.0255"},
      {"20M", "14.025.3", "<freq:6>14.025", "<comment:8>14.025.3"},
      {"20M", "14,025,5 up", "<freq:6>14.025", "<comment:11>14,025,5 up"},
      {"2M", "1443000", "<freq:7>144.300", "<comment:7>1443000"},
      {"20M", "14.0255 14.025", "<freq:6>14.025", "<comment:7>14.0255"},
      // A point or comma with no digit after it ends the number.
      {"20M", "14.025. tnx", "<freq:6>14.025", "<comment:5>. tnx"},
      {"20M", "QRG 14,025, tnx", "<freq:6>14.025", "<comment:9>QRG , tnx"},
  });
}

TEST(Frequency, BandTextFromAnEarlierRecordIsUsed) {
  Conversion conversion;
  OperatorSettings settings;
  settings.UseOperatorField = false;
  conversion.RecordText = Record(" <band:3>40M <eor>");
  ProcessComment(conversion, settings);
  conversion.RecordText = Record(" <comment:5>7.025 <eor>");
  ProcessComment(conversion, settings);
  EXPECT_EQ(conversion.RecordText.Text(), "  <freq:5>7.025 <eor>");
}

}  // namespace
}  // namespace qsomend
