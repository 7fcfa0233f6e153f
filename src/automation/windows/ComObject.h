// ComObject: the COM face of one component object.
//
// Each component object that reaches a client gets one wrapper, found again
// through a map as long as the wrapper lives, so a client comparing two
// references to the same object sees one IUnknown. The wrapper holds a
// counted reference to the object and the client's references hold the
// wrapper: the object lives while either the component or a client needs it.
//
// The wrapper's first pointer is its dual vtable: IUnknown and IDispatch,
// then one entry per slot of the class's default interface, generated from
// the member tables (DualVtables.cpp, written by quillmere-tlbgen). The same
// pointer answers IUnknown, IDispatch and the class's IID. IDispatch runs
// over the automation dispatcher; the slots call it too, with their typed
// arguments turned into Variants, so both bindings share one path and one
// set of conversions, defaults and errors.
#pragma once

#include <windows.h>
#include <oleauto.h>

#include <cstddef>
#include <span>

#include "automation/ClassInfo.h"
#include "quillmere/Automation.h"
#include "quillmere/Object.h"

namespace quillmere::com {

using VtblEntry = void (*)();
struct ComObject;

inline GUID guidOf(const automation::Guid& g) noexcept {
  GUID out{g.data1, g.data2, g.data3, {}};
  for (int i = 0; i < 8; ++i) out.Data4[i] = g.data4[i];
  return out;
}
inline automation::Guid guidOf(const GUID& g) noexcept {
  automation::Guid out;
  out.data1 = g.Data1;
  out.data2 = g.Data2;
  out.data3 = g.Data3;
  for (int i = 0; i < 8; ++i) out.data4[i] = g.Data4[i];
  return out;
}

// A reference of the caller's own to the object's wrapper; null for null.
IDispatch* wrapObject(const RefPtr<Object>& object);
// The wrappers alive: the objects that clients hold, each counted until its
// release has finished.
long liveWrappers() noexcept;
// The component object behind a wrapper of this module; null for anything
// else (another program's object, a null pointer).
RefPtr<Object> unwrapObject(IUnknown* unknown) noexcept;

// The entries every dual vtable starts with, in IDispatch's order.
HRESULT STDMETHODCALLTYPE objQueryInterface(ComObject* self, REFIID iid, void** out);
ULONG STDMETHODCALLTYPE objAddRef(ComObject* self);
ULONG STDMETHODCALLTYPE objRelease(ComObject* self);
HRESULT STDMETHODCALLTYPE objGetTypeInfoCount(ComObject* self, UINT* count);
HRESULT STDMETHODCALLTYPE objGetTypeInfo(ComObject* self, UINT index, LCID lcid, ITypeInfo** out);
HRESULT STDMETHODCALLTYPE objGetIDsOfNames(ComObject* self, REFIID iid, LPOLESTR* names, UINT count,
                                           LCID lcid, DISPID* ids);
HRESULT STDMETHODCALLTYPE objInvoke(ComObject* self, DISPID id, REFIID iid, LCID lcid, WORD flags,
                                    DISPPARAMS* params, VARIANT* result, EXCEPINFO* exception,
                                    UINT* argError);

// The dual vtable of one interface, as the generator writes it.
struct DualVtable {
  const char16_t* interfaceName;
  const VtblEntry* entries;
  std::size_t count;  // the seven of IDispatch and one per slot
};
std::span<const DualVtable> dualVtables() noexcept;

// A slot's call: the member behind (dispid, kind) with the arguments in
// their natural order. A failing member's error becomes the HRESULT and the
// thread's error information.
HRESULT invokeSlot(ComObject* self, automation::DispId id, automation::InvokeKind kind,
                   std::span<const automation::Argument> args, Variant& result) noexcept;
// Called inside a catch block: what a slot answers when converting its own
// arguments or result fails (out of memory, an object of another program
// without a value), published as the thread's error information.
HRESULT slotFailure(ComObject* self) noexcept;
// The same for a failure outside any object (a class factory's creation).
HRESULT publishCurrentFailure(const GUID& iid) noexcept;

// Publishes a failure as the thread's error information, for clients that
// read it through GetErrorInfo after an early-bound call.
void publishErrorInfo(const automation::ExceptionInfo& error, const GUID& iid) noexcept;

}  // namespace quillmere::com
