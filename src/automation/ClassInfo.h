// ClassInfo: the automation description of one class, as data.
//
// Each class of the component has exactly one ClassInfo, written next to the
// class (src/<folder>/<Class>Members.cpp). It names the class, its default
// interface with IID, its CLSID, and the interface's members in slot order.
// Everything an automation client sees is derived from it: the late-binding
// dispatcher and the class registry here, the type library, the dual vtables
// and IDispatch of the Windows server. No DISPID, default or parameter name
// is written anywhere else.
//
// A Member is one row of an interface: a method, or a property whose one or
// two slots share the row's DISPID. Slots stand in the row in vtable order
// (a "let, get" row puts the put slot first). Each slot carries the thunk
// that runs the C++ member with arguments already converted to the
// parameter types. The structures hold only literal data, so every table is
// constant-initialised and the same on every platform.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>

#include "quillmere/Automation.h"
#include "quillmere/Object.h"
#include "quillmere/Text.h"
#include "quillmere/Variant.h"

namespace quillmere::automation {

struct ClassInfo;

enum class Passing : std::uint8_t { ByValue, ByRef };

// The default of an optional parameter: a text, a 16-bit integer or a
// boolean, the three kinds the component's interfaces use.
struct DefaultValue {
  ValueType type = ValueType::Void;  // Void: no default
  const char16_t* text = u"";
  std::int32_t number = 0;

  static constexpr DefaultValue ofText(const char16_t* t) { return {ValueType::Text, t, 0}; }
  static constexpr DefaultValue ofInt16(std::int16_t n) { return {ValueType::Int16, u"", n}; }
  static constexpr DefaultValue ofBool(bool b) { return {ValueType::Bool, u"", b ? 1 : 0}; }

  Variant toVariant() const;
};

struct Param {
  const char16_t* name;
  ValueType type;
  Passing passing = Passing::ByRef;
  Optionality optionality = Optionality::Required;
  DefaultValue defaultValue = {};

  constexpr bool isOptional() const { return optionality != Optionality::Required; }
};

// Runs the C++ member. args holds one Variant per parameter, in order, each
// already of the parameter's type (or missing, for an optional without
// default); a let or set receives the new value as its only argument.
using Thunk = Variant (*)(Object& self, std::span<const Variant> args);

struct Slot {
  InvokeKind kind;
  Thunk invoke;
  std::int16_t arity;  // parameters of the C++ member the thunk calls
};

struct Member {
  const char16_t* name;
  DispId dispid;
  // A method's result; a property's value (what get returns, let or set
  // takes).
  ValueType type;
  // For an object type: the class whose interface it is; null means any
  // automation object (IDispatch).
  const ClassInfo* objectClass;
  std::span<const Param> params;  // of a method, or of a property get that has some
  Slot slots[2];
  std::uint8_t slotCount;

  constexpr std::span<const Slot> slotsInOrder() const { return {slots, slotCount}; }
  constexpr bool isProperty() const { return slots[0].kind != InvokeKind::Method; }
  // The slot a request takes: the first of method, get, let, set that both
  // the request names and the member has.
  const Slot* slotFor(InvokeKind request) const noexcept;
};

struct ClassInfo {
  const char16_t* name;           // "Drug"
  const char16_t* interfaceName;  // "_Drug"
  Guid iid;
  Guid clsid;  // null for objects that clients receive but cannot create
  std::span<const Member> members;  // rows in slot order
  RefPtr<Object> (*create)();       // null when not creatable

  constexpr bool isCreatable() const { return create != nullptr; }
  // The number of vtable slots after IDispatch's seven.
  std::size_t slotCount() const noexcept;
};

// "Quillmere.<Class>": the library name, a dot and the class name.
Text progIdOf(const ClassInfo& info);

// Case-insensitive, as automation clients look names up.
const Member* findMember(const ClassInfo& info, TextView name) noexcept;
const Member* findMember(const ClassInfo& info, DispId id) noexcept;

namespace detail {
constexpr int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  throw std::invalid_argument("not a hexadecimal digit");
}
}  // namespace detail

// "{6F9DC2C3-2D05-4195-8AEA-51314E73B860}"_guid, checked while compiling.
consteval Guid operator""_guid(const char* s, std::size_t n) {
  if (n != 38 || s[0] != '{' || s[37] != '}' || s[9] != '-' || s[14] != '-' || s[19] != '-' ||
      s[24] != '-')
    throw std::invalid_argument("not a GUID in registry form");
  auto hex = [&](int from, int digits) {
    std::uint32_t v = 0;
    for (int i = 0; i < digits; ++i) v = v * 16 + static_cast<std::uint32_t>(detail::hexDigit(s[from + i]));
    return v;
  };
  Guid g;
  g.data1 = hex(1, 8);
  g.data2 = static_cast<std::uint16_t>(hex(10, 4));
  g.data3 = static_cast<std::uint16_t>(hex(15, 4));
  g.data4[0] = static_cast<std::uint8_t>(hex(20, 2));
  g.data4[1] = static_cast<std::uint8_t>(hex(22, 2));
  for (int i = 0; i < 6; ++i) g.data4[2 + i] = static_cast<std::uint8_t>(hex(25 + 2 * i, 2));
  return g;
}

}  // namespace quillmere::automation
