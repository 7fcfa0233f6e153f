// TypeLibModel: the component as the COM side sees it.
//
// The type library writer, the registration entry points and the early-
// binding checks all read this one description: the library identity, and
// per class its identities and the slots of its default interface in vtable
// order. It is built from the automation member tables, so nothing here
// restates a DISPID or a GUID of its own.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "quillmere/Text.h"
#include "quillmere/Variant.h"

namespace quillmere::com {

// The automation types that appear on the component's interfaces.
enum class ComType {
  Void,       // no result beyond the HRESULT
  Text,       // BSTR
  Int16,      // short
  Int32,      // long
  Double,     // double
  Bool,       // VARIANT_BOOL
  Date,       // DATE
  Variant,    // VARIANT
  Object,     // IDispatch*
  Interface,  // the default interface of the class named in className
};

struct TypeRef {
  ComType type = ComType::Void;
  Text className;  // for ComType::Interface
};

enum class SlotKind { Method, PropertyGet, PropertyPut, PropertyPutRef };

struct ParamModel {
  Text name;
  TypeRef type;
  bool byRef = true;  // [in, out] T*; by value: [in] T
  bool optional = false;
  std::optional<Variant> defaultValue;  // only with optional
};

// One vtable slot after the seven of IDispatch. A property with let and get
// is two slots sharing one DISPID.
struct SlotModel {
  Text name;
  std::int32_t dispid = 0;
  SlotKind kind = SlotKind::Method;
  std::vector<ParamModel> params;  // a put or putref slot ends with the new value
  TypeRef result;                  // methods and gets: the [out, retval] value
};

struct ClassModel {
  Text name;           // coclass, e.g. Drug
  Text interfaceName;  // default interface, e.g. _Drug
  Text clsid;          // "{...}"; empty for an interface without a class
  Text iid;            // "{...}"
  Text progId;         // Quillmere.Drug
  std::vector<SlotModel> slots;
};

struct LibraryModel {
  Text name;   // Quillmere
  Text libid;  // "{...}"
  std::uint16_t majorVersion = 0;
  std::uint16_t minorVersion = 0;
  std::uint32_t lcid = 0;
  // In type-library order: each interface, then its class. Interfaces
  // without a class (the result set's) have an empty clsid.
  std::vector<ClassModel> classes;
};

// The component's library, built once from the member tables.
const LibraryModel& componentLibrary();

}  // namespace quillmere::com
