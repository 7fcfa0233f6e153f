// BSTR and VARIANT on the way in and out of the component.
//
// The component's Variant knows the automation types that its members and
// providers use. A client may hand over others (a single-precision number,
// an unsigned byte from a script's arithmetic): they are widened by the
// automation runtime to the nearest type the component knows before the
// dispatcher converts them to the parameter's type.
#include "ComValues.h"

#include "ComObject.h"
#include "automation/ResultSet.h"
#include "quillmere/Error.h"

namespace quillmere::com {

Text textOf(BSTR b) {
  return b ? Text(reinterpret_cast<const char16_t*>(b), SysStringLen(b)) : Text();
}

BSTR bstrOf(const Text& t) noexcept {
  return SysAllocStringLen(reinterpret_cast<const OLECHAR*>(t.data()), static_cast<UINT>(t.size()));
}

Variant variantOfDispatch(IDispatch* d) {
  if (!d) return Variant::nothing();
  if (RefPtr<Object> own = unwrapObject(d)) return Variant(own);
  DISPPARAMS none{};
  VARIANT value;
  VariantInit(&value);
  if (FAILED(d->Invoke(DISPID_VALUE, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &none, &value,
                       nullptr, nullptr)))
    throw Error::typeMismatch();
  // One level only: a default member that hands out another object has no
  // value a parameter could take.
  if ((value.vt & VT_TYPEMASK) == VT_DISPATCH || (value.vt & VT_TYPEMASK) == VT_UNKNOWN) {
    VariantClear(&value);
    throw Error::typeMismatch();
  }
  try {
    Variant out = variantOf(value);
    VariantClear(&value);
    return out;
  } catch (...) {
    VariantClear(&value);
    throw;
  }
}

namespace {

Variant widened(const VARIANT& v, VARTYPE to) {
  VARIANT copy;
  VariantInit(&copy);
  if (FAILED(VariantChangeType(&copy, const_cast<VARIANT*>(&v), 0, to))) throw Error::typeMismatch();
  Variant out = variantOf(copy);
  VariantClear(&copy);
  return out;
}

Decimal decimalOf(const DECIMAL& d) {
  Decimal out;
  out.scale = d.scale;
  out.negative = (d.sign & DECIMAL_NEG) != 0;
  out.hi = d.Hi32;
  out.lo = d.Lo64;
  return out;
}

// GetRows' answer as the two-dimensional array of variants a client
// indexes as rows(field, row).
SAFEARRAY* safeArrayOf(const RowBlock& block) {
  SAFEARRAYBOUND bounds[2] = {{static_cast<ULONG>(block.fields), 0}, {static_cast<ULONG>(block.rows), 0}};
  SAFEARRAY* array = SafeArrayCreate(VT_VARIANT, 2, bounds);
  if (!array) throw Error::outOfMemory();
  VARIANT* cells = nullptr;
  if (FAILED(SafeArrayAccessData(array, reinterpret_cast<void**>(&cells)))) {
    SafeArrayDestroy(array);
    throw Error::outOfMemory();
  }
  try {
    // The first dimension varies fastest: field f of row r is at f + r * fields,
    // the order in which the block holds them.
    for (std::size_t i = 0; i < block.values.size(); ++i) storeVariant(block.values[i], cells[i]);
  } catch (...) {
    SafeArrayUnaccessData(array);
    SafeArrayDestroy(array);
    throw;
  }
  SafeArrayUnaccessData(array);
  return array;
}

}  // namespace

Variant variantOf(const VARIANT& v) {
  if (v.vt & VT_ARRAY) throw Error::typeMismatch();
  const bool ref = (v.vt & VT_BYREF) != 0;
  switch (v.vt & VT_TYPEMASK) {
    case VT_EMPTY: return Variant();
    case VT_NULL: return Variant::null();
    case VT_I2: return Variant(static_cast<std::int16_t>(ref ? *v.piVal : v.iVal));
    case VT_I4: return Variant(static_cast<std::int32_t>(ref ? *v.plVal : v.lVal));
    case VT_I8: return Variant(static_cast<std::int64_t>(ref ? *v.pllVal : v.llVal));
    case VT_R8: return Variant(ref ? *v.pdblVal : v.dblVal);
    case VT_CY: return Variant(Currency{(ref ? *v.pcyVal : v.cyVal).int64});
    case VT_DATE: return Variant::date(ref ? *v.pdate : v.date);
    case VT_BSTR: return Variant(textOf(ref ? *v.pbstrVal : v.bstrVal));
    case VT_BOOL: return Variant((ref ? *v.pboolVal : v.boolVal) != VARIANT_FALSE);
    case VT_DECIMAL: return Variant(decimalOf(ref ? *v.pdecVal : v.decVal));
    case VT_DISPATCH: return variantOfDispatch(ref ? *v.ppdispVal : v.pdispVal);
    case VT_UNKNOWN: {
      IUnknown* u = ref ? *v.ppunkVal : v.punkVal;
      if (!u) return Variant::nothing();
      IDispatch* d = nullptr;
      if (FAILED(u->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&d)))) throw Error::typeMismatch();
      try {
        Variant out = variantOfDispatch(d);
        d->Release();
        return out;
      } catch (...) {
        d->Release();
        throw;
      }
    }
    case VT_VARIANT:
      if (ref && v.pvarVal) return variantOf(*v.pvarVal);
      throw Error::typeMismatch();
    case VT_ERROR:
      if ((ref ? *v.pscode : v.scode) == DISP_E_PARAMNOTFOUND) return Variant::missing();
      throw Error::typeMismatch();
    case VT_R4:
    case VT_UI8: return widened(v, VT_R8);
    case VT_I1:
    case VT_UI1:
    case VT_UI2:
    case VT_INT: return widened(v, VT_I4);
    case VT_UI4:
    case VT_UINT: return widened(v, VT_I8);
    default: throw Error::typeMismatch();
  }
}

