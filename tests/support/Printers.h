// Readable failure messages for the component's values.
//
// gtest prints a Text (std::u16string) itself, as u"..." with escapes for
// everything outside printable ASCII, so lone surrogates and NULs show; a
// printer of our own for it would be ambiguous with gtest's. A Variant
// prints as its type and value, non-ASCII text also as UTF-8, a long text
// shortened. For a message of your own, test::u8(text).
#pragma once

#include <ostream>
#include <string>

#include "quillmere/Text.h"
#include "quillmere/Variant.h"

namespace quillmere {

void PrintTo(const Variant& value, std::ostream* os);
void PrintTo(VarType type, std::ostream* os);

namespace test {
// A Text as UTF-8 for messages (lone surrogates show as U+FFFD).
inline std::string u8(TextView text) { return toUtf8(text); }
}  // namespace test

}  // namespace quillmere
