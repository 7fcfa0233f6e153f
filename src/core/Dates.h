// Automation dates: their calendar, their 0x0409 texts and the reading of
// dates from text, as the value conversions use them.
#pragma once

#include <ctime>
#include <optional>

#include "quillmere/Text.h"

namespace quillmere::core {

// The date, or the overflow error outside 1 January 100 .. 31 December 9999.
double checkedDate(double d);
// "12/31/2026 1:05:00 PM"; the overflow error outside the valid range.
Text dateText(double date);
// The date a text names, or nothing when it names none.
std::optional<double> parseDateText(TextView text);
// The machine's local date and time now, as the runtime's Date and a
// procedure's getdate() both read it.
std::tm localNow();

}  // namespace quillmere::core
