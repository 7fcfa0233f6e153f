// The late-binding dispatcher, with arbitrary requests from a client.
//
// Any class, any dispatch identifier (known or not), any kind of request
// and any arguments (by value, by reference, named, omitted, of any type,
// too many or too few): invoke answers with one of IDispatch's results and
// never throws, crashes or reads out of bounds. A failing member's error
// comes back as exception information with a failure number; a named
// argument that names no parameter of the member (a negative index, as a
// misspelt name gives, or one past the list) is refused before the member
// runs, never taken for a positional one. No connection
// is opened, so members that need the database fail at their first command;
// InitConnect is left out, since a fuzzed connection string must not reach
// a real file or network.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "automation/ClassInfo.h"
#include "automation/Registry.h"
#include "quillmere/Automation.h"
#include "quillmere/Error.h"
#include "root/ModuleData.h"
#include "FuzzInput.h"
#include "FuzzVariant.h"

using namespace quillmere;
namespace au = quillmere::automation;

namespace {

bool isKnownResult(std::int32_t hr) {
  for (std::int32_t known : {au::kOk, au::kDispMemberNotFound, au::kDispParamNotFound, au::kDispTypeMismatch,
                             au::kDispUnknownName, au::kDispException, au::kDispOverflow, au::kDispBadParamCount,
                             au::kDispParamNotOptional, au::kFail})
    if (hr == known) return true;
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FuzzInput in(data, size);
  const auto classes = au::creatableClasses();
  const au::ClassInfo& info = *classes[in.byte() % classes.size()];
  RefPtr<Object> object = au::createObject(au::progIdOf(info));
  if (!object) std::abort();

  // Mostly a member of the class, sometimes any identifier at all.
  au::DispId id;
  const std::uint8_t pick = in.byte();
  if (pick < 200 && !info.members.empty()) {
    const au::Member& m = info.members[pick % info.members.size()];
    if (TextView(m.name) == u"InitConnect") return 0;
    id = m.dispid;
  } else {
    id = in.pod<std::int16_t>();
    if (id == au::idOfName(*object, u"InitConnect")) return 0;
  }
  const auto kind = static_cast<au::InvokeKind>(1 + in.byte() % 15);

  std::vector<Variant> variables(8);
  std::vector<au::Argument> args;
  const int count = in.byte() % 9;
  for (int i = 0; i < count; ++i) {
    const std::uint8_t how = in.byte();
    Variant v = (how & 0x40) ? Variant(au::createObject(au::progIdOf(*classes[in.byte() % classes.size()])))
                             : fuzz::variantFrom(in);
    if (how & 0x80) {
      variables[static_cast<std::size_t>(i)] = std::move(v);
      args.push_back(au::Argument::byRef(variables[static_cast<std::size_t>(i)]));
    } else if ((how & 0x3F) == 1) {
      args.push_back(au::Argument::omitted());
    } else {
      args.push_back(au::Argument(std::move(v)));
    }
    if ((how & 0x3F) == 2) args.back().named(static_cast<std::int32_t>(in.byte() % 40) - 2);
  }

  au::InvokeResult r;
  try {
    r = au::invoke(*object, id, kind, args);
  } catch (...) {
    std::abort();  // the dispatcher answers; it does not throw
  }
  if (!isKnownResult(r.hr)) std::abort();
  if (r.hr == au::kDispException && r.exception.scode >= 0) std::abort();
  if (!r.ok() && r.value.type() != VarType::Empty) std::abort();
  if (const au::Member* member = au::findMember(info, id)) {
    const auto params = static_cast<std::int32_t>(member->params.size());
    for (const au::Argument& a : args) {
      const bool namesNone = a.isNamed() && (a.parameterIndex() < 0 || a.parameterIndex() >= params);
      if (namesNone && (r.hr == au::kOk || r.hr == au::kDispException)) std::abort();
    }
  }
  (void)au::clientErrorNumber(r.hr);

  object.reset();
  TearDownModuleData();
  return 0;
}
