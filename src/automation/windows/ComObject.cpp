// The wrappers of component objects: identity, IDispatch over the
// dispatcher, type information from the module's own type library, and
// error information.
//
// Invoke receives its arguments last first (rgvarg[cArgs-1] is the first)
// with named ones in front; the dispatcher wants them first first, with the
// new value of a let or set after the positional ones and named ones last.
// The position of each, as the client counted it, is kept so that a
// failing argument is reported where the client put it.
#include "ComObject.h"

#include <atomic>
#include <cstring>
#include <mutex>
#include <new>
#include <unordered_map>
#include <vector>

#include "ComPtr.h"
#include "ComValues.h"
#include "Module.h"
#include "automation/Dispatcher.h"
#include "automation/ResultSet.h"
#include "errors/ErrorHandling.h"

namespace quillmere::com {

using automation::Argument;
using automation::ClassInfo;
using automation::ExceptionInfo;
using automation::InvokeKind;
using automation::InvokeResult;

namespace {

// Answered only by this module's wrappers: how an object argument is
// recognised as one of ours.
constexpr GUID kWrapperIid = {0x5d1c7a94, 0x3b2e, 0x4f61, {0x9a, 0x0c, 0x71, 0x2e, 0x4b, 0x88, 0xd3, 0x15}};

template <class F>
VtblEntry entry(F f) {
  return reinterpret_cast<VtblEntry>(f);
}

// For a class whose dual vtable the generator did not write: IDispatch only.
const VtblEntry kDispatchOnly[] = {
    entry(&objQueryInterface), entry(&objAddRef),        entry(&objRelease), entry(&objGetTypeInfoCount),
    entry(&objGetTypeInfo),    entry(&objGetIDsOfNames), entry(&objInvoke)};

// ISupportErrorInfo, the wrapper's second face.
struct ErrorInfoFace {
  const VtblEntry* vtbl;
  ComObject* owner;
};

// IEnumVARIANT, the face of an enumerator (what For Each walks).
struct EnumFace {
  const VtblEntry* vtbl;
  ComObject* owner;
};

}  // namespace

struct ComObject {
  const VtblEntry* dual;  // first: this pointer is the object's IUnknown
  ErrorInfoFace errorInfo;
  EnumFace enumFace;  // answered only when target is a VariantEnumerator
  std::atomic<ULONG> refs;
  RefPtr<Object> target;
  const ClassInfo* info;
  bool early;  // dual holds the slots of the class's interface
  GUID iid;
};

namespace {

std::mutex g_wrappersMutex;
std::unordered_map<const Object*, ComObject*> g_wrappers;
// From a wrapper's making until its object has been released, so that no
// release still running in this DLL's code is counted as gone.
std::atomic<long> g_liveWrappers{0};

HRESULT STDMETHODCALLTYPE errQueryInterface(ErrorInfoFace* self, REFIID iid, void** out) {
  return objQueryInterface(self->owner, iid, out);
}
ULONG STDMETHODCALLTYPE errAddRef(ErrorInfoFace* self) { return objAddRef(self->owner); }
ULONG STDMETHODCALLTYPE errRelease(ErrorInfoFace* self) { return objRelease(self->owner); }
HRESULT STDMETHODCALLTYPE errInterfaceSupportsErrorInfo(ErrorInfoFace* self, REFIID iid) {
  return IsEqualGUID(iid, self->owner->iid) || IsEqualGUID(iid, IID_IDispatch) ? S_OK : S_FALSE;
}
const VtblEntry kErrorInfoVtbl[] = {entry(&errQueryInterface), entry(&errAddRef), entry(&errRelease),
                                    entry(&errInterfaceSupportsErrorInfo)};

automation::VariantEnumerator& enumeratorOf(EnumFace* self) {
  return static_cast<automation::VariantEnumerator&>(*self->owner->target);
}

HRESULT STDMETHODCALLTYPE enumQueryInterface(EnumFace* self, REFIID iid, void** out) {
  return objQueryInterface(self->owner, iid, out);
}
ULONG STDMETHODCALLTYPE enumAddRef(EnumFace* self) { return objAddRef(self->owner); }
ULONG STDMETHODCALLTYPE enumRelease(EnumFace* self) { return objRelease(self->owner); }

HRESULT STDMETHODCALLTYPE enumNext(EnumFace* self, ULONG count, VARIANT* values, ULONG* fetched) {
  if (fetched) *fetched = 0;
  if (count == 0) return S_OK;
  if (!values || (count > 1 && !fetched)) return E_POINTER;
  ULONG done = 0;
  try {
    for (Variant v; done < count && enumeratorOf(self).next(v); ++done) storeVariant(v, values[done]);
  } catch (...) {
    for (ULONG i = 0; i < done; ++i) VariantClear(&values[i]);
    return E_OUTOFMEMORY;
  }
  if (fetched) *fetched = done;
  return done == count ? S_OK : S_FALSE;
}

HRESULT STDMETHODCALLTYPE enumSkip(EnumFace* self, ULONG count) {
  return enumeratorOf(self).skip(count) == count ? S_OK : S_FALSE;
}

HRESULT STDMETHODCALLTYPE enumReset(EnumFace* self) {
  enumeratorOf(self).reset();
  return S_OK;
}

HRESULT STDMETHODCALLTYPE enumClone(EnumFace* self, IEnumVARIANT** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  try {
    IDispatch* copy = wrapObject(enumeratorOf(self).clone());
    HRESULT hr = copy->QueryInterface(IID_IEnumVARIANT, reinterpret_cast<void**>(out));
    copy->Release();
    return hr;
  } catch (...) {
    return E_OUTOFMEMORY;
  }
}

const VtblEntry kEnumVtbl[] = {entry(&enumQueryInterface), entry(&enumAddRef), entry(&enumRelease),
                               entry(&enumNext),           entry(&enumSkip),   entry(&enumReset),
                               entry(&enumClone)};

const DualVtable* dualVtableOf(const ClassInfo& info) {
  for (const DualVtable& v : dualVtables()) {
    if (TextView(v.interfaceName) == TextView(info.interfaceName)) {
      // A table from another build of the members would call the wrong ones.
      return v.count == 7 + info.slotCount() ? &v : nullptr;
    }
  }
  return nullptr;
}

// The module's embedded library, loaded on first use and kept.
ITypeLib* typeLibrary() {
  static std::mutex mutex;
  static ITypeLib* library = nullptr;
  std::lock_guard lock(mutex);
  if (!library) {
    const std::wstring path = modulePath();
    if (FAILED(LoadTypeLibEx(path.c_str(), REGKIND_NONE, &library))) library = nullptr;
  }
  return library;
}

void fillExcepInfo(const ExceptionInfo& error, EXCEPINFO& out) {
  std::memset(&out, 0, sizeof out);
  out.bstrSource = bstrOf(error.source);
  out.bstrDescription = bstrOf(error.description);
  out.bstrHelpFile = error.helpFile.empty() ? nullptr : bstrOf(error.helpFile);
  out.dwHelpContext = static_cast<DWORD>(error.helpContext);
  out.scode = error.scode;
}

ExceptionInfo currentException() {
  try {
    return automation::exceptionInfoOf(quillmere::detail::currentFailure());
  } catch (...) {
    return ExceptionInfo{E_OUTOFMEMORY, {}, {}, {}, 0, std::nullopt};
  }
}

// The client's arguments in the dispatcher's order, and where each came
// from in rgvarg.
struct NaturalArgs {
  std::vector<Argument> args;
  std::vector<UINT> origin;
};

// Whether the request reaches a let or set of the member: only there does
// an argument named DISPID_PROPERTYPUT stand for the new value.
bool selectsPut(const ClassInfo* info, DISPID id, InvokeKind kind) {
  const automation::Member* member = info ? automation::findMember(*info, id) : nullptr;
  const automation::Slot* slot = member ? member->slotFor(kind) : nullptr;
  return slot && (slot->kind == InvokeKind::PropertyLet || slot->kind == InvokeKind::PropertySet);
}

// Raises Error 13 (with the failing rgvarg index in bad) for a value the
// component cannot take. Every named argument but the new value of a put
// goes on named by the DISPID the client gave, whatever it is, so that the
// dispatcher refuses one that names no parameter (DISPID_UNKNOWN for a
// misspelt name, DISPID_PROPERTYPUT on a method or given twice) instead of
// its value landing in another parameter.
NaturalArgs naturalOrder(const DISPPARAMS& p, bool put, UINT& bad) {
  NaturalArgs n;
  const UINT named = p.cNamedArgs;
  for (UINT i = p.cArgs; i-- > named;) {
    bad = i;
    n.args.emplace_back(variantOf(p.rgvarg[i]));
    n.origin.push_back(i);
  }
  UINT value = named;
  for (UINT i = 0; put && i < named && value == named; ++i)
    if (p.rgdispidNamedArgs[i] == DISPID_PROPERTYPUT) value = i;
  if (value < named) {
    bad = value;
    n.args.emplace_back(variantOf(p.rgvarg[value]));
    n.origin.push_back(value);
  }
  for (UINT i = 0; i < named; ++i) {
    if (i == value) continue;
    bad = i;
    Argument a(variantOf(p.rgvarg[i]));
    a.named(p.rgdispidNamedArgs[i]);
    n.args.push_back(std::move(a));
    n.origin.push_back(i);
  }
  return n;
}

}  // namespace

IDispatch* wrapObject(const RefPtr<Object>& object) {
  if (!object) return nullptr;
  std::lock_guard lock(g_wrappersMutex);
  if (auto it = g_wrappers.find(object.get()); it != g_wrappers.end()) {
    it->second->refs.fetch_add(1);
    return reinterpret_cast<IDispatch*>(it->second);
  }
  const ClassInfo* info = object->classInfo();
  const DualVtable* dual = info ? dualVtableOf(*info) : nullptr;
  auto* w = new ComObject{dual ? dual->entries : kDispatchOnly, {kErrorInfoVtbl, nullptr}, {kEnumVtbl, nullptr},
                          {1}, object, info, dual != nullptr, info ? guidOf(info->iid) : IID_NULL};
  w->errorInfo.owner = w;
  w->enumFace.owner = w;
  try {
    g_wrappers.emplace(object.get(), w);
  } catch (...) {
    delete w;
    throw;
  }
  g_liveWrappers.fetch_add(1);
  return reinterpret_cast<IDispatch*>(w);
}

RefPtr<Object> unwrapObject(IUnknown* unknown) noexcept {
  if (!unknown) return {};
  ComObject* w = nullptr;
  if (FAILED(unknown->QueryInterface(kWrapperIid, reinterpret_cast<void**>(&w))) || !w) return {};
  RefPtr<Object> target = w->target;
  objRelease(w);
  return target;
}

HRESULT STDMETHODCALLTYPE objQueryInterface(ComObject* self, REFIID iid, void** out) {
  if (!out) return E_POINTER;
  if (IsEqualGUID(iid, IID_IUnknown) || IsEqualGUID(iid, IID_IDispatch) || IsEqualGUID(iid, kWrapperIid) ||
      (self->early && IsEqualGUID(iid, self->iid))) {
    *out = self;
  } else if (IsEqualGUID(iid, IID_ISupportErrorInfo)) {
    *out = &self->errorInfo;
  } else if (IsEqualGUID(iid, IID_IEnumVARIANT) &&
             dynamic_cast<const automation::VariantEnumerator*>(self->target.get())) {
    *out = &self->enumFace;
  } else {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  objAddRef(self);
  return S_OK;
}

ULONG STDMETHODCALLTYPE objAddRef(ComObject* self) { return self->refs.fetch_add(1) + 1; }

ULONG STDMETHODCALLTYPE objRelease(ComObject* self) {
  ULONG left;
  {
    // Under the lock: wrapObject must not hand out a wrapper on its way out.
    std::lock_guard lock(g_wrappersMutex);
    left = self->refs.fetch_sub(1) - 1;
    if (left == 0) g_wrappers.erase(self->target.get());
  }
  // Outside the lock: releasing the object may release its children, and
  // their wrappers' owners may be anywhere.
  if (left == 0) {
    delete self;
    g_liveWrappers.fetch_sub(1);
  }
  return left;
}

long liveWrappers() noexcept { return g_liveWrappers.load(); }

// An object whose class the library does not describe (an enumerator) has
// no type information to give, and says so, rather than promising some that
// GetTypeInfo cannot find.
HRESULT STDMETHODCALLTYPE objGetTypeInfoCount(ComObject* self, UINT* count) {
  if (!count) return E_POINTER;
  *count = !IsEqualGUID(self->iid, IID_NULL) && typeLibrary() ? 1 : 0;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE objGetTypeInfo(ComObject* self, UINT index, LCID, ITypeInfo** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (index != 0 || IsEqualGUID(self->iid, IID_NULL)) return DISP_E_BADINDEX;
  ITypeLib* library = typeLibrary();
  if (!library) return TYPE_E_CANTLOADLIBRARY;
  return library->GetTypeInfoOfGuid(self->iid, out);
}

HRESULT STDMETHODCALLTYPE objGetIDsOfNames(ComObject* self, REFIID iid, LPOLESTR* names, UINT count, LCID,
                                           DISPID* ids) {
  if (!IsEqualGUID(iid, IID_NULL)) return DISP_E_UNKNOWNINTERFACE;
  if (count == 0) return S_OK;
  if (!names || !ids) return E_POINTER;
  try {
    std::vector<TextView> views;
    views.reserve(count);
    for (UINT i = 0; i < count; ++i)
      views.emplace_back(names[i] ? reinterpret_cast<const char16_t*>(names[i]) : u"");
    static_assert(sizeof(DISPID) == sizeof(automation::DispId));
    return automation::getIDsOfNames(*self->target, views,
                                     std::span<automation::DispId>(reinterpret_cast<automation::DispId*>(ids), count));
  } catch (...) {
    return E_OUTOFMEMORY;
  }
}

HRESULT STDMETHODCALLTYPE objInvoke(ComObject* self, DISPID id, REFIID iid, LCID, WORD flags, DISPPARAMS* params,
                                    VARIANT* result, EXCEPINFO* exception, UINT* argError) {
  if (!IsEqualGUID(iid, IID_NULL)) return DISP_E_UNKNOWNINTERFACE;
  DISPPARAMS none{};
  const DISPPARAMS& p = params ? *params : none;
  if (p.cArgs < p.cNamedArgs || (p.cArgs && !p.rgvarg) || (p.cNamedArgs && !p.rgdispidNamedArgs))
    return E_INVALIDARG;
  if (result) VariantInit(result);
  const auto kind = static_cast<InvokeKind>(flags & (DISPATCH_METHOD | DISPATCH_PROPERTYGET | DISPATCH_PROPERTYPUT |
                                                     DISPATCH_PROPERTYPUTREF));
  try {
    UINT bad = 0;
    NaturalArgs args;
    try {
      args = naturalOrder(p, selectsPut(self->info, id, kind), bad);
    } catch (const Error&) {
      if (argError) *argError = bad;
      return DISP_E_TYPEMISMATCH;
    }
    InvokeResult r = automation::invoke(*self->target, id, kind, args.args);
    if (r.hr == automation::kDispException) {
      publishErrorInfo(r.exception, self->iid);
      if (!exception) return r.exception.scode;
      fillExcepInfo(r.exception, *exception);
      return DISP_E_EXCEPTION;
    }
    if (!r.ok()) {
      if (argError && r.argError >= 0 && static_cast<std::size_t>(r.argError) < args.origin.size())
        *argError = args.origin[static_cast<std::size_t>(r.argError)];
      return r.hr;
    }
    if (result) storeVariant(r.value, *result);
    return S_OK;
  } catch (...) {
    const ExceptionInfo e = currentException();
    publishErrorInfo(e, self->iid);
    if (!exception) return e.scode;
    fillExcepInfo(e, *exception);
    return DISP_E_EXCEPTION;
  }
}

HRESULT invokeSlot(ComObject* self, automation::DispId id, InvokeKind kind, std::span<const Argument> args,
                   Variant& result) noexcept {
  try {
    InvokeResult r = automation::invoke(*self->target, id, kind, args);
    if (r.hr == automation::kDispException) {
      publishErrorInfo(r.exception, self->iid);
      return r.exception.scode;
    }
    if (!r.ok()) {
      SetErrorInfo(0, nullptr);
      return r.hr;
    }
    result = std::move(r.value);
    return S_OK;
  } catch (...) {
    return slotFailure(self);
  }
}

HRESULT slotFailure(ComObject* self) noexcept { return publishCurrentFailure(self->iid); }

HRESULT publishCurrentFailure(const GUID& iid) noexcept {
  const ExceptionInfo e = currentException();
  publishErrorInfo(e, iid);
  return e.scode;
}

void publishErrorInfo(const ExceptionInfo& error, const GUID& iid) noexcept {
  ComPtr<ICreateErrorInfo> info;
  if (FAILED(CreateErrorInfo(info.put()))) return;
  info->SetGUID(iid);
  info->SetSource(const_cast<LPOLESTR>(wideOf(error.source)));
  info->SetDescription(const_cast<LPOLESTR>(wideOf(error.description)));
  if (!error.helpFile.empty()) info->SetHelpFile(const_cast<LPOLESTR>(wideOf(error.helpFile)));
  info->SetHelpContext(static_cast<DWORD>(error.helpContext));
  auto published = info.as<IErrorInfo>(IID_IErrorInfo);
  SetErrorInfo(0, published.get());
}

}  // namespace quillmere::com
