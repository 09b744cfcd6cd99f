// SPDX-License-Identifier: GPL-3.0-or-later
// The README's sample record, whose every kind of field changes (operators QX7OP and QX9OP,
// the default QX7OP), and the log of it with a second record that gets the default operator.
#pragma once

#include <string>

namespace qsomend::testing {

inline constexpr char kReadmeLog[] =
    "ADIF export\r\n<EOH>\r\n"
    "<call:5>QX4AB <qso_date:8>20040315 <time_on:4>1830 <band:3>20M\r\n"
    "<mode:3>PSK <rst_sent:3>599 <rst_rcvd:3>599 <notes:13>Jan, Riverton\r\n"
    "<comment:32>14 070kHz QSL via QX5MG op QX9OP\r\n"
    "<eor>\r\n";

inline const std::string kSampleLog =
    std::string(kReadmeLog) +
    "<call:5>QX2AA <qso_date:8>20040316 <time_on:4>0900 <mode:3>SSB <eor>\r\n";

}  // namespace qsomend::testing
