// SPDX-License-Identifier: MIT
//
// Automation: the component's objects reached by name and dispatch identifier.
//
// This is late binding as an automation client does it, inside the process:
// create an object by ProgID ("Quillmere.Drug", any letter case) or CLSID,
// ask for the dispatch identifier of a member by name, and invoke it with a
// kind (method, property get, let, set) and a list of arguments. The answers
// are those of IDispatch: the same HRESULTs, the same treatment of optional
// arguments and their defaults, the same conversion of arguments to the
// parameter types, and a failing member delivering its error as exception
// information. The Windows server's IDispatch is a thin layer over the same
// calls, so what a test sees here is what a script sees there.
//
// Arguments are given in the natural order (first parameter first), not
// reversed as in DISPPARAMS. An argument passed by reference stands for the
// caller's variable: it is read and never written, since no member changes
// its arguments.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string_view>
#include <type_traits>
#include <vector>

#include "quillmere/Error.h"
#include "quillmere/Object.h"
#include "quillmere/Text.h"
#include "quillmere/Variant.h"
#include "quillmere/Export.h"

namespace quillmere::automation {

using DispId = std::int32_t;
inline constexpr DispId kDispIdValue = 0;     // DISPID_VALUE: the default member
inline constexpr DispId kDispIdUnknown = -1;  // DISPID_UNKNOWN

// The HRESULTs of IDispatch that the dispatcher answers.
inline constexpr std::int32_t kOk = 0;
inline constexpr std::int32_t kDispMemberNotFound = static_cast<std::int32_t>(0x80020003u);
inline constexpr std::int32_t kDispParamNotFound = static_cast<std::int32_t>(0x80020004u);
inline constexpr std::int32_t kDispTypeMismatch = static_cast<std::int32_t>(0x80020005u);
inline constexpr std::int32_t kDispUnknownName = static_cast<std::int32_t>(0x80020006u);
inline constexpr std::int32_t kDispException = static_cast<std::int32_t>(0x80020009u);
inline constexpr std::int32_t kDispOverflow = static_cast<std::int32_t>(0x8002000Au);
inline constexpr std::int32_t kDispBadParamCount = static_cast<std::int32_t>(0x8002000Eu);
inline constexpr std::int32_t kDispParamNotOptional = static_cast<std::int32_t>(0x8002000Fu);
inline constexpr std::int32_t kClassNotRegistered = static_cast<std::int32_t>(0x80040154u);
inline constexpr std::int32_t kFail = static_cast<std::int32_t>(0x80004005u);

// Kinds of invocation, with the values of DISPATCH_* and INVOKEKIND so that
// the Windows layer passes them through. A request may combine kinds, as
// scripts do (METHOD | PROPERTYGET); the member's first slot in the order
// method, get, let, set that the request names is taken.
enum class InvokeKind : std::uint16_t {
  Method = 1,
  PropertyGet = 2,
  PropertyLet = 4,  // DISPATCH_PROPERTYPUT
  PropertySet = 8,  // DISPATCH_PROPERTYPUTREF
};
constexpr InvokeKind operator|(InvokeKind a, InvokeKind b) {
  return static_cast<InvokeKind>(static_cast<std::uint16_t>(a) | static_cast<std::uint16_t>(b));
}
constexpr bool includes(InvokeKind request, InvokeKind kind) {
  return (static_cast<std::uint16_t>(request) & static_cast<std::uint16_t>(kind)) != 0;
}

// Types of parameters, results and property values, with the VARTYPE codes
// the type library writes for them.
enum class ValueType : std::uint16_t {
  Int16 = 2,     // VT_I2
  Int32 = 3,     // VT_I4
  Double = 5,    // VT_R8
  Date = 7,      // VT_DATE
  Text = 8,      // VT_BSTR
  Object = 9,    // VT_DISPATCH, or a class's own interface
  Bool = 11,     // VT_BOOL
  Variant = 12,  // VT_VARIANT
  Void = 24,     // VT_VOID: the slot returns only its HRESULT
};

enum class Optionality : std::uint8_t {
  Required,
  WithDefault,     // the dispatcher supplies the parameter's default when omitted
  WithoutDefault,  // arrives as Variant::missing() when omitted
};

// A GUID in the memory layout of the Windows GUID.
struct QUILLMERE_API Guid {
  std::uint32_t data1 = 0;
  std::uint16_t data2 = 0;
  std::uint16_t data3 = 0;
  std::uint8_t data4[8] = {};
  friend constexpr bool operator==(const Guid&, const Guid&) = default;
  constexpr bool isNull() const { return *this == Guid{}; }
};

// Reads "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" (braces optional, any case).
QUILLMERE_API std::optional<Guid> parseGuid(TextView text);
// The registry form, braces and upper case.
QUILLMERE_API Text guidToText(const Guid& guid);

// One argument of an invocation.
class QUILLMERE_API Argument {
 public:
  // The constraint keeps Argument itself out, so copies and moves still
  // take the copy and move constructors.
  template <class T>
    requires std::is_constructible_v<Variant, T>
  Argument(T&& value) : own_(Variant(std::forward<T>(value))) {}  // NOLINT(bugprone-forwarding-reference-overload)

