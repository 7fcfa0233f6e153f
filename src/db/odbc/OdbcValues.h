// Column values as the ODBC provider hands them up.
//
// Exact numerics arrive as their decimal text (every driver can give it,
// and it is exact where the drivers' numeric structs are not portable), and
// become Currency when they fit its four decimals, else Decimal, else a
// Double for a magnitude beyond Decimal's 96 bits. Dates and times become
// automation dates. These are pure functions so that the tables of edge
// cases run without a driver.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "quillmere/Text.h"
#include "quillmere/Variant.h"

namespace quillmere::db::odbc {

// "-123.4500", ".5", "1.5E+20" as a client should read it. declaredScale is
// the column's scale (negative when unknown). Empty when the text is not a
// number.
std::optional<Variant> exactNumeric(std::string_view text, int declaredScale);

// Days since 30 December 1899; before that day the time of day still counts
// forward from midnight, as automation dates encode it (-1.25 is
// 29 December 1899, 6:00).
double automationDate(int year, int month, int day, int hour, int minute, int second,
                      std::uint32_t nanoseconds);

// "13:05:00" or "13:05:00.1234567" as the day's fraction; empty when the
// text is not a time of day.
std::optional<double> timeOfDay(TextView text);

}  // namespace quillmere::db::odbc
