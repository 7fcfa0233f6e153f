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
#include "FuzzVariant.h"

using namespace quillmere;

namespace {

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
  const Variant a = fuzz::variantFrom(in);
  const Variant b = fuzz::variantFrom(in);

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
