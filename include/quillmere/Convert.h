// SPDX-License-Identifier: MIT
//
// The standard value conversions.
//
// Wherever the component converts a column value or an argument it uses one
// of these, and only these; they follow the standard automation conversions
// (the reference behaviour where the component's own rules are silent).
// Failures raise Error with 6 (overflow), 13 (type mismatch), 91 (object not
// set) or 94 (invalid use of Null).
//
// Dates are automation dates: days since 30 December 1899 as a double. Text
// forms of dates follow locale 0x0409 (12/31/2026, 12/31/2026 1:05:00 PM).
// The decimal separator of a number's text (toText) is that of the
// process's current C locale (LC_NUMERIC); a text read as a number takes
// that separator, and a period too when the text has no other. What goes
// into a command always carries a period, whatever the locale.
#pragma once

#include <cstdint>

#include "quillmere/Text.h"
#include "quillmere/Variant.h"
#include "quillmere/Export.h"

namespace quillmere {

// To text: numbers in general form with at most 15 significant digits
// (1E-05, 1.23456789012346E+17), booleans as True/False, dates in the 0x0409
// form. Null fails with 94.
QUILLMERE_API Text toText(const Variant& v);

// To text as concatenation sees it: Null (and Empty) give empty text.
QUILLMERE_API Text toTextOrEmpty(const Variant& v);

QUILLMERE_API double toDouble(const Variant& v);
QUILLMERE_API std::int16_t toInt16(const Variant& v);  // round half to even; 6 outside the range
QUILLMERE_API std::int32_t toInt32(const Variant& v);
QUILLMERE_API bool toBool(const Variant& v);  // numbers, True/False in any case, numeric text
QUILLMERE_API double toDate(const Variant& v);

// Text of a number written straight into a command: a period as decimal
// separator whatever the locale.
QUILLMERE_API Text doubleToText(double d);
// A variant as a command carries it: as toTextOrEmpty, with a period as
// decimal separator whatever the locale.
QUILLMERE_API Text toCommandText(const Variant& v);
QUILLMERE_API Text int16ToText(std::int16_t i);
QUILLMERE_API Text boolToText(bool b);  // True / False
QUILLMERE_API Text dateToText(double date);

// The display form of a number: a leading blank for a non-negative number,
// a minus sign otherwise, and a period as decimal separator whatever the
// locale. Null fails with 94; a value that does not read as a number with 13.
QUILLMERE_API Text toDisplayNumber(const Variant& v);

// Automation addition of two values (a + b): a number stays a number and
// widens when the sum does not fit (Int16 to Int32 to Double), a numeric
// text becomes a Double, Null stays Null, Empty counts as 0, a boolean as -1
// or 0, a date moves by whole days.
QUILLMERE_API Variant automationAdd(const Variant& a, const Variant& b);

}  // namespace quillmere
