// The public late-binding API: object creation through the class registry,
// name lookup and invocation through the dispatcher, and the mapping of
// error numbers onto HRESULTs that clients on both platforms read back.
#include "quillmere/Automation.h"

#include <array>
#include <vector>

#include "automation/ClassInfo.h"
#include "automation/Dispatcher.h"
#include "automation/Registry.h"

namespace quillmere::automation {

namespace {

constexpr std::uint32_t kFacilityControl = 0x800A0000u;  // the automation runtime's errors

// How a Visual Basic client reads the dispatcher's own failures.
struct RuntimeError {
  std::int32_t hr;
  std::int32_t number;
  const char16_t* description;
};
constexpr std::array kRuntimeErrors = {
    RuntimeError{kDispTypeMismatch, 13, u"Type mismatch"},
    RuntimeError{kDispOverflow, 6, u"Overflow"},
    RuntimeError{kDispMemberNotFound, 438, u"Object doesn't support this property or method"},
    RuntimeError{kDispUnknownName, 438, u"Object doesn't support this property or method"},
    RuntimeError{kDispParamNotFound, 448, u"Named argument not found"},
    RuntimeError{kDispParamNotOptional, 449, u"Argument not optional"},
    RuntimeError{kDispBadParamCount, 450, u"Wrong number of arguments or invalid property assignment"},
    RuntimeError{kClassNotRegistered, 429, u"ActiveX component can't create object"},
};

const RuntimeError* runtimeError(std::int32_t hr) {
  for (const RuntimeError& e : kRuntimeErrors)
    if (e.hr == hr) return &e;
  return nullptr;
}

Error errorOf(const InvokeResult& r) {
  if (r.hr == kDispException) {
    Error e(r.errorNumber(), r.exception.source, r.exception.description, r.exception.helpFile,
            r.exception.helpContext);
    if (r.exception.cause) e.setCause(*r.exception.cause);
    return e;
  }
  const RuntimeError* known = runtimeError(r.hr);
  return Error(r.errorNumber(), kRuntimeSource,
               known ? known->description : u"Automation error");
}

const ClassInfo* classNamed(TextView progIdOrClsid) {
  if (!progIdOrClsid.empty() && progIdOrClsid.front() == u'{') {
    auto clsid = parseGuid(progIdOrClsid);
    return clsid ? findClass(*clsid) : nullptr;
  }
  return findClass(progIdOrClsid);
}

std::vector<MemberDescription> describe(const ClassInfo* info) {
  std::vector<MemberDescription> out;
  if (!info) return out;
  out.reserve(info->members.size());
  for (const Member& m : info->members) {
    MemberDescription d{m.name, m.dispid, m.type, m.slots[0].kind, {}};
    for (const Slot& s : m.slotsInOrder()) d.kinds = d.kinds | s.kind;
    d.parameters.reserve(m.params.size());
    for (const Param& p : m.params)
      d.parameters.push_back({p.name, p.type, p.optionality, p.defaultValue.toVariant()});
    out.push_back(std::move(d));
  }
  return out;
}

}  // namespace

std::vector<MemberDescription> describeMembers(const Object& object) { return describe(object.classInfo()); }

std::vector<MemberDescription> describeMembers(TextView progIdOrClsid) { return describe(classNamed(progIdOrClsid)); }

std::int32_t hresultFromErrorNumber(std::int32_t number) noexcept {
  if (number >= 1 && number <= 0xFFFF)
    return static_cast<std::int32_t>(kFacilityControl | static_cast<std::uint32_t>(number));
  if (number < 0) return number;
  return kFail;
}

std::int32_t errorNumberFromHresult(std::int32_t hr) noexcept {
  const auto u = static_cast<std::uint32_t>(hr);
  if ((u & 0xFFFF0000u) == kFacilityControl && (u & 0xFFFFu) != 0)
    return static_cast<std::int32_t>(u & 0xFFFFu);
  return hr;
}

std::int32_t clientErrorNumber(std::int32_t hr) noexcept {
  if (const RuntimeError* known = runtimeError(hr)) return known->number;
  return errorNumberFromHresult(hr);
}

std::int32_t InvokeResult::errorNumber() const noexcept {
  if (hr >= 0) return 0;
  if (hr == kDispException) return errorNumberFromHresult(exception.scode);
  return clientErrorNumber(hr);
}

RefPtr<Object> createObject(const Guid& clsid) {
  const ClassInfo* info = findClass(clsid);
  return info && info->isCreatable() ? info->create() : RefPtr<Object>();
}

RefPtr<Object> createObject(TextView progIdOrClsid) {
  const ClassInfo* info = classNamed(progIdOrClsid);
  return info && info->isCreatable() ? info->create() : RefPtr<Object>();
}

std::int32_t getIDsOfNames(const Object& object, std::span<const TextView> names,
                           std::span<DispId> ids) {
  const ClassInfo* info = object.classInfo();
  if (!info) {
    for (DispId& id : ids) id = kDispIdUnknown;
    return kDispUnknownName;
  }
  return lookupNames(*info, names, ids);
}

DispId idOfName(const Object& object, TextView name) {
  DispId id = kDispIdUnknown;
  getIDsOfNames(object, std::span<const TextView>(&name, 1), std::span<DispId>(&id, 1));
  return id;
}

InvokeResult invoke(Object& object, DispId id, InvokeKind kind, std::span<const Argument> args) {
  const ClassInfo* info = object.classInfo();
  if (!info) {
    InvokeResult r;
    r.hr = kDispMemberNotFound;
    return r;
  }
  return dispatch(*info, object, id, kind, args);
}

Variant callByName(Object& object, TextView name, InvokeKind kind, std::span<const Argument> args) {
  const DispId id = idOfName(object, name);
  InvokeResult r;
  if (id == kDispIdUnknown) r.hr = kDispUnknownName;
  else r = invoke(object, id, kind, args);
  if (!r.ok()) throw errorOf(r);
  return std::move(r.value);
}

Variant valueOf(const Variant& v) {
  Variant current = v;
  // A default member that hands out another object is followed, as clients
  // do; the bound only stops a table that would cycle.
  for (int depth = 0; depth < 16 && current.type() == VarType::Object; ++depth) {
    const RefPtr<Object> obj = current.object();
    if (!obj) throw Error::objectNotSet();
    InvokeResult r = invoke(*obj, kDispIdValue, InvokeKind::PropertyGet);
    if (!r.ok()) throw errorOf(r);
    current = std::move(r.value);
  }
  if (current.type() == VarType::Object) throw Error::typeMismatch();
  return current;
}

long liveObjects() noexcept { return Object::liveObjects(); }

}  // namespace quillmere::automation
