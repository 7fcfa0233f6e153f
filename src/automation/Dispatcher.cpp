// GetIDsOfNames and Invoke over a member table (see Dispatcher.h for the
// steps). The dispatcher owns no state: every call works on the table, the
// object and copies of the caller's arguments.
#include "automation/Dispatcher.h"

#include <vector>

#include "errors/ErrorHandling.h"
#include "quillmere/Convert.h"

namespace quillmere::automation {

namespace {

bool isPut(InvokeKind kind) {
  return kind == InvokeKind::PropertyLet || kind == InvokeKind::PropertySet;
}

InvokeResult failure(std::int32_t hr, std::int32_t argError = -1) {
  InvokeResult r;
  r.hr = hr;
  r.argError = argError;
  return r;
}

// A value that will not convert to a parameter's type. Overflow keeps its
// own code, as VariantChangeType reports it; everything else is a mismatch.
std::int32_t conversionFailure(const Error& e) {
  return e.number() == kErrOverflow ? kDispOverflow : kDispTypeMismatch;
}

bool hasType(const Variant& v, ValueType type) {
  switch (type) {
    case ValueType::Variant: return true;
    case ValueType::Object: return v.type() == VarType::Object;
    case ValueType::Text: return v.type() == VarType::Text;
    case ValueType::Int16: return v.type() == VarType::Int16;
    case ValueType::Int32: return v.type() == VarType::Int32;
    case ValueType::Double: return v.type() == VarType::Double;
    case ValueType::Bool: return v.type() == VarType::Bool;
    case ValueType::Date: return v.type() == VarType::Date;
    default: return false;
  }
}

// Step 6. The result is built in place: one Variant, moved once.
InvokeResult call(const Member& member, const Slot& slot, Object& self, std::span<const Variant> converted) {
  try {
    Variant result = slot.invoke(self, converted);
    if (isPut(slot.kind)) return InvokeResult{};
    // A result that already has the member's type is what converting it
    // would give; it is handed on rather than copied.
    if (hasType(result, member.type)) return InvokeResult{kOk, std::move(result), {}};
    return InvokeResult{kOk, convertTo(result, member.type, nullptr), {}};
  } catch (...) {
    return InvokeResult{kDispException, Variant(), exceptionInfoOf(quillmere::detail::currentFailure())};
  }
}

}  // namespace

Variant convertTo(const Variant& value, ValueType type, const ClassInfo* objectClass) {
  switch (type) {
    case ValueType::Variant: return value;
    case ValueType::Void: return Variant();
    case ValueType::Object: {
      if (value.type() != VarType::Object) throw Error::typeMismatch();
      const RefPtr<Object>& obj = value.object();
      if (obj && objectClass && obj->classInfo() != objectClass) throw Error::typeMismatch();
      return value;
    }
    default: break;
  }
  if (value.type() == VarType::Object) {
    if (!value.object()) throw Error::typeMismatch();
    return convertTo(valueOf(value), type, objectClass);
  }
  switch (type) {
    case ValueType::Text: return Variant(toText(value));
    case ValueType::Int16: return Variant(toInt16(value));
    case ValueType::Int32: return Variant(toInt32(value));
    case ValueType::Double: return Variant(toDouble(value));
    case ValueType::Bool: return Variant(toBool(value));
    case ValueType::Date: return Variant::date(toDate(value));
    default: throw Error::typeMismatch();
  }
}

ExceptionInfo exceptionInfoOf(const Error& error) {
  ExceptionInfo info{hresultFromErrorNumber(error.number()), error.source(), error.description(),
                     error.helpFile(), error.helpContext(), std::nullopt};
  if (error.cause()) info.cause = *error.cause();
  return info;
}

std::int32_t lookupNames(const ClassInfo& info, std::span<const TextView> names,
                         std::span<DispId> ids) noexcept {
  for (DispId& id : ids) id = kDispIdUnknown;
  if (names.empty()) return kOk;
  const Member* member = findMember(info, names[0]);
  if (!member) return kDispUnknownName;
  ids[0] = member->dispid;
  std::int32_t hr = kOk;
  for (std::size_t n = 1; n < names.size() && n < ids.size(); ++n) {
    ids[n] = kDispIdUnknown;
    for (std::size_t p = 0; p < member->params.size(); ++p)
      if (equalsIgnoreCase(member->params[p].name, names[n])) ids[n] = static_cast<DispId>(p);
    if (ids[n] == kDispIdUnknown) hr = kDispUnknownName;
  }
  return hr;
}

InvokeResult dispatch(const ClassInfo& info, Object& self, DispId id, InvokeKind kind,
                      std::span<const Argument> args) {
  const Member* member = findMember(info, id);
  if (!member) return failure(kDispMemberNotFound);
  const Slot* slot = member->slotFor(kind);
  if (!slot) return failure(kDispMemberNotFound);
  // A property read without arguments (a script's loop, a grid's cell)
  // has nothing to match, default or convert.
  if (args.empty() && member->params.empty() && !isPut(slot->kind) && slot->arity == 0)
    return call(*member, *slot, self, {});

  // Step 3: which argument (by caller position) serves which parameter.
  const std::span<const Param> params = member->params;
  const bool put = isPut(slot->kind);
  std::vector<int> source(params.size(), -1);
  int valuePosition = -1;
  std::size_t positional = 0;
  while (positional < args.size() && !args[positional].isNamed()) ++positional;
  if (put) {
    if (positional == 0) return failure(kDispBadParamCount);
    valuePosition = static_cast<int>(positional - 1);
    --positional;
  }
  if (positional > params.size()) return failure(kDispBadParamCount);
  for (std::size_t i = 0; i < positional; ++i) source[i] = static_cast<int>(i);
  for (std::size_t i = positional + (put ? 1 : 0); i < args.size(); ++i) {
    const std::int32_t p = args[i].parameterIndex();
    if (!args[i].isNamed() || p < 0 || p >= static_cast<std::int32_t>(params.size()) || source[p] >= 0)
      return failure(kDispParamNotFound, static_cast<std::int32_t>(i));
    source[p] = static_cast<int>(i);
  }

  // Steps 4 and 5: defaults and conversions, on copies.
  std::vector<Variant> converted;
  if (!params.empty() || put) converted.reserve(params.size() + 1);
  for (std::size_t p = 0; p < params.size(); ++p) {
    const Param& param = params[p];
    const Variant* given = source[p] >= 0 ? &args[source[p]].value() : nullptr;
    if (!given || given->isMissing()) {
      switch (param.optionality) {
        case Optionality::Required: return failure(kDispParamNotOptional, source[p]);
        case Optionality::WithDefault: converted.push_back(param.defaultValue.toVariant()); break;
        case Optionality::WithoutDefault: converted.push_back(Variant::missing()); break;
      }
      continue;
    }
    try {
      converted.push_back(convertTo(*given, param.type, nullptr));
    } catch (const Error& e) {
      return failure(conversionFailure(e), source[p]);
    }
  }
  if (put) {
    const Variant& value = args[valuePosition].value();
    if (value.isMissing()) return failure(kDispParamNotOptional, valuePosition);
    try {
      converted.push_back(convertTo(value, member->type, member->objectClass));
    } catch (const Error& e) {
      return failure(conversionFailure(e), valuePosition);
    }
  }
  if (slot->arity != static_cast<std::int16_t>(converted.size())) return failure(kFail);

  return call(*member, *slot, self, converted);
}

}  // namespace quillmere::automation
