// ComValues: the component's values on the COM boundary.
//
// A BSTR is a Text unit for unit (its length from SysStringLen, so embedded
// NULs survive); a VARIANT is a Variant with the same type codes; an object
// of the component travels as its COM wrapper and comes back as the object
// itself. By-reference VARIANTs are read through: no member writes its
// arguments.
#pragma once

#include <windows.h>
#include <oleauto.h>

#include "quillmere/Text.h"
#include "quillmere/Variant.h"

namespace quillmere::com {

Text textOf(BSTR b);
// Null only when memory runs out (the caller answers E_OUTOFMEMORY).
BSTR bstrOf(const Text& t) noexcept;

inline const wchar_t* wideOf(const Text& t) noexcept { return reinterpret_cast<const wchar_t*>(t.c_str()); }

// An object argument: a component object through its wrapper, nothing for a
// null pointer. Another program's object stands for the value of its
// default member, as VariantChangeType reads it. Raises Error 13 when it has
// none.
Variant variantOfDispatch(IDispatch* d);

// Raises Error 13 for a type the component has no value for (arrays, ...).
Variant variantOf(const VARIANT& v);

// out is written without being cleared first (an [out] slot or a fresh
// VariantInit). Raises Error 7 when memory runs out.
void storeVariant(const Variant& v, VARIANT& out);

}  // namespace quillmere::com
