// The class factories and DllGetClassObject.
//
// A factory is made for each request and counts as a lock on the server
// while a client holds it, so the DLL is not unloaded under a factory that
// a client keeps for later CreateInstance calls. Objects come from the
// class registry; a failing creation reaches the client as its error.
#include <windows.h>
#include <objbase.h>

#include <atomic>
#include <new>

#include "ComObject.h"
#include "Module.h"
#include "automation/Registry.h"

namespace quillmere::com {
namespace {

class ClassFactory final : public IClassFactory {
 public:
  explicit ClassFactory(const automation::ClassInfo& info) : info_(info) { lockServer(true); }
  ~ClassFactory() { lockServer(false); }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    if (IsEqualGUID(iid, IID_IUnknown) || IsEqualGUID(iid, IID_IClassFactory)) {
      *out = static_cast<IClassFactory*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return refs_.fetch_add(1) + 1; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = refs_.fetch_sub(1) - 1;
    if (left == 0) delete this;
    return left;
  }

  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    try {
      IDispatch* object = wrapObject(info_.create());
      if (!object) return E_FAIL;
      const HRESULT hr = object->QueryInterface(iid, out);
      object->Release();
      return hr;
    } catch (...) {
      return publishCurrentFailure(guidOf(info_.iid));
    }
  }

  HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override {
    lockServer(lock != FALSE);
    return S_OK;
  }

 private:
  const automation::ClassInfo& info_;
  std::atomic<ULONG> refs_{1};
};

}  // namespace
}  // namespace quillmere::com

STDAPI DllGetClassObject(REFCLSID clsid, REFIID iid, LPVOID* out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  const quillmere::automation::ClassInfo* info = quillmere::automation::findClass(quillmere::com::guidOf(clsid));
  if (!info || !info->isCreatable()) return CLASS_E_CLASSNOTAVAILABLE;
  auto* factory = new (std::nothrow) quillmere::com::ClassFactory(*info);
  if (!factory) return E_OUTOFMEMORY;
  const HRESULT hr = factory->QueryInterface(iid, out);
  factory->Release();
  return hr;
}