  // The caller's variable, passed by reference. The dispatcher reads it at
  // the call and never writes it.
  static Argument byRef(Variant& variable) {
    Argument a{Variant()};
    a.ref_ = &variable;
    return a;
  }
  // The argument of a parameter named by the index that getIDsOfNames gave.
  // Any index marks the argument as named, also one that names no parameter
  // (kDispIdUnknown for a name getIDsOfNames did not know): invoke refuses
  // those, rather than taking the value for the next positional one.
  Argument& named(std::int32_t parameterIndex) {
    param_ = parameterIndex;
    named_ = true;
    return *this;
  }
  // An omitted argument in the middle of a list ("obj.M a, , c").
  static Argument omitted() { return Argument(Variant::missing()); }

  const Variant& value() const noexcept { return ref_ ? *ref_ : own_; }
  bool isByRef() const noexcept { return ref_ != nullptr; }
  bool isNamed() const noexcept { return named_; }
  std::int32_t parameterIndex() const noexcept { return param_; }

 private:
  Variant own_;
  Variant* ref_ = nullptr;
  std::int32_t param_ = -1;
  bool named_ = false;
};

// The error information a failing member delivers (EXCEPINFO).
struct QUILLMERE_API ExceptionInfo {
  std::int32_t scode = 0;  // the error's number in HRESULT form
  Text source;
  Text description;
  Text helpFile;
  std::int32_t helpContext = 0;
  // What lay beneath the error (Error::cause), for a C++ host to show; it
  // does not travel through COM, whose error information has no room for it.
  std::optional<ErrorCause> cause;
};

struct QUILLMERE_API InvokeResult {
  std::int32_t hr = kOk;    // kOk, a dispatcher failure, or kDispException
  Variant value;            // the member's result; empty on failure
  ExceptionInfo exception;  // filled when hr is kDispException
  // For kDispTypeMismatch, kDispOverflow and kDispParamNotFound: the
  // position of the offending argument in the caller's order (0 is the
  // first; the value of a let or set counts after the parameters).
  // IDispatch's puArgErr counts from the end: cArgs - 1 - argError.
  std::int32_t argError = -1;

