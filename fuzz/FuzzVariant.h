// variantFrom: an arbitrary Variant out of libFuzzer's bytes: every type
// the component's values can have, texts both arbitrary and shaped like
// the numbers, dates and words that conversions read, and objects both
// set and nothing.
#pragma once

#include <cstdint>

#include "quillmere/Object.h"
#include "quillmere/Variant.h"
#include "FuzzInput.h"

namespace quillmere::fuzz {

class Plain : public Object {};

// Texts that look like what conversions parse: numbers, dates, booleans.
constexpr char16_t kNumberish[] = u"0123456789+-.,eEdD &HhOo$%#/:AMPamp TrueFalse()\t\x00a0";

inline Variant variantFrom(FuzzInput& in) {
  switch (in.byte() % 16) {
    case 0: return Variant();
    case 1: return Variant::null();
    case 2: return Variant(in.pod<std::int16_t>());
    case 3: return Variant(in.pod<std::int32_t>());
    case 4: return Variant(in.pod<std::int64_t>());
    case 5: return Variant(in.pod<double>());
    case 6: return Variant(Currency{in.pod<std::int64_t>()});
    case 7: return Variant::date(in.pod<double>());
    case 8: return Variant(in.units(40));
    case 9: return Variant(in.from(kNumberish, 40));
    case 10: return Variant(RefPtr<Object>(new Plain));
    case 11: return Variant::nothing();
    case 12: return Variant::missing();
    case 13: return Variant(static_cast<bool>(in.byte() & 1));
    case 14: {
      Decimal d;
      d.scale = static_cast<std::uint8_t>(in.byte() % 29);
      d.negative = in.byte() & 1;
      d.hi = in.pod<std::uint32_t>();
      d.lo = in.pod<std::uint64_t>();
      return Variant(d);
    }
    default: return Variant(static_cast<double>(in.pod<std::int32_t>()) / 1000.0);
  }
}

}  // namespace quillmere::fuzz
