// DualSlots: what the generated slot functions of the dual vtables are
// written in (DualVtables.cpp, from quillmere-tlbgen).
//
// A slot function has the exact C signature of its type-library entry. It
// collects its arguments as Variants in parameter order (a by-reference
// parameter is read through its pointer; a null pointer counts as omitted),
// calls the member through invokeSlot and stores the result through its
// [out, retval] pointer. VARIANT_BOOL and short are one C type, as are DATE
// and double, so each automation type has a name of its own here.
#pragma once

#include <utility>
#include <vector>

#include "ComObject.h"
#include "ComValues.h"
#include "quillmere/Convert.h"

namespace quillmere::com::slots {

using automation::DispId;
using automation::InvokeKind;

class Args {
 public:
  void text(BSTR* p) { add(p ? Variant(textOf(*p)) : Variant::missing()); }
  void text(BSTR v) { add(Variant(textOf(v))); }
  void int16(short* p) { add(p ? Variant(static_cast<std::int16_t>(*p)) : Variant::missing()); }
  void int16(short v) { add(Variant(static_cast<std::int16_t>(v))); }
  void int32(LONG* p) { add(p ? Variant(static_cast<std::int32_t>(*p)) : Variant::missing()); }
  void int32(LONG v) { add(Variant(static_cast<std::int32_t>(v))); }
  void dbl(double* p) { add(p ? Variant(*p) : Variant::missing()); }
  void dbl(double v) { add(Variant(v)); }
  void boolean(VARIANT_BOOL* p) { add(p ? Variant(*p != VARIANT_FALSE) : Variant::missing()); }
  void boolean(VARIANT_BOOL v) { add(Variant(v != VARIANT_FALSE)); }
  void date(DATE* p) { add(p ? Variant::date(*p) : Variant::missing()); }
  void date(DATE v) { add(Variant::date(v)); }
  void variant(VARIANT* p) { add(p ? variantOf(*p) : Variant::missing()); }
  void variant(const VARIANT& v) { add(variantOf(v)); }
  void object(IDispatch** p) { add(p ? variantOfDispatch(*p) : Variant::missing()); }
  void object(IDispatch* v) { add(variantOfDispatch(v)); }

  std::span<const automation::Argument> list() const noexcept { return args_; }

 private:
  void add(Variant v) { args_.emplace_back(std::move(v)); }
  std::vector<automation::Argument> args_;
};

// An [out] pointer holds something defined even when the call fails.
inline void clearOut(BSTR* r) { *r = nullptr; }
inline void clearOut(short* r) { *r = 0; }
inline void clearOut(LONG* r) { *r = 0; }
inline void clearOut(double* r) { *r = 0; }
inline void clearOut(VARIANT* r) { VariantInit(r); }
inline void clearOut(IDispatch** r) { *r = nullptr; }

inline HRESULT storeText(const Variant& v, BSTR* r) {
  *r = bstrOf(toText(v));
  return *r ? S_OK : E_OUTOFMEMORY;
}
inline HRESULT storeInt16(const Variant& v, short* r) {
  *r = toInt16(v);
  return S_OK;
}
inline HRESULT storeInt32(const Variant& v, LONG* r) {
  *r = toInt32(v);
  return S_OK;
}
inline HRESULT storeDouble(const Variant& v, double* r) {
  *r = toDouble(v);
  return S_OK;
}
inline HRESULT storeBool(const Variant& v, VARIANT_BOOL* r) {
  *r = toBool(v) ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}
inline HRESULT storeDate(const Variant& v, DATE* r) {
  *r = toDate(v);
  return S_OK;
}
inline HRESULT storeVariant(const Variant& v, VARIANT* r) {
  com::storeVariant(v, *r);
  return S_OK;
}
inline HRESULT storeObject(const Variant& v, IDispatch** r) {
  *r = v.type() == VarType::Object ? wrapObject(v.object()) : nullptr;
  return S_OK;
}

// A slot without a result.
template <class Fill>
HRESULT call(ComObject* self, DispId id, InvokeKind kind, Fill&& fill) noexcept {
  try {
    Args args;
    fill(args);
    Variant ignored;
    return invokeSlot(self, id, kind, args.list(), ignored);
  } catch (...) {
    return slotFailure(self);
  }
}

// A slot with an [out, retval] result.
template <class Fill, class Store>
HRESULT call(ComObject* self, DispId id, InvokeKind kind, Fill&& fill, Store&& store) noexcept {
  try {
    Args args;
    fill(args);
    Variant result;
    const HRESULT hr = invokeSlot(self, id, kind, args.list(), result);
    return FAILED(hr) ? hr : store(result);
  } catch (...) {
    return slotFailure(self);
  }
}

}  // namespace quillmere::com::slots