  bool ok() const noexcept { return hr >= 0; }
  // What an automation client reads as Err.Number.
  std::int32_t errorNumber() const noexcept;
};

// Error numbers on the automation boundary. A number from 1 to 65535 travels
// in the facility of the automation runtime (0x800A0000 | number), as Visual
// Basic raises it, so the client reads the same number back; a number that is
// already a failure HRESULT (0x8004270F) travels as it is. Zero and positive
// numbers above 65535 would read as success, so they travel as E_FAIL.
QUILLMERE_API std::int32_t hresultFromErrorNumber(std::int32_t number) noexcept;
QUILLMERE_API std::int32_t errorNumberFromHresult(std::int32_t hr) noexcept;
// The number a Visual Basic client reads for a failed invocation: the
// dispatcher's own failures map to the runtime's numbers (13 type mismatch,
// 6 overflow, 438 no such member, 448 named argument not found, 449 argument
// not optional, 450 wrong number of arguments), the rest as above.
QUILLMERE_API std::int32_t clientErrorNumber(std::int32_t hr) noexcept;

// Creates an object of one of the component's classes by ProgID or CLSID
// (in registry form). Null when no class answers to it.
QUILLMERE_API RefPtr<Object> createObject(TextView progIdOrClsid);
QUILLMERE_API RefPtr<Object> createObject(const Guid& clsid);

// GetIDsOfNames: names[0] is a member, the rest are names of its parameters
// (their DISPIDs are their positions). Case-insensitive. kDispUnknownName
// when any name is unknown, with kDispIdUnknown in its place.
QUILLMERE_API std::int32_t getIDsOfNames(const Object& object, std::span<const TextView> names,
                                         std::span<DispId> ids);
// The DISPID of one member; kDispIdUnknown when it has none.
QUILLMERE_API DispId idOfName(const Object& object, TextView name);

QUILLMERE_API InvokeResult invoke(Object& object, DispId id, InvokeKind kind,
                                  std::span<const Argument> args);
inline InvokeResult invoke(Object& object, DispId id, InvokeKind kind,
                           std::initializer_list<Argument> args = {}) {
  return invoke(object, id, kind, std::span<const Argument>(args.begin(), args.size()));
}

// Late binding by name in one step, as Visual Basic's CallByName: a failure
// throws Error with the number the client would read (see clientErrorNumber),
// and the source and description of the member's error.
QUILLMERE_API Variant callByName(Object& object, TextView name, InvokeKind kind,
                                 std::span<const Argument> args);
inline Variant callByName(Object& object, TextView name, InvokeKind kind,
                          std::initializer_list<Argument> args = {}) {
  return callByName(object, name, kind, std::span<const Argument>(args.begin(), args.size()));
}

// A value as a client uses it where it wants a value, not an object: an
// object gives the value of its default member (DISPID_VALUE, property get,
// no arguments), repeatedly, so rs("DrugCode") reads the field's value.
// Fails with 438 when an object has no default member.
QUILLMERE_API Variant valueOf(const Variant& v);

// What the dispatcher knows of a class's members, read-only: for a host that
// builds its screens or commands from the classes rather than a copy of
// them.
struct QUILLMERE_API ParameterDescription {
  Text name;
  ValueType type = ValueType::Variant;
  Optionality optionality = Optionality::Required;
  // What the dispatcher passes when the argument is left out: the default,
  // or Variant::missing() for an optional without one.
  Variant defaultValue;

  bool isOptional() const noexcept { return optionality != Optionality::Required; }
};

struct QUILLMERE_API MemberDescription {
  Text name;
  DispId dispid = kDispIdUnknown;
  ValueType type = ValueType::Void;  // a method's result, a property's value
  InvokeKind kinds = InvokeKind::Method;  // every kind the member answers
  std::vector<ParameterDescription> parameters;

  bool isProperty() const noexcept { return !includes(kinds, InvokeKind::Method); }
  bool answers(InvokeKind kind) const noexcept { return includes(kinds, kind); }
};

// The members of the object's class (of the class a ProgID or CLSID names)
// in the order of its interface (the released interfaces list a class's
// fields last-declared first); empty for an object or a name without one.
QUILLMERE_API std::vector<MemberDescription> describeMembers(const Object& object);
QUILLMERE_API std::vector<MemberDescription> describeMembers(TextView progIdOrClsid);

// Objects of the component alive in this process, those that only the
// threads' module data holds included.
QUILLMERE_API long liveObjects() noexcept;

}  // namespace quillmere::automation
