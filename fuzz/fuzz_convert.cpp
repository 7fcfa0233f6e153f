// Every standard value conversion, on arbitrary Variants and texts.
//
// A conversion either answers or raises one of the four runtime errors of
// the conversions (6 overflow, 13 type mismatch, 91 object not set, 94
// invalid use of Null); anything else escaping, a crash or undefined
// behaviour (caught by the sanitizers) is a finding.
#include <cstdint>
#include <cstdlib>

#include "quillmere/Convert.h"
#include "quillmere/Error.h"
#include "quillmere/Object.h"
#include "quillmere/Variant.h"
#include "FuzzInput.h"

using namespace quillmere;

namespace {

class Plain : public Object {};

// Texts that look like what conversions parse: numbers, dates, booleans.
constexpr char16_t kNumberish[] = u"0123456789+-.,eEdD &HhOo$%#/:AMPamp TrueFalse()\t\x00a0";

Variant variantFrom(fuzz::FuzzInput& in) {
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

bool isConversionError(std::int32_t n) {
  return n == kErrOverflow || n == kErrTypeMismatch || n == kErrObjectNotSet || n == kErrInvalidUseOfNull;
}

template <class F>
void guarded(F&& f) {
  try {
    f();
  } catch (const Error& e) {
    if (!isConversionError(e.number())) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FuzzInput in(data, size);
  const Variant a = variantFrom(in);
  const Variant b = variantFrom(in);

  guarded([&] { (void)toText(a); });
  guarded([&] { (void)toTextOrEmpty(a); });
  guarded([&] { (void)toDouble(a); });
  guarded([&] { (void)toInt16(a); });
  guarded([&] { (void)toInt32(a); });
  guarded([&] { (void)toBool(a); });
  guarded([&] { (void)toDate(a); });
  guarded([&] { (void)toDisplayNumber(a); });
  guarded([&] { (void)automationAdd(a, b); });
  guarded([&] { (void)automationAdd(b, a); });

  // The writers of command values take any value of their type.
  const double d = a.type() == VarType::Double || a.type() == VarType::Date ? a.dbl() : in.pod<double>();
  guarded([&] { (void)doubleToText(d); });
  guarded([&] { (void)dateToText(d); });
  guarded([&] { (void)int16ToText(in.pod<std::int16_t>()); });
  guarded([&] { (void)boolToText(in.byte() & 1); });

  // A text a conversion wrote reads back through the same conversions.
  guarded([&] {
    const Text t = toText(a);
    guarded([&] { (void)toDouble(Variant(t)); });
    guarded([&] { (void)toDate(Variant(t)); });
    guarded([&] { (void)toBool(Variant(t)); });
  });
  return 0;
}
