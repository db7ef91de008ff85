// The time text of report blocks: an instant shown in the fixed zone UTC+8.
#ifndef REPOWATCH_REPORT_TIME_TEXT_H_
#define REPOWATCH_REPORT_TIME_TEXT_H_

#include <string>

#include "feed/instant.h"

namespace repowatch {

// Seconds east of UTC of the zone every report time is shown in.
inline constexpr int kReportZoneOffsetSeconds = 8 * 3600;

// Formats `instant` in UTC+8 as "YYYY-MM-DD hh:mm:ss" (proleptic Gregorian calendar).
// Fractions of a second are cut off. The year has at least four digits, more when above 9999;
// a year before year 0 is written as "-" and its magnitude padded to four digits (-0001 is
// the year before 0000), so the text stays sortable within each sign and never ambiguous.
std::string FormatReportTime(const Instant& instant);

}  // namespace repowatch

#endif  // REPOWATCH_REPORT_TIME_TEXT_H_
