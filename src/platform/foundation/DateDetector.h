#pragma once
// Finds the first date written anywhere in a free text, for service fields that carry dates in no
// fixed format. The platform had a general data detector for this; Linux has none, so this one knows
// the forms that date fields of web services use, and nothing more:
//
//   ISO 8601      2026-12-15 | 2026-12-15T10:00 | 2026-12-15T10:00:00 | 2026-12-15 10:00:00.250
//                 each time optionally followed by Z, +01:00, +0100, -05, GMT or UTC; also 2026/12/15
//   RFC 822/1123  Tue, 15 Dec 2026 10:00:00 +0100 | 15 December 2026 10:00 GMT | 15 Dec 2026
//                 (the day name is optional, the time is optional)
//   month first   December 15, 2026 | Dec 15 2026 | Tuesday, Dec. 15th, 2026 at 10:00 PM EST
//   US numeric    12/15/2026 | 12/15/26 | 12/15/2026 10:00:00 AM (month first, as in the US)
//
// Times may be 24-hour or 12-hour with AM/PM (also "a.m."). Zones: numeric offsets, GMT/UTC/UT/Z and
// the North-American abbreviations EST EDT CST CDT MST MDT PST PDT. Month and day names are English
// and read without regard to case.
//
// The result:
//   - a date with a zone is that moment;
//   - a date with a time but no zone is read in the process's default time zone;
//   - a date without a time is noon of that day in the default zone (as the platform's detector gave,
//     so that a day does not slip into its neighbour when shown in a nearby zone).
// "First" means the leftmost date in the text; a longer reading wins over a shorter one that starts at
// the same place ("15 Dec 2026 10:00" over "15 Dec 2026"). Impossible dates (31 April, month 13,
// 25:00) are skipped and the search goes on. Two-digit years are 2000-2049 below 50, else 1950-1999.
// Not recognised: dates without a year ("Dec 15"), relative words ("tomorrow"), day-first numeric
// dates ("15/12/2026" has no month 15 and gives nothing; "05/12/2026" reads as 12 May), and other
// languages.

#include "platform/foundation/Date.h"

#include <optional>
#include <string_view>

namespace platform {

class DateDetector {
 public:
  static std::optional<Date> firstDate(std::string_view text);
};

}  // namespace platform
