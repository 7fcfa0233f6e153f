// The component's library description, derived from the automation member
// tables: the library identity, then every creatable class and the result
// set interfaces in type-library order.
//
// Each table row becomes one or two slots in the row's slot order. A method
// takes the row's parameters and returns the row's type; a get takes the
// row's parameters (a collection's index) and returns the value; a let or
// set takes them plus the new value, by value.
#include "TypeLibModel.h"

#include "automation/ClassInfo.h"
#include "automation/Registry.h"

namespace quillmere::com {
namespace {

using namespace quillmere::automation;

TypeRef typeOf(ValueType t, const ClassInfo* objectClass) {
  switch (t) {
    case ValueType::Int16: return {ComType::Int16, {}};
    case ValueType::Int32: return {ComType::Int32, {}};
    case ValueType::Double: return {ComType::Double, {}};
    case ValueType::Date: return {ComType::Date, {}};
    case ValueType::Text: return {ComType::Text, {}};
    case ValueType::Bool: return {ComType::Bool, {}};
    case ValueType::Variant: return {ComType::Variant, {}};
    case ValueType::Void: return {ComType::Void, {}};
    case ValueType::Object:
      return objectClass ? TypeRef{ComType::Interface, objectClass->name} : TypeRef{ComType::Object, {}};
  }
  return {ComType::Void, {}};
}

ParamModel paramOf(const Param& p) {
  ParamModel m;
  m.name = p.name;
  m.type = typeOf(p.type, nullptr);
  m.byRef = p.passing == Passing::ByRef;
  m.optional = p.isOptional();
  if (p.optionality == Optionality::WithDefault) m.defaultValue = p.defaultValue.toVariant();
  return m;
}

SlotKind kindOf(InvokeKind k) {
  switch (k) {
    case InvokeKind::PropertyGet: return SlotKind::PropertyGet;
    case InvokeKind::PropertyLet: return SlotKind::PropertyPut;
    case InvokeKind::PropertySet: return SlotKind::PropertyPutRef;
    default: return SlotKind::Method;
  }
}

SlotModel slotOf(const Member& member, const Slot& slot) {
  SlotModel s;
  s.name = member.name;
  s.dispid = member.dispid;
  s.kind = kindOf(slot.kind);
  for (const Param& p : member.params) s.params.push_back(paramOf(p));
  const TypeRef value = typeOf(member.type, member.objectClass);
  if (s.kind == SlotKind::PropertyPut || s.kind == SlotKind::PropertyPutRef) {
    s.params.push_back(ParamModel{u"", value, false, false, {}});
  } else {
    s.result = value;
  }
  return s;
}

ClassModel classOf(const ClassInfo& info) {
  ClassModel c;
  c.name = info.name;
  c.interfaceName = info.interfaceName;
  c.iid = guidToText(info.iid);
  if (info.isCreatable() && !info.clsid.isNull()) {
    c.clsid = guidToText(info.clsid);
    c.progId = progIdOf(info);
  }
  for (const Member& m : info.members) {
    for (const Slot& slot : m.slotsInOrder()) c.slots.push_back(slotOf(m, slot));
  }
  return c;
}

LibraryModel build() {
  LibraryModel lib;
  lib.name = kLibrary.name;
  lib.libid = guidToText(kLibrary.libid);
  lib.majorVersion = kLibrary.majorVersion;
  lib.minorVersion = kLibrary.minorVersion;
  lib.lcid = kLibrary.lcid;
  for (const ClassInfo* info : creatableClasses()) lib.classes.push_back(classOf(*info));
  for (const ClassInfo* info : resultSetInterfaces()) lib.classes.push_back(classOf(*info));
  return lib;
}

}  // namespace

const LibraryModel& componentLibrary() {
  static const LibraryModel lib = build();
  return lib;
}

}  // namespace quillmere::com