void storeVariant(const Variant& v, VARIANT& out) {
  VariantInit(&out);
  switch (v.type()) {
    case VarType::Empty: break;
    case VarType::Null: out.vt = VT_NULL; break;
    case VarType::Int16: out.vt = VT_I2; out.iVal = v.int16(); break;
    case VarType::Int32: out.vt = VT_I4; out.lVal = v.int32(); break;
    case VarType::Int64: out.vt = VT_I8; out.llVal = v.int64(); break;
    case VarType::Double: out.vt = VT_R8; out.dblVal = v.dbl(); break;
    case VarType::Currency: out.vt = VT_CY; out.cyVal.int64 = v.currency().units; break;
    case VarType::Date: out.vt = VT_DATE; out.date = v.dbl(); break;
    case VarType::Bool: out.vt = VT_BOOL; out.boolVal = v.boolean() ? VARIANT_TRUE : VARIANT_FALSE; break;
    case VarType::Missing: out.vt = VT_ERROR; out.scode = DISP_E_PARAMNOTFOUND; break;
    case VarType::Text: {
      BSTR b = bstrOf(v.text());
      if (!b) throw Error::outOfMemory();
      out.vt = VT_BSTR;
      out.bstrVal = b;
      break;
    }
    case VarType::Object:
      if (const auto* rows = dynamic_cast<const automation::RowArray*>(v.object().get())) {
        out.parray = safeArrayOf(rows->block());
        out.vt = VT_ARRAY | VT_VARIANT;
        break;
      }
      out.pdispVal = wrapObject(v.object());
      out.vt = VT_DISPATCH;
      break;
    case VarType::Decimal: {
      // The DECIMAL covers the whole VARIANT, its type field included.
      const Decimal& d = v.decimal();
      out.decVal.scale = d.scale;
      out.decVal.sign = d.negative ? DECIMAL_NEG : 0;
      out.decVal.Hi32 = d.hi;
      out.decVal.Lo64 = d.lo;
      out.vt = VT_DECIMAL;
      break;
    }
  }
}

}  // namespace quillmere::com
