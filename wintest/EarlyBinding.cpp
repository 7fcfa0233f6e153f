// SPDX-License-Identifier: MIT
//
// comclient: an early-bound client of the registered Quillmere.dll.
//
//   comclient PATH\Quillmere.dll PATH\demo.db
//
// It knows the component only through its type library: every call goes
// through the vtable slot that the library's function description names
// (DispCallFunc at the description's offset, with the description's
// parameter types), the way a compiled client calls after importing the
// library. Checks:
//   - every property of every class: a value written through its put slot
//     is read back through IDispatch under the same DISPID, and the other
//     way round, so each slot is the member the library says it is;
//   - the main jobs through the slots (connect, item lookup with the
//     warning recorded instead of shown: the DLL's import of MessageBoxW is
//     pointed at a recorder, so the production DLL needs no test hook; a
//     list walked through the result set's own slots, document numbers, a posting whose optional
//     arguments come from the library's defaults, as a compiler fills them
//     in) and a failing member's error information (HRESULT, source,
//     description, ISupportErrorInfo);
//   - one connection per apartment thread, and calls from another
//     apartment through the proxy of the registered type library;
//   - one IUnknown per object, and DllCanUnloadNow answering S_OK once the
//     last reference and the last lock are gone (the second thread's module
//     data included, and module data that an object without a root made
//     anew, which keeps the DLL mapped until its thread ends).
// Prints a FAIL line per failed check and "comclient (N-bit): N passed,
// N failed"; exits 1 on any failure.
#include <windows.h>
#include <oleauto.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "ComPtr.h"

using quillmere::com::ComPtr;

namespace {

// Only expect() changes these two. The thread functions secondApartment, moduleDataOnly and
// otherApartment don't call it: what is to be checked comes back in a struct that the starting
// thread reads afterwards, so the counters need no lock.
int g_passed = 0;
int g_failed = 0;

// Makes names and texts printable with printf: a character of 128 or above becomes '?', so the
// length stays the same but the text can't be turned back.
std::string narrow(const std::wstring& w) {
  std::string s;
  for (wchar_t c : w) s += c < 128 ? static_cast<char>(c) : '?';
  return s;
}

// A failed check is counted and printed, but the run goes on. A caller whose next lines need what
// was checked has to test it again and leave by itself.
void expect(bool ok, const std::string& what) {
  if (ok) {
    ++g_passed;
  } else {
    ++g_failed;
    std::printf("FAIL %s\n", what.c_str());
  }
}

// The cast is needed because HRESULT is signed while %08lX wants an unsigned long. The text takes
// 10 characters and a terminator, so 16 bytes are enough.
std::string hex(HRESULT hr) {
  char b[16];
  std::snprintf(b, sizeof b, "0x%08lX", static_cast<unsigned long>(hr));
  return b;
}

// Takes the length from the BSTR's prefix, so an embedded NUL and what follows it are kept. A null
// BSTR gives the same empty string as an empty one. The BSTR is not freed here; the caller still
// owns it.
std::wstring textOf(BSTR b) { return b ? std::wstring(b, SysStringLen(b)) : std::wstring(); }

// ---- the type library ------------------------------------------------------

struct Function {
  std::wstring name;
  FUNCDESC desc;                   // copied; parameter descriptions below
  // A shallow copy: the elements' own pointers (lptdesc for a pointed-to type, pparamdescex for a
  // default value) still lead into the FUNCDESC they came from. interfaceNameOf and
  // callWithDefaults follow them long after readInterface has returned.
  std::vector<ELEMDESC> params;
};

struct Interface {
  std::wstring name;
  GUID iid{};
  std::vector<Function> functions;  // in slot order
  // A parameter's HREFTYPE has a meaning only for the type info it was read from, so this one is
  // kept for everyProperty to resolve the class of an object-valued property.
  ComPtr<ITypeInfo> info;           // the vtable view

  // Names are compared without case, as Automation treats them. The kind is part of the search
  // because a property's get, put and putref share one name. The pointer returned leads into
  // functions, so it holds only while that vector is unchanged.
  const Function* find(const std::wstring& member, INVOKEKIND kind) const {
    for (const Function& f : functions)
      if (_wcsicmp(f.name.c_str(), member.c_str()) == 0 && f.desc.invkind == kind) return &f;
    return nullptr;
  }
};

// The two maps are joined by the default interface's name: L"_Drug" finds the CLSID to create and,
// in interfaces, the IID and slots to call. The checks look names up with at(), which throws for
// one that the library does not have.
struct Library {
  ComPtr<ITypeLib> tlb;
  std::map<std::wstring, Interface> interfaces;  // by name
  std::map<std::wstring, GUID> classOfInterface;  // default interface name -> CLSID
  std::vector<std::wstring> classOrder;           // interface names of the coclasses, in order
};

// Turns one interface of the library into a table of slots. A dual interface is listed by its
// dispatch view, so the function first goes to the partner view that describes the vtable, then
// copies the IID and each function's description from there.
Interface readInterface(ITypeInfo* dispatchView) {
  Interface itf;
  ComPtr<ITypeInfo> vtable;
  HREFTYPE ref = 0;
  // Index -1 is the type library convention for asking a dual interface's dispatch view for its
  // vtable view. Where there is no such partner the call fails, vtable stays empty, and the type
  // info passed in is used as it is.
  if (SUCCEEDED(dispatchView->GetRefTypeOfImplType(static_cast<UINT>(-1), &ref)))
    dispatchView->GetRefTypeInfo(ref, vtable.put());
  if (!vtable) vtable = ComPtr<ITypeInfo>(dispatchView);
  itf.info = vtable;
  BSTR name = nullptr;
  vtable->GetDocumentation(MEMBERID_NIL, &name, nullptr, nullptr, nullptr);
  itf.name = textOf(name);
  SysFreeString(name);
  TYPEATTR* ta = nullptr;
  vtable->GetTypeAttr(&ta);
  itf.iid = ta->guid;
  for (UINT i = 0; i < ta->cFuncs; ++i) {
    // Never released: the parameter descriptions point into it.
    FUNCDESC* fd = nullptr;
    vtable->GetFuncDesc(i, &fd);
    Function f;
    f.desc = *fd;
    f.params.assign(fd->lprgelemdescParam, fd->lprgelemdescParam + fd->cParams);
    // The copy's array pointer is cleared so that parameters are reached through params, whose
    // size is known, and not through a second path.
    f.desc.lprgelemdescParam = nullptr;
    BSTR fn = nullptr;
    vtable->GetDocumentation(fd->memid, &fn, nullptr, nullptr, nullptr);
    f.name = textOf(fn);
    SysFreeString(fn);
    itf.functions.push_back(std::move(f));
  }
  // Released only after the loop, because the loop's bound is read from ta->cFuncs on each round.
  vtable->ReleaseTypeAttr(ta);
  return itf;
}

Library readLibrary(const std::wstring& dll) {
  Library lib;
  // REGKIND_NONE reads the library without writing to the registry. On failure an empty Library is
  // returned, and the class count check in wmain turns that into a failed check.
  if (FAILED(LoadTypeLibEx(dll.c_str(), REGKIND_NONE, lib.tlb.put()))) return lib;
  for (UINT i = 0; i < lib.tlb->GetTypeInfoCount(); ++i) {
    ComPtr<ITypeInfo> ti;
    lib.tlb->GetTypeInfo(i, ti.put());
    TYPEATTR* ta = nullptr;
    ti->GetTypeAttr(&ta);
    // Kind and GUID are copied out first, because the TYPEATTR must not be read after
    // ReleaseTypeAttr.
    const TYPEKIND kind = ta->typekind;
    const GUID guid = ta->guid;
    ti->ReleaseTypeAttr(ta);
    if (kind == TKIND_DISPATCH || kind == TKIND_INTERFACE) {
      Interface itf = readInterface(ti.get());
      // std::move is only a cast, so the map key is still read from an intact itf.name; the name
      // is moved away when the assignment itself runs.
      lib.interfaces[itf.name] = std::move(itf);
    } else if (kind == TKIND_COCLASS) {
      HREFTYPE ref = 0;
      ComPtr<ITypeInfo> def;
      // The first interface a coclass lists is taken as its default, and its name becomes the key
      // for the class's CLSID. The order of types in the library doesn't matter, since interfaces
      // and classes meet by name later.
      ti->GetRefTypeOfImplType(0, &ref);
      ti->GetRefTypeInfo(ref, def.put());
      BSTR name = nullptr;
      def->GetDocumentation(MEMBERID_NIL, &name, nullptr, nullptr, nullptr);
      lib.classOfInterface[textOf(name)] = guid;
      lib.classOrder.push_back(textOf(name));
      SysFreeString(name);
    }
  }
  return lib;
}

// The interface name of a parameter typed as a pointer to an interface.
std::wstring interfaceNameOf(ITypeInfo* from, const TYPEDESC& t) {
  // Object parameters are described as one or more VT_PTR levels around a VT_USERDEFINED, so the
  // pointers are peeled off first. A parameter that ends in a plain type such as VT_BSTR, or a
  // reference that can't be resolved, gives an empty name, which matches no class.
  const TYPEDESC* d = &t;
  while (d->vt == VT_PTR) d = d->lptdesc;
  if (d->vt != VT_USERDEFINED) return {};
  ComPtr<ITypeInfo> target;
  if (FAILED(from->GetRefTypeInfo(d->hreftype, target.put()))) return {};
  BSTR name = nullptr;
  target->GetDocumentation(MEMBERID_NIL, &name, nullptr, nullptr, nullptr);
  std::wstring out = textOf(name);
  SysFreeString(name);
  return out;
}

// ---- calls through a slot --------------------------------------------------

// Calls the slot of f on itf with the arguments as given (each VARIANT's
// type says how it is passed: VT_BYREF for a pointer). Answers the slot's
// HRESULT.
// types: how each argument is passed, where that is not its VARIANT's type
// (VT_VARIANT for a VARIANT passed by value).
HRESULT callSlot(IUnknown* itf, const Function& f, std::vector<VARIANT>& args, std::vector<VARTYPE> types = {}) {
  // DispCallFunc wants two parallel arrays, the passing types and pointers to the arguments. The
  // pointers lead into args, so args must keep its size until the call is over.
  std::vector<VARIANTARG*> values;
  for (std::size_t i = 0; i < args.size(); ++i) {
    // Types given by the caller cover the first arguments and the rest follow their VARIANT. With
    // a VT_BSTR argument and types {VT_VARIANT}, the whole VARIANT is passed by value; without the
    // entry only its BSTR would be, which is a different stack layout.
    if (types.size() <= i) types.push_back(args[i].vt);
    values.push_back(&args[i]);
  }
  VARIANT result;
  VariantInit(&result);
  // The slot's HRESULT read as the 32-bit integer it is: Wine's DispCallFunc
  // takes no VT_HRESULT return.
  HRESULT hr = DispCallFunc(itf, static_cast<ULONG_PTR>(f.desc.oVft), CC_STDCALL, VT_I4,
                            static_cast<UINT>(args.size()), types.data(), values.data(), &result);
  // Two results are folded into one here: a failure of DispCallFunc itself, where the slot gave no
  // answer, and below it the slot's own HRESULT. The caller sees a single code for both.
  if (FAILED(hr)) return hr;
  return V_I4(&result);
}

// The VARIANT only borrows p: clearing it frees nothing behind the pointer, and the variable must
// live until the call returns. Its type has to match vt, because the slot writes through the
// pointer without a check.
VARIANT byRef(VARTYPE vt, void* p) {
  VARIANT v;
  VariantInit(&v);
  v.vt = static_cast<VARTYPE>(vt | VT_BYREF);
  v.byref = p;
  return v;
}

// Typed slots of one interface pointer, found by member name and kind.
class Slots {
 public:
  // Asks the object for the IID that the library gives under this name. An unknown name or a
  // refused QueryInterface leaves the object testing false, which callers check before using it.
  // When the name is known, object must not be null.
  Slots(const Library& lib, IUnknown* object, const std::wstring& interfaceName) : lib_(lib) {
    auto it = lib.interfaces.find(interfaceName);
    if (it == lib.interfaces.end()) return;
    itf_ = &it->second;
    object->QueryInterface(itf_->iid, reinterpret_cast<void**>(ptr_.put()));
  }
  explicit operator bool() const { return itf_ && ptr_; }
  IUnknown* get() const { return ptr_.get(); }

  // [out, retval] of a parameterless get.
  template <class T>
  HRESULT get(const std::wstring& name, VARTYPE vt, T& out) {
    // If the interface name was unknown or the library has no such get, the answer is
    // DISP_E_MEMBERNOTFOUND and out keeps its value. That is why callers preset out with something
    // that can't pass their check, such as -1 for a count.
    const Function* f = itf_ ? itf_->find(name, INVOKE_PROPERTYGET) : nullptr;
    if (!f) return DISP_E_MEMBERNOTFOUND;
    std::vector<VARIANT> args{byRef(vt, &out)};
    return callSlot(ptr_.get(), *f, args);
  }
  // args is taken by value so that a call can be written with a brace list; results still reach
  // the caller through the VT_BYREF entries. Pass kind to choose a property's put, as Filter and
  // Sort do.
  HRESULT call(const std::wstring& name, std::vector<VARIANT> args, INVOKEKIND kind = INVOKE_FUNC,
               std::vector<VARTYPE> types = {}) {
    const Function* f = itf_ ? itf_->find(name, kind) : nullptr;
    if (!f) return DISP_E_MEMBERNOTFOUND;
    return callSlot(ptr_.get(), *f, args, std::move(types));
  }

 private:
  const Library& lib_;
  // Points into the Library's interfaces map, so the Library must outlive each Slots made from it.
  const Interface* itf_ = nullptr;
  ComPtr<IUnknown> ptr_;
};

// ---- late-bound reads and writes for comparison ------------------------------

HRESULT lateGet(IUnknown* object, DISPID id, VARIANT& out) {
  ComPtr<IDispatch> d;
  object->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(d.put()));
  if (!d) return E_NOINTERFACE;
  DISPPARAMS none{};
  // VariantInit overwrites without freeing, so out must not own a string or an object on entry.
  // Afterwards the caller has to clear it.
  VariantInit(&out);
  return d->Invoke(id, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &out, nullptr, nullptr);
}

HRESULT latePut(IUnknown* object, DISPID id, VARIANT value, bool byReference) {
  ComPtr<IDispatch> d;
  object->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(d.put()));
  if (!d) return E_NOINTERFACE;
  // By IDispatch's convention the new value of a property is passed as a named argument with this
  // DISPID, even though it is the only argument. The VARIANT is a plain copy, so its string still
  // belongs to the caller.
  DISPID named = DISPID_PROPERTYPUT;
  DISPPARAMS p{&value, &named, 1, 1};
  return d->Invoke(id, IID_NULL, 0, byReference ? DISPATCH_PROPERTYPUTREF : DISPATCH_PROPERTYPUT, &p, nullptr,
                   nullptr, nullptr);
}

// COM promises a stable pointer only for IUnknown; other interfaces of the same object may have
// other addresses. Both sides are therefore asked for IUnknown before comparing. Two nulls count
// as the same, one null does not.
bool sameObject(IUnknown* a, IUnknown* b) {
  if (!a || !b) return a == b;
  ComPtr<IUnknown> ua, ub;
  a->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(ua.put()));
  b->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(ub.put()));
  return ua.get() == ub.get();
}

// A failed creation shows as an empty pointer, with the HRESULT dropped; callers that go on to use
// the object test it first where the creation itself is being checked.
ComPtr<IUnknown> create(const GUID& clsid) {
  ComPtr<IUnknown> out;
  CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, reinterpret_cast<void**>(out.put()));
  return out;
}

// A value of a type, distinct for each slot, as the put slot takes it.
bool sampleValue(VARTYPE vt, int seed, VARIANT& v) {
  // For seed 7 the values are the text "slot 7", a NUL and "end", the short 107, the long 100007,
  // the double 7.25, the date 46007.5 and VARIANT_TRUE. The fractions .25 and .5 are exact in
  // binary, so sameValue can compare with ==. An unlisted type returns false and leaves v empty.
  VariantInit(&v);
  switch (vt) {
    case VT_BSTR: {
      std::wstring s = L"slot " + std::to_wstring(seed);
      s += L'\0';  // an embedded NUL travels too
      s += L"end";
      v.vt = VT_BSTR;
      v.bstrVal = SysAllocStringLen(s.data(), static_cast<UINT>(s.size()));
      return true;
    }
    case VT_I2: v.vt = VT_I2; v.iVal = static_cast<SHORT>(100 + seed); return true;
    case VT_I4: v.vt = VT_I4; v.lVal = 100000 + seed; return true;
    case VT_R8: v.vt = VT_R8; v.dblVal = seed + 0.25; return true;
    case VT_DATE: v.vt = VT_DATE; v.date = 46000 + seed + 0.5; return true;
    case VT_BOOL: v.vt = VT_BOOL; v.boolVal = seed % 2 ? VARIANT_TRUE : VARIANT_FALSE; return true;
    default: return false;
  }
}

bool sameValue(const VARIANT& a, const VARIANT& b) {
  // No conversion is tried: a long that comes back as a double is a failure, since the declared
  // type is part of what is checked.
  if (a.vt != b.vt) return false;
  switch (a.vt) {
    case VT_BSTR: return textOf(a.bstrVal) == textOf(b.bstrVal);
    case VT_I2: return a.iVal == b.iVal;
    case VT_I4: return a.lVal == b.lVal;
    case VT_R8: return a.dblVal == b.dblVal;
    case VT_DATE: return a.date == b.date;
    case VT_BOOL: return a.boolVal == b.boolVal;
    default: return false;
  }
}

// Reads a parameterless get through its slot into a VARIANT of type vt.
HRESULT slotGet(IUnknown* itf, const Function& get, VARTYPE vt, VARIANT& out) {
  VariantInit(&out);
  // The slot writes just the bare value, so the type has to be set here by hand; otherwise the
  // result would read as VT_EMPTY.
  out.vt = vt;
  std::vector<VARIANT> args{byRef(vt, &out.bstrVal)};  // the value field starts where bstrVal does
  HRESULT hr = callSlot(itf, get, args);
  // After a failure the value field may hold nothing usable. Marking it empty keeps a later
  // VariantClear from freeing it as a string.
  if (FAILED(hr)) out.vt = VT_EMPTY;
  return hr;
}

// ---- the checks ------------------------------------------------------------

void everyProperty(const Library& lib) {
  // The seed goes up for each property that has a matching get and isn't reset between classes.
  // Neighbouring slots therefore hold different numbers and texts, and a read from the wrong slot
  // shows up as a wrong value.
  int seed = 0;
  for (const std::wstring& name : lib.classOrder) {
    const Interface& itf = lib.interfaces.at(name);
    ComPtr<IUnknown> object = create(lib.classOfInterface.at(name));
    expect(static_cast<bool>(object), narrow(name) + ": created by CLSID");
    if (!object) continue;
    ComPtr<IUnknown> dual;
    object->QueryInterface(itf.iid, reinterpret_cast<void**>(dual.put()));
    expect(static_cast<bool>(dual), narrow(name) + ": answers its IID");
    if (!dual) continue;
    // The interface pointer came from a second QueryInterface, so this checks COM's identity rule
    // for the object just created.
    expect(sameObject(dual.get(), object.get()), narrow(name) + ": one IUnknown");

    for (const Function& put : itf.functions) {
      if (put.desc.invkind != INVOKE_PROPERTYPUT && put.desc.invkind != INVOKE_PROPERTYPUTREF) continue;
      // A put with more than one parameter takes an index besides its value; such a property can't
      // be tested with a single sample and is passed over.
      if (put.params.size() != 1) continue;
      const Function* get = itf.find(put.name, INVOKE_PROPERTYGET);
      const std::string at = narrow(name) + "." + narrow(put.name);
      expect(get && get->desc.memid == put.desc.memid, at + ": get and put share a DISPID");
      if (!get) continue;
      ++seed;

      if (put.desc.invkind == INVOKE_PROPERTYPUTREF) {
        const std::wstring target = interfaceNameOf(itf.info.get(), put.params[0].tdesc);
        auto cls = lib.classOfInterface.find(target);
        // To test an object-valued property, a child of the declared type has to be created. If no
        // coclass has that interface as its default there is nothing to create, and the property
        // is skipped without a check.
        if (cls == lib.classOfInterface.end()) continue;
        ComPtr<IUnknown> child = create(cls->second);
        ComPtr<IDispatch> childDispatch;
        child->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(childDispatch.put()));
        VARIANT arg;
        VariantInit(&arg);
        arg.vt = VT_DISPATCH;
        // Borrowed from childDispatch without an AddRef, so arg must not be cleared; childDispatch
        // gives the reference back at the end of the block.
        arg.pdispVal = childDispatch.get();
        std::vector<VARIANT> args{arg};
        expect(callSlot(dual.get(), put, args) == S_OK, at + ": set through its slot");
        VARIANT back;
        expect(lateGet(object.get(), put.desc.memid, back) == S_OK && back.vt == VT_DISPATCH &&
                   sameObject(back.pdispVal, child.get()),
               at + ": the object set through the slot is the one IDispatch returns");
        VariantClear(&back);
        IDispatch* viaSlot = nullptr;
        std::vector<VARIANT> out{byRef(VT_DISPATCH, &viaSlot)};
        expect(callSlot(dual.get(), *get, out) == S_OK && sameObject(viaSlot, child.get()),
               at + ": the get slot returns it too");
        // A get slot hands its caller a reference of its own, which has to be given back here. The
        // one from lateGet is released by the VariantClear above.
        if (viaSlot) viaSlot->Release();
        continue;
      }

      const VARTYPE vt = put.params[0].tdesc.vt;
      VARIANT value;
      if (!sampleValue(vt, seed, value)) continue;
      // A bitwise copy that shares value's BSTR. Only value is cleared below, so the string is
      // freed once.
      std::vector<VARIANT> args{value};
      const HRESULT put1 = callSlot(dual.get(), put, args);
      VARIANT back;
      const HRESULT get1 = lateGet(object.get(), put.desc.memid, back);
      expect(put1 == S_OK && get1 == S_OK && sameValue(back, value),
             at + ": put slot, IDispatch get (" + hex(put1) + ", " + hex(get1) + ")");
      VariantClear(&back);
      VariantClear(&value);

      // The second round uses seed + 1 so that it can't pass on what the first one left behind.
      // For a Boolean this flips the value, because sampleValue goes by odd and even.
      sampleValue(vt, seed + 1, value);
      const HRESULT put2 = latePut(object.get(), put.desc.memid, value, false);
      const HRESULT get2 = slotGet(dual.get(), *get, vt, back);
      expect(put2 == S_OK && get2 == S_OK && sameValue(back, value),
             at + ": IDispatch put, get slot (" + hex(put2) + ", " + hex(get2) + ")");
      VariantClear(&back);
      VariantClear(&value);
    }
  }
}

using CanUnload = HRESULT(WINAPI*)();

// The lookup's warning as the DLL hands it to the system: the text, with no
// owner and no caption, an information icon and an OK button. Anything else
// is recorded as a mismatch.
std::vector<std::wstring> g_messages;
// Stands in the DLL's import slot for MessageBoxW, so its signature and WINAPI convention must
// stay the same as that function's. Answering IDOK at once lets the component go on with no dialog
// waiting for a click.
int WINAPI recordMessageBox(HWND owner, const wchar_t* text, const wchar_t* caption, UINT type) {
  const bool plain = owner == nullptr && caption == nullptr && type == (MB_ICONINFORMATION | MB_OK);
  g_messages.emplace_back(plain ? std::wstring(text) : L"(not a plain information message) " + std::wstring(text));
  return IDOK;
}

// Points the module's import of dllName!function at replacement, the way
// the loader would have bound it; false when the module does not import it.
bool redirectImport(HMODULE module, const char* dllName, const char* function, void* replacement) {
  // Finds the slot by walking the loaded image: DOS header, NT headers, import directory, one
  // descriptor per imported DLL, then that DLL's two parallel thunk tables. Only this module's
  // import table changes, so other modules in the process still reach the real function.
  auto* base = reinterpret_cast<BYTE*>(module);
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  if (imports.VirtualAddress == 0) return false;
  // The descriptor list has no count; an entry with a zero Name ends it. If a matching DLL's table
  // lacks the function, the loop goes on to later descriptors.
  for (auto* d = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress); d->Name; ++d) {
    if (lstrcmpiA(reinterpret_cast<const char*>(base + d->Name), dllName) != 0) continue;
    // The loader overwrites FirstThunk with function addresses, so the names are read from
    // OriginalFirstThunk, which keeps them. Both tables run in step: entry n of one names the
    // address in entry n of the other.
    const DWORD nameTable = d->OriginalFirstThunk ? d->OriginalFirstThunk : d->FirstThunk;
    auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(base + nameTable);
    auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + d->FirstThunk);
    for (; names->u1.AddressOfData; ++names, ++slots) {
      // A function imported by number has no name to compare, and following its value as an offset
      // would read from a wrong address.
      if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
      const auto* byName = reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
      if (std::strcmp(reinterpret_cast<const char*>(byName->Name), function) != 0) continue;
      DWORD protect = 0;
      // The import table is normally not writable once the image is loaded, so the protection is
      // lifted for this one pointer and put back after the write. The second call reuses protect
      // for the old value because VirtualProtect requires somewhere to store it.
      if (!VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, PAGE_READWRITE, &protect)) return false;
      slots->u1.Function = reinterpret_cast<ULONG_PTR>(replacement);
      VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, protect, &protect);
      return true;
    }
  }
  return false;
}

VARIANT bstrRef(BSTR* b) { return byRef(VT_BSTR, b); }

// Holds a string that is passed as &code.b. The destructor frees whatever b points to at the end,
// so a slot may replace the string. It must not be copied, since both copies would free the same
// BSTR.
struct OwnedBstr {
  explicit OwnedBstr(const std::wstring& s) : b(SysAllocStringLen(s.data(), static_cast<UINT>(s.size()))) {}
  ~OwnedBstr() { SysFreeString(b); }
  BSTR b;
};

void errorsThroughSlots(const Library& lib) {
  ComPtr<IUnknown> object = create(lib.classOfInterface.at(L"_Classification"));
  Slots cls(lib, object.get(), L"_Classification");
  expect(static_cast<bool>(cls), "_Classification through its IID");
  if (!cls) return;
  OwnedBstr code(L"MED");
  VARIANT_BOOL found = 0;
  // Clears the thread's error object first, so that the one found below can only have been set
  // after this point.
  SetErrorInfo(0, nullptr);
  const HRESULT hr = cls.call(L"Search", {bstrRef(&code.b), byRef(VT_BOOL, &found)});
  // The failure is expected because this thread isn't connected yet: wmain runs this check before
  // mainJobs, which calls InitConnect.
  expect(hr == static_cast<HRESULT>(0x8004270F), "Search before connecting: HRESULT " + hex(hr));
  ComPtr<ISupportErrorInfo> supports;
  object->QueryInterface(IID_ISupportErrorInfo, reinterpret_cast<void**>(supports.put()));
  const GUID iid = lib.interfaces.at(L"_Classification").iid;
  expect(supports && supports->InterfaceSupportsErrorInfo(iid) == S_OK, "ISupportErrorInfo for _Classification");
  ComPtr<IErrorInfo> info;
  // GetErrorInfo hands the error object over and clears it for the thread, so it is fetched once
  // and all its fields are read from this pointer.
  expect(GetErrorInfo(0, info.put()) == S_OK && info, "error information set");
  if (!info) return;
  BSTR source = nullptr, description = nullptr;
  GUID from{};
  info->GetSource(&source);
  info->GetDescription(&description);
  info->GetGUID(&from);
  expect(textOf(source) == L"Classification:Search Method", "error source: " + narrow(textOf(source)));
  expect(textOf(description) == L"An unknown error has occurred!", "error description");
  expect(IsEqualGUID(from, iid), "error GUID is the interface's");
  SysFreeString(source);
  SysFreeString(description);
}

// IDispatch's own conventions, which scripts rely on without showing them:
// arguments last first, the failing one reported by its rgvarg index,
// by-reference VARIANTs read through, named arguments, EXCEPINFO, and the
// type information of the object's interface.
DISPID idOf(IDispatch* d, std::vector<std::wstring> names, std::vector<DISPID>* all = nullptr) {
  std::vector<LPOLESTR> p;
  for (std::wstring& n : names) p.push_back(n.data());
  // Filled with DISPID_UNKNOWN before the call, because its HRESULT is dropped: a name that isn't
  // found is recognised by this value. The first name is the member, the others are its
  // parameters.
  std::vector<DISPID> ids(names.size(), DISPID_UNKNOWN);
  d->GetIDsOfNames(IID_NULL, p.data(), static_cast<UINT>(p.size()), 0, ids.data());
  if (all) *all = ids;
  return ids[0];
}

VARIANT bstrVariant(const std::wstring& s) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_BSTR;
  v.bstrVal = SysAllocStringLen(s.data(), static_cast<UINT>(s.size()));
  return v;
}

void lateBoundDetails(const Library& lib) {
  ComPtr<IUnknown> object = create(lib.classOfInterface.at(L"_Drug"));
  ComPtr<IDispatch> drug;
  object->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(drug.put()));
  if (!drug) return;

  UINT count = 0;
  ComPtr<ITypeInfo> info;
  expect(drug->GetTypeInfoCount(&count) == S_OK && count == 1, "GetTypeInfoCount is 1");
  TYPEATTR* ta = nullptr;
  expect(drug->GetTypeInfo(0, 0, info.put()) == S_OK && info && info->GetTypeAttr(&ta) == S_OK &&
             IsEqualGUID(ta->guid, lib.interfaces.at(L"_Drug").iid),
         "GetTypeInfo describes _Drug");
  if (ta) info->ReleaseTypeAttr(ta);

  // ListChargeSlip("260101", "", "x"): the third argument is rgvarg[0].
  VARIANT args[3] = {bstrVariant(L"x"), bstrVariant(L""), bstrVariant(L"260101")};
  DISPPARAMS p{args, nullptr, 3, 0};
  UINT argErr = 99;
  VARIANT result;
  VariantInit(&result);
  HRESULT hr = drug->Invoke(idOf(drug.get(), {L"ListChargeSlip"}), IID_NULL, 0, DISPATCH_METHOD, &p, &result,
                            nullptr, &argErr);
  expect(hr == DISP_E_TYPEMISMATCH && argErr == 0, "an unconvertible argument: puArgErr " + std::to_string(argErr));
  for (VARIANT& a : args) VariantClear(&a);

  std::vector<DISPID> ids;
  idOf(drug.get(), {L"SearchDrug", L"strLocationID", L"isCash"}, &ids);
  expect(ids[1] == 1 && ids[2] == 4, "parameter names resolve to their positions");
  expect(idOf(drug.get(), {L"SearchDrug", L"strNoSuchThing"}, &ids) != DISPID_UNKNOWN && ids[1] == DISPID_UNKNOWN,
         "an unknown parameter name");
  VARIANT named[2] = {bstrVariant(L"20"), bstrVariant(L"AMX500")};
  DISPID namedIds[1] = {9};
  DISPPARAMS np{named, namedIds, 2, 1};
  argErr = 99;
  hr = drug->Invoke(ids[0], IID_NULL, 0, DISPATCH_METHOD, &np, &result, nullptr, &argErr);
  expect(hr == DISP_E_PARAMNOTFOUND && argErr == 0, "a named argument beyond the parameters: " + hex(hr));
  for (VARIANT& a : named) VariantClear(&a);

  // A named DISPID that names no parameter of the member (DISPID_UNKNOWN is
  // what GetIDsOfNames gives a misspelt name) is refused at its rgvarg
  // index, and the member does not run: its value must not land in the
  // next parameter in line. DISPID_PROPERTYPUT names the value of a put,
  // once, and nothing else.
  const DISPID drugName = idOf(drug.get(), {L"DrugName"});
  struct NamedCase {
    const char* what;
    DISPID member;
    WORD flags;
    std::vector<DISPID> named;  // of rgvarg[0], rgvarg[1], ...; one positional "260101" follows for a method
    UINT argErr;
  };
  const DISPID listChargeSlip = idOf(drug.get(), {L"ListChargeSlip"});
  const NamedCase namedCases[] = {
      {"DISPID_UNKNOWN", listChargeSlip, DISPATCH_METHOD, {DISPID_UNKNOWN}, 0},
      {"DISPID -7", listChargeSlip, DISPATCH_METHOD, {-7}, 0},
      {"DISPID_PROPERTYPUT on a method", listChargeSlip, DISPATCH_METHOD, {DISPID_PROPERTYPUT}, 0},
      {"DISPID_PROPERTYPUT twice on a put", drugName, DISPATCH_PROPERTYPUT, {DISPID_PROPERTYPUT, DISPID_PROPERTYPUT}, 1},
      {"DISPID_UNKNOWN beside a put's value", drugName, DISPATCH_PROPERTYPUT, {DISPID_PROPERTYPUT, DISPID_UNKNOWN}, 1},
  };
  for (const NamedCase& c : namedCases) {
    std::vector<VARIANT> rgvarg;
    for (size_t i = 0; i < c.named.size(); ++i) rgvarg.push_back(bstrVariant(L"2"));
    if (c.flags == DISPATCH_METHOD) rgvarg.push_back(bstrVariant(L"260101"));
    std::vector<DISPID> ids = c.named;
    DISPPARAMS cp{rgvarg.data(), ids.data(), static_cast<UINT>(rgvarg.size()), static_cast<UINT>(ids.size())};
    argErr = 99;
    hr = drug->Invoke(c.member, IID_NULL, 0, c.flags, &cp, &result, nullptr, &argErr);
    expect(hr == DISP_E_PARAMNOTFOUND && argErr == c.argErr && result.vt == VT_EMPTY,
           std::string("a named argument of ") + c.what + " is refused: " + hex(hr) + ", puArgErr " +
               std::to_string(argErr));
    VariantClear(&result);
    for (VARIANT& a : rgvarg) VariantClear(&a);
  }
  VARIANT unchanged;
  expect(lateGet(drug.get(), drugName, unchanged) == S_OK && unchanged.vt == VT_BSTR &&
             textOf(unchanged.bstrVal).empty(),
         "a refused put stores nothing");
  VariantClear(&unchanged);

  // A let whose value is a reference to the caller's variable.
  BSTR caller = SysAllocString(L"by reference");
  VARIANT value = byRef(VT_BSTR, &caller);
  DISPID put = DISPID_PROPERTYPUT;
  DISPPARAMS pp{&value, &put, 1, 1};
  expect(drug->Invoke(drugName, IID_NULL, 0, DISPATCH_PROPERTYPUT, &pp, nullptr, nullptr, nullptr) == S_OK,
         "let through a VT_BYREF value");
  VARIANT back;
  expect(lateGet(drug.get(), drugName, back) == S_OK && back.vt == VT_BSTR && textOf(back.bstrVal) == L"by reference",
         "the value behind the reference is stored");
  expect(textOf(caller) == L"by reference", "the caller's variable is unchanged");
  VariantClear(&back);
  SysFreeString(caller);

  // A failing member's error as EXCEPINFO.
  ComPtr<IUnknown> clsObject = create(lib.classOfInterface.at(L"_Classification"));
  ComPtr<IDispatch> cls;
  clsObject->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(cls.put()));
  VARIANT code = bstrVariant(L"MED");
  DISPPARAMS cp{&code, nullptr, 1, 0};
  EXCEPINFO e{};
  hr = cls->Invoke(idOf(cls.get(), {L"Search"}), IID_NULL, 0, DISPATCH_METHOD, &cp, &result, &e, nullptr);
  expect(hr == DISP_E_EXCEPTION && e.scode == static_cast<SCODE>(0x8004270F) && e.wCode == 0 &&
             textOf(e.bstrSource) == L"Classification:Search Method" &&
             textOf(e.bstrDescription) == L"An unknown error has occurred!",
         "EXCEPINFO of a failing member");
  SysFreeString(e.bstrSource);
  SysFreeString(e.bstrDescription);
  SysFreeString(e.bstrHelpFile);
  VariantClear(&code);
}

// The module data exists once per apartment thread: a second thread starts
// unconnected while this one is connected, connects on its own, and its
// objects and connection go with the thread.
struct ApartmentRun {
  const Library* lib;
  const std::wstring* database;
  // Both defaults are the opposite of what apartments() expects, so a thread that stops before its
  // calls fails both checks.
  HRESULT unconnected = S_OK;
  HRESULT connected = E_FAIL;
};

DWORD WINAPI secondApartment(void* p) {
  auto& run = *static_cast<ApartmentRun*>(p);
  // The inner block makes all interface pointers release before CoUninitialize closes the
  // apartment they belong to.
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  {
    ComPtr<IUnknown> object = create(run.lib->classOfInterface.at(L"_Classification"));
    Slots cls(*run.lib, object.get(), L"_Classification");
    OwnedBstr code(L"MED");
    VARIANT_BOOL found = 0;
    run.unconnected = cls.call(L"Search", {bstrRef(&code.b), byRef(VT_BOOL, &found)});
    ComPtr<IUnknown> rootObject = create(run.lib->classOfInterface.at(L"_clsDrug"));
    Slots root(*run.lib, rootObject.get(), L"_clsDrug");
    OwnedBstr connection(L"Provider=SQLite;Data Source=" + *run.database);
    VARIANT_BOOL ok = 0;
    root.call(L"InitConnect", {bstrRef(&connection.b), byRef(VT_BOOL, &ok)});
    // The same object that failed above now has to succeed. It was created before InitConnect, so
    // this shows that it reaches the connection through the thread's data and not through a copy
    // taken at creation.
    run.connected = cls.call(L"Search", {bstrRef(&code.b), byRef(VT_BOOL, &found)});
    // A call that works but doesn't find "MED" is turned into S_FALSE, so the single comparison
    // with S_OK in apartments() covers both the connection and the data.
    if (SUCCEEDED(run.connected) && found != VARIANT_TRUE) run.connected = S_FALSE;
  }
  CoUninitialize();
  return 0;
}

// Calls a method as a compiled client does: the given arguments first, each
// omitted optional one filled from the library's default (an optional
// without default as its type's empty value), all by reference.
HRESULT callWithDefaults(IUnknown* itf, const Function& f, std::vector<VARIANT>& given) {
  // A trailing return value isn't an argument for the caller to give, so it is left out of the
  // count. f must have at least one parameter, because back() is read.
  const size_t declared = f.params.size() - ((f.params.back().paramdesc.wParamFlags & PARAMFLAG_FRETVAL) ? 1 : 0);
  // Sized in full before the loop: args stores pointers into these elements, and a vector that
  // grew on the way would leave them dangling.
  std::vector<VARIANT> values(declared);
  std::vector<VARIANT> args;
  for (size_t i = 0; i < declared; ++i) {
    const ELEMDESC& e = f.params[i];
    const VARTYPE vt = e.tdesc.vt == VT_PTR ? e.tdesc.lptdesc->vt : e.tdesc.vt;
    VARIANT& v = values[i];
    VariantInit(&v);
    if (i < given.size()) {
      // A copy, so neither the conversion below nor a slot that writes through its by-reference
      // argument changes the caller's value.
      VariantCopy(&v, &given[i]);
    } else if ((e.paramdesc.wParamFlags & PARAMFLAG_FHASDEFAULT) && e.paramdesc.pparamdescex) {
      VariantCopy(&v, &e.paramdesc.pparamdescex->varDefaultValue);
    } else {
      v.vt = VT_BSTR;
      v.bstrVal = SysAllocString(L"");
    }
    if (vt == VT_VARIANT) {
      args.push_back(byRef(VT_VARIANT, &v));
    } else {
      // The slot reads the memory behind the pointer as its declared type, so the value is
      // converted in place first. A parameter declared as VARIANT takes any type and keeps the
      // value as given.
      VariantChangeType(&v, &v, 0, vt);
      args.push_back(byRef(vt, &v.bstrVal));
    }
  }
  const HRESULT hr = callSlot(itf, f, args);
  for (VARIANT& v : values) VariantClear(&v);
  return hr;
}

VARIANT number(double d) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_R8;
  v.dblVal = d;
  return v;
}

// A thread that only uses the module data, with no root to tear it down:
// its connection goes when the thread ends, and nothing is left alive (or
// freed twice: the process must also end cleanly).
DWORD WINAPI moduleDataOnly(void* p) {
  const auto& lib = *static_cast<const Library*>(p);
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  {
    ComPtr<IUnknown> object = create(lib.classOfInterface.at(L"_Classification"));
    Slots cls(lib, object.get(), L"_Classification");
    OwnedBstr code(L"MED");
    VARIANT_BOOL found = 0;
    // The outcome isn't recorded, since the thread hasn't connected and Search is just a way to
    // make it set up its module data. What matters is the DllCanUnloadNow check in unloading()
    // after the thread has ended.
    cls.call(L"Search", {bstrRef(&code.b), byRef(VT_BOOL, &found)});
  }
  CoUninitialize();
  return 0;
}

void apartments(const Library& lib, const std::wstring& database) {

  ApartmentRun run{&lib, &database};
  HANDLE thread = CreateThread(nullptr, 0, &secondApartment, &run, 0, nullptr);
  if (!thread) {
    expect(false, "a second thread");
    return;
  }
  // A plain wait is enough here, because the second thread uses objects it created itself and
  // makes no call into this apartment. crossApartment has to wait differently.
  WaitForSingleObject(thread, INFINITE);
  CloseHandle(thread);
  expect(run.unconnected == static_cast<HRESULT>(0x8004270F),
         "a second apartment starts unconnected: " + hex(run.unconnected));
  expect(run.connected == S_OK, "and connects on its own: " + hex(run.connected));
  ComPtr<IUnknown> object = create(lib.classOfInterface.at(L"_Classification"));
  Slots cls(lib, object.get(), L"_Classification");
  OwnedBstr code(L"MED");
  VARIANT_BOOL found = 0;
  // Runs after the other thread has connected and ended, so a connection shared between threads,
  // or torn down with the wrong one, would make this search fail.
  expect(cls.call(L"Search", {bstrRef(&code.b), byRef(VT_BOOL, &found)}) == S_OK && found == VARIANT_TRUE,
         "this apartment keeps its own connection");
}

// Automation's way to say that an optional VARIANT argument was left out. It differs from an empty
// VARIANT, which is a value.
VARIANT missingArg() {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_ERROR;
  v.scode = DISP_E_PARAMNOTFOUND;
  return v;
}

// A returned list through the result set's own slots: filtered, sorted,
// searched, paged, read as an array, its fields enumerated and typed. The
// postings of 260101: AMX500, CTX1G, AMX500, CTX1G, PCM500, AML5.
void returnedList(const Library& lib, Slots& drug) {
  OwnedBstr idNum(L"260101"), none(L""), none2(L"");
  short option = 1;
  IDispatch* listPtr = nullptr;
  expect(drug.call(L"ListPostedDrugs", {bstrRef(&idNum.b), byRef(VT_I2, &option), bstrRef(&none.b),
                                        bstrRef(&none2.b), byRef(VT_DISPATCH, &listPtr)}) == S_OK &&
             listPtr,
         "ListPostedDrugs through its slot");
  if (!listPtr) return;
  ComPtr<IDispatch> list;
  *list.put() = listPtr;
  Slots rs(lib, list.get(), L"_Recordset");
  expect(static_cast<bool>(rs), "_Recordset through its IID");
  if (!rs) return;
  auto count = [&] {
    LONG n = -1;
    rs.get(L"RecordCount", VT_I4, n);
    return n;
  };
  auto position = [&] {
    LONG n = 0;
    rs.get(L"AbsolutePosition", VT_I4, n);
    return n;
  };

  OwnedBstr criteria(L"DrugCode = 'AMX500' OR DrugCode = 'AML5'");
  VARIANT filter;
  VariantInit(&filter);
  filter.vt = VT_BSTR;
  filter.bstrVal = criteria.b;
  expect(rs.call(L"Filter", {filter}, INVOKE_PROPERTYPUT, {VT_VARIANT}) == S_OK && count() == 3,
         "Filter through its put slot: " + std::to_string(count()));
  OwnedBstr sort(L"EntryID DESC");
  VARIANT sortArg;
  VariantInit(&sortArg);
  sortArg.vt = VT_BSTR;
  sortArg.bstrVal = sort.b;
  expect(rs.call(L"Sort", {sortArg}, INVOKE_PROPERTYPUT) == S_OK, "Sort through its put slot");
  OwnedBstr find(L"DrugCode = 'AMX500'");
  VARIANT findArg, skip, direction;
  VariantInit(&findArg);
  findArg.vt = VT_BSTR;
  findArg.bstrVal = find.b;
  VariantInit(&skip);
  skip.vt = VT_I4;
  skip.lVal = 0;
  VariantInit(&direction);
  direction.vt = VT_I4;
  direction.lVal = 1;
  // AML5 (6) first, then AMX500 3 and 1.
  expect(rs.call(L"Find", {findArg, skip, direction, missingArg()}, INVOKE_FUNC,
                 {VT_BSTR, VT_I4, VT_I4, VT_VARIANT}) == S_OK &&
             position() == 2,
         "Find through its slot: " + std::to_string(position()));

  VARIANT clear;
  VariantInit(&clear);
  clear.vt = VT_I4;
  clear.lVal = 0;
  rs.call(L"Filter", {clear}, INVOKE_PROPERTYPUT, {VT_VARIANT});
  VARIANT pageSize;
  VariantInit(&pageSize);
  pageSize.vt = VT_I4;
  pageSize.lVal = 4;
  LONG pages = 0;
  expect(count() == 6 && rs.call(L"PageSize", {pageSize}, INVOKE_PROPERTYPUT) == S_OK &&
             rs.get(L"PageCount", VT_I4, pages) == S_OK && pages == 2,
         "PageSize and PageCount through their slots");

  rs.call(L"MoveFirst", {});
  VARIANT rows, all;
  VariantInit(&rows);
  VariantInit(&all);
  all.vt = VT_I4;
  all.lVal = -1;
  const HRESULT got = rs.call(L"GetRows", {all, missingArg(), missingArg(), byRef(VT_VARIANT, &rows)}, INVOKE_FUNC,
                              {VT_I4, VT_VARIANT, VT_VARIANT, VT_VARIANT | VT_BYREF});
  LONG fields = -1, last = -1;
  if (got == S_OK && rows.vt == (VT_ARRAY | VT_VARIANT) && SafeArrayGetDim(rows.parray) == 2) {
    SafeArrayGetUBound(rows.parray, 1, &fields);
    SafeArrayGetUBound(rows.parray, 2, &last);
  }
  expect(got == S_OK && fields == 15 && last == 5, "GetRows through its slot: a 16 by 6 array (" + hex(got) + ")");
  if (fields == 15 && last == 5) {
    // EntryID 1 to 6 in the sort's order, descending.
    VARIANT cell;
    VariantInit(&cell);
    LONG at[2] = {3, 5};
    SafeArrayGetElement(rows.parray, at, &cell);
    expect(cell.vt == VT_BSTR && textOf(cell.bstrVal) == L"AMX500", "GetRows: the drug code of the last row");
    VariantClear(&cell);
  }
  VariantClear(&rows);

  // Fields, and For Each's enumerator behind _NewEnum.
  IDispatch* fieldsPtr = nullptr;
  expect(rs.call(L"Fields", {missingArg(), byRef(VT_DISPATCH, &fieldsPtr)}, INVOKE_PROPERTYGET,
                 {VT_VARIANT, VT_DISPATCH | VT_BYREF}) == S_OK &&
             fieldsPtr,
         "Fields through its slot");
  if (!fieldsPtr) return;
  ComPtr<IDispatch> fieldsObject;
  *fieldsObject.put() = fieldsPtr;
  Slots fieldSlots(lib, fieldsObject.get(), L"_Fields");
  IDispatch* enumPtr = nullptr;
  expect(fieldSlots.call(L"_NewEnum", {byRef(VT_DISPATCH, &enumPtr)}) == S_OK && enumPtr,
         "_NewEnum through its slot");
  if (!enumPtr) return;
  // The library has no class for the enumerator: it gives no type
  // information, and says so, while Fields, which the library describes,
  // gives its own.
  struct TypeInfoCase {
    const char* what;
    IDispatch* object;
    UINT count;
  };
  for (const TypeInfoCase& c : {TypeInfoCase{"the enumerator", enumPtr, 0}, TypeInfoCase{"Fields", fieldsPtr, 1}}) {
    UINT count = 99;
    ComPtr<ITypeInfo> info;
    const HRESULT counted = c.object->GetTypeInfoCount(&count);
    const HRESULT got = c.object->GetTypeInfo(0, 0, info.put());
    expect(counted == S_OK && count == c.count && (count == 1) == (got == S_OK && info),
           std::string(c.what) + ": GetTypeInfoCount " + std::to_string(count) + " and GetTypeInfo " + hex(got) +
               " agree");
  }
  ComPtr<IEnumVARIANT> enumerator;
  enumPtr->QueryInterface(IID_IEnumVARIANT, reinterpret_cast<void**>(enumerator.put()));
  enumPtr->Release();
  expect(static_cast<bool>(enumerator), "the enumerator answers IEnumVARIANT");
  if (!enumerator) return;
  std::vector<std::wstring> names;
  std::vector<LONG> types;
  VARIANT item;
  VariantInit(&item);
  ULONG fetched = 0;
  while (names.size() < 100 && enumerator->Next(1, &item, &fetched) == S_OK && fetched == 1) {
    if (item.vt == VT_DISPATCH && item.pdispVal) {
      Slots field(lib, item.pdispVal, L"_Field");
      BSTR name = nullptr;
      LONG type = -1;
      field.get(L"Name", VT_BSTR, name);
      field.get(L"Type", VT_I4, type);
      names.push_back(textOf(name));
      types.push_back(type);
      SysFreeString(name);
    }
    VariantClear(&item);
  }
  expect(names.size() == 16 && names[0] == L"EntryID" && names[3] == L"DrugCode",
         "IEnumVARIANT walks the fields in order: " + std::to_string(names.size()));
  expect(types.size() == 16 && types[0] == 3 && types[3] == 202 && types[5] == 5,
         "each field's Type through its slot: adInteger, adVarWChar, adDouble");
  ComPtr<IEnumVARIANT> again;
  expect(enumerator->Reset() == S_OK && enumerator->Skip(15) == S_OK && enumerator->Clone(again.put()) == S_OK &&
             again && again->Next(1, &item, &fetched) == S_OK && fetched == 1 &&
             again->Next(1, &item, &fetched) == S_FALSE,
         "Reset, Skip and Clone of the enumerator");
  VariantClear(&item);

  const HRESULT refused = rs.call(L"AddNew", {missingArg(), missingArg()}, INVOKE_FUNC, {VT_VARIANT, VT_VARIANT});
  expect(refused == static_cast<HRESULT>(0x800A0CB3), "AddNew through its slot refuses with 3251: " + hex(refused));
}

// Connects this thread and then works through the component in an order that matters: the lists
// and apartments() need the connection, and the posting that changes stock comes after the checks
// that read the demo data.
void mainJobs(const Library& lib, const std::wstring& database) {
  ComPtr<IUnknown> rootObject = create(lib.classOfInterface.at(L"_clsDrug"));
  Slots root(lib, rootObject.get(), L"_clsDrug");
  expect(static_cast<bool>(root), "_clsDrug through its IID");
  if (!root) return;
  OwnedBstr connection(L"Provider=SQLite;Data Source=" + database);
  VARIANT_BOOL connected = 0;
  expect(root.call(L"InitConnect", {bstrRef(&connection.b), byRef(VT_BOOL, &connected)}) == S_OK &&
             connected == VARIANT_TRUE,
         "InitConnect through its slot answers true as -1");

  IDispatch* drugPtr = nullptr;
  expect(root.get(L"Drug", VT_DISPATCH, drugPtr) == S_OK && drugPtr, "clsDrug.Drug through its slot");
  if (!drugPtr) return;
  // The next line stores the pointer through put(), which takes over the reference the slot
  // returned without adding one. drugPtr itself must therefore not be released.
  ComPtr<IDispatch> drugObject;
  *drugObject.put() = drugPtr;
  IDispatch* again = nullptr;
  root.get(L"Drug", VT_DISPATCH, again);
  expect(again == drugPtr, "the same Drug, the same pointer");
  // The second get returned another reference to the same object, so it is released separately.
  if (again) again->Release();

  Slots drug(lib, drugObject.get(), L"_Drug");
  OwnedBstr item(L"AMX500"), location(L"20"), idNum(L"260101");
  VARIANT_BOOL prompt = VARIANT_TRUE, cash = VARIANT_FALSE, found = 0;
  // Emptied so that the check below counts the messages of this one search. The prompt flag is
  // passed as true, and one warning is expected.
  g_messages.clear();
  expect(drug.call(L"SearchDrug", {bstrRef(&item.b), bstrRef(&location.b), byRef(VT_BOOL, &prompt),
                                   bstrRef(&idNum.b), byRef(VT_BOOL, &cash), byRef(VT_BOOL, &found)}) == S_OK &&
             found == VARIANT_TRUE,
         "SearchDrug through its slot");
  expect(g_messages.size() == 1 && g_messages[0] == L"Drug is nearly expiring.",
         "the warning of a nearly expiring item, recorded");
  expect(textOf(item.b) == L"AMX500" && prompt == VARIANT_TRUE, "by-reference arguments unchanged");

  BSTR name = nullptr;
  expect(drug.get(L"DrugName", VT_BSTR, name) == S_OK && textOf(name) == L"Amoxicillin 500 mg capsule",
         "DrugName through its slot");
  SysFreeString(name);

  IDispatch* inventPtr = nullptr;
  drug.get(L"Invent", VT_DISPATCH, inventPtr);
  ComPtr<IDispatch> invent;
  *invent.put() = inventPtr;
  Slots inv(lib, invent.get(), L"_Invent");
  double onHand = -1;
  expect(inv && inv.get(L"StockOnHand", VT_R8, onHand) == S_OK && onHand > 0, "Invent.StockOnHand through its slot");
  VARIANT late;
  // Reads the same property by the DISPID taken from the library and compares with ==, which is
  // right because both paths should deliver the same stored double.
  expect(lateGet(invent.get(), lib.interfaces.at(L"_Invent").find(L"StockOnHand", INVOKE_PROPERTYGET)->desc.memid,
                 late) == S_OK &&
             late.vt == VT_R8 && late.dblVal == onHand,
         "the same through IDispatch");
  DATE expiry = 0;
  expect(inv.get(L"ExpiryDate", VT_DATE, expiry) == S_OK && expiry > 0, "Invent.ExpiryDate through its slot");

  // A list, walked through the result set's own slots.
  OwnedBstr station(L"NS3");
  IDispatch* listPtr = nullptr;
  OwnedBstr inOut(L"I"), revenue(L"PH");
  expect(drug.call(L"ListPendingRequests", {bstrRef(&idNum.b), bstrRef(&station.b), bstrRef(&inOut.b),
                                            bstrRef(&revenue.b), byRef(VT_DISPATCH, &listPtr)}) == S_OK &&
             listPtr,
         "ListPendingRequests through its slot");
  if (listPtr) {
    ComPtr<IDispatch> list;
    *list.put() = listPtr;
    Slots rs(lib, list.get(), L"_Recordset");
    expect(static_cast<bool>(rs), "_Recordset through its IID");
    int rows = 0;
    VARIANT_BOOL eof = VARIANT_FALSE;
    // Ends at the last row, at the first failing get, or after 100 rows, so a MoveNext that
    // doesn't advance can't keep the program running.
    while (rs && rs.get(L"EOF", VT_BOOL, eof) == S_OK && eof == VARIANT_FALSE && rows < 100) {
      ++rows;
      rs.call(L"MoveNext", {});
    }
    LONG count = -1;
    expect(rs && rs.get(L"RecordCount", VT_I4, count) == S_OK, "RecordCount through its slot");
    expect(rows == 2 && count == 2, "two pending requests walked: " + std::to_string(rows));
  }
  // Expects exactly six postings for 260101, so it has to run before AppendStockCard is called
  // with that same number below.
  returnedList(lib, drug);

  IDispatch* slipPtr = nullptr;
  drug.get(L"ChargeSlip", VT_DISPATCH, slipPtr);
  ComPtr<IDispatch> slip;
  *slip.put() = slipPtr;
  Slots numbers(lib, slip.get(), L"_ChargeSlip");
  BSTR current = nullptr;
  expect(numbers && numbers.call(L"CurrentCashChargeSlip", {byRef(VT_BSTR, &current)}) == S_OK &&
             textOf(current) == L"PH8821",
         "CurrentCashChargeSlip through its slot");
  SysFreeString(current);

  // Has to follow InitConnect, since it checks that this thread stays connected while another one
  // starts without a connection.
  apartments(lib, database);

  // AppendStockCard with its fifteen required arguments, the other eighteen
  // from the library's defaults.
  const auto stockNow = [&] {
    // Searches again on each call, because inv shows the stock of the drug last looked up, which
    // was AMX500 before this. The prompt flag is false, so no expiry warning is asked for.
    OwnedBstr code(L"PCM500");
    VARIANT_BOOL ok = 0, no = VARIANT_FALSE;
    OwnedBstr empty(L"");
    drug.call(L"SearchDrug", {bstrRef(&code.b), bstrRef(&location.b), byRef(VT_BOOL, &no), bstrRef(&empty.b),
                              byRef(VT_BOOL, &no), byRef(VT_BOOL, &ok)});
    double stock = -1;
    inv.get(L"StockOnHand", VT_R8, stock);
    return stock;
  };
  const double before = stockNow();
  std::vector<VARIANT> given;
  // given follows the declared parameter order: five texts, three numbers, six texts and one
  // number make 15. With the 18 defaults that callWithDefaults fills in, this gives the 33
  // parameters checked below.
  for (const wchar_t* t : {L"0004512", L"260101", L"PCM500", L"12/22/2026", L"CS-0002"}) given.push_back(bstrVariant(t));
  for (double d : {10.0, 0.0, 8.5}) given.push_back(number(d));
  for (const wchar_t* t : {L"ph.reyes", L"Q6H", L"rn.santos", L"20", L"NS3", L"301"}) given.push_back(bstrVariant(t));
  given.push_back(number(1));
  const Function* append = lib.interfaces.at(L"_Drug").find(L"AppendStockCard", INVOKE_FUNC);
  expect(append && append->params.size() == 33, "AppendStockCard takes 33 parameters");
  if (append) {
    const HRESULT hr = callWithDefaults(drug.get(), *append, given);
    expect(hr == S_OK, "AppendStockCard through its slot with the library's defaults: " + hex(hr));
    // The 10 is the first of the three numbers in given. stockNow() looks the drug up afresh, so
    // the new figure comes from the data and not from a value kept since before.
    expect(stockNow() == before - 10, "the posting moved the stock by 10");
  }
  for (VARIANT& v : given) VariantClear(&v);

  // SearchDrug("SYR3", strLocationID:="30"): stocked only there.
  std::vector<DISPID> ids;
  idOf(drugObject.get(), {L"SearchDrug", L"strLocationID"}, &ids);
  // The named argument comes first in rgvarg and pairs with namedIds[0]; the positional "SYR3"
  // follows. The other parameters of SearchDrug are left out.
  VARIANT args[2] = {bstrVariant(L"30"), bstrVariant(L"SYR3")};
  DISPID namedIds[1] = {ids[1]};
  DISPPARAMS p{args, namedIds, 2, 1};
  VARIANT result;
  VariantInit(&result);
  VARIANT_BOOL inStock = 0;
  expect(drugObject->Invoke(ids[0], IID_NULL, 0, DISPATCH_METHOD, &p, &result, nullptr, nullptr) == S_OK &&
             result.vt == VT_BOOL && result.boolVal == VARIANT_TRUE &&
             drug.get(L"FoundInvent", VT_BOOL, inStock) == S_OK && inStock == VARIANT_TRUE,
         "a named argument: the location given by name");
  for (VARIANT& a : args) VariantClear(&a);
}

// Objects are apartment-threaded: a thread of the multithreaded apartment
// reaches one through the proxy that the registered type library gives the
// dual interface, slot calls and IDispatch alike.
struct CrossCall {
  const Library* lib;
  IStream* stream;
  std::wstring readBySlot;
  HRESULT putBySlot = E_FAIL;
  HRESULT invoke = E_FAIL;
  std::wstring source;
};

DWORD WINAPI otherApartment(void* p) {
  auto& run = *static_cast<CrossCall*>(p);
  CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  {
    ComPtr<IUnknown> proxy;
    const GUID iid = run.lib->interfaces.at(L"_Generic").iid;
    // Unmarshals the proxy and releases the stream in one step, so the stream is good for one call
    // and crossApartment doesn't release it again.
    if (SUCCEEDED(CoGetInterfaceAndReleaseStream(run.stream, iid, reinterpret_cast<void**>(proxy.put())))) {
      Slots generic(*run.lib, proxy.get(), L"_Generic");
      BSTR name = nullptr;
      if (generic && generic.get(L"GenericName", VT_BSTR, name) == S_OK) run.readBySlot = textOf(name);
      SysFreeString(name);
      VARIANT value = bstrVariant(L"from the other apartment");
      // Goes through the proxy's vtable at the same offset as on the real object. crossApartment
      // then reads the property directly to see that the value arrived.
      if (generic) run.putBySlot = generic.call(L"GenericName", {value}, INVOKE_PROPERTYPUT);
      VariantClear(&value);
      ComPtr<IDispatch> d;
      proxy->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(d.put()));
      VARIANT found;
      VariantInit(&found);
      VARIANT id;
      VariantInit(&id);
      id.vt = VT_I2;
      id.iVal = 12;
      DISPPARAMS args{&id, nullptr, 1, 0};
      EXCEPINFO e{};
      // Unconnected: the member re-raises the platform's error, which comes
      // back through the proxy with its source.
      run.invoke = d ? d->Invoke(idOf(d.get(), {L"Search"}), IID_NULL, 0, DISPATCH_METHOD, &args, &found, &e, nullptr)
                     : E_NOINTERFACE;
      // DISP_E_EXCEPTION just announces an error, so it is replaced by the member's code. If it is
      // still there in the final check, scode held no code of its own.
      if (run.invoke == DISP_E_EXCEPTION) run.invoke = e.scode;
      run.source = textOf(e.bstrSource);
      SysFreeString(e.bstrSource);
      SysFreeString(e.bstrDescription);
      SysFreeString(e.bstrHelpFile);
    }
  }
  CoUninitialize();
  return 0;
}

void crossApartment(const Library& lib) {
  ComPtr<IUnknown> object = create(lib.classOfInterface.at(L"_Generic"));
  Slots generic(lib, object.get(), L"_Generic");
  // Set before the interface is marshalled, so the other thread has a known text to read through
  // its proxy.
  VARIANT value = bstrVariant(L"in the home apartment");
  generic.call(L"GenericName", {value}, INVOKE_PROPERTYPUT);
  VariantClear(&value);
  CrossCall run{&lib, nullptr, {}, E_FAIL, E_FAIL, {}};
  const HRESULT marshalled =
      CoMarshalInterThreadInterfaceInStream(lib.interfaces.at(L"_Generic").iid, generic.get(), &run.stream);
  if (FAILED(marshalled)) {
    expect(false, "_Generic marshals to another apartment: " + hex(marshalled));
    return;
  }
  HANDLE thread = CreateThread(nullptr, 0, &otherApartment, &run, 0, nullptr);
  // The object lives in this single-threaded apartment, so calls from the other thread are carried
  // out by this one. Blocking in WaitForSingleObject would leave them unanswered, and both threads
  // would wait for each other.
  DWORD index = 0;
  // This apartment serves the calls while it waits.
  CoWaitForMultipleHandles(0, INFINITE, 1, &thread, &index);
  CloseHandle(thread);
  expect(run.readBySlot == L"in the home apartment", "a get slot through the proxy");
  expect(run.putBySlot == S_OK, "a put slot through the proxy: " + hex(run.putBySlot));
  BSTR name = nullptr;
  generic.get(L"GenericName", VT_BSTR, name);
  expect(textOf(name) == L"from the other apartment", "the put reached the object");
  SysFreeString(name);
  expect(FAILED(run.invoke) && run.invoke != DISP_E_EXCEPTION && run.source == L"Generic.Search",
         "IDispatch through the proxy, with the member's error: " + hex(run.invoke) + " from " + narrow(run.source));
}


// Runs a member late bound, with its arguments last first, and drops the
// result.
HRESULT runMember(IUnknown* object, const std::wstring& name, std::vector<VARIANT> rgvarg = {}) {
  ComPtr<IDispatch> d;
  object->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(d.put()));
  if (!d) return E_NOINTERFACE;
  DISPPARAMS p{rgvarg.data(), nullptr, static_cast<UINT>(rgvarg.size()), 0};
  VARIANT result;
  VariantInit(&result);
  const HRESULT hr = d->Invoke(idOf(d.get(), {name}), IID_NULL, 0, DISPATCH_METHOD, &p, &result, nullptr, nullptr);
  VariantClear(&result);
  for (VARIANT& a : rgvarg) VariantClear(&a);
  return hr;
}

// A thread whose module data a lone ChargeSlip made; it leaves its
// apartment once the object is gone and ends only when told to.
struct HeldModuleData {
  const Library* lib;
  HANDLE released;
  HANDLE end;
};

DWORD WINAPI holdModuleData(void* p) {
  auto& held = *static_cast<HeldModuleData*>(p);
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  {
    ComPtr<IUnknown> slip = create(held.lib->classOfInterface.at(L"_ChargeSlip"));
    if (slip) runMember(slip.get(), L"CurrentCashChargeSlip");
  }
  CoUninitialize();
  SetEvent(held.released);
  WaitForSingleObject(held.end, INFINITE);
  return 0;
}

// What a thread's module data holds is no client's: once a rootless object
// that made it anew is released, the DLL may go; and it stays mapped, the
// module data with it, until the threads that have some end.
void moduleDataIsNoClientsObject(const Library& lib, CanUnload canUnload, HMODULE dll,
                                 const std::wstring& dllPath) {
  {
    ComPtr<IUnknown> slip = create(lib.classOfInterface.at(L"_ChargeSlip"));
    expect(slip && FAILED(runMember(slip.get(), L"CurrentCashChargeSlip")),
           "a lone ChargeSlip's number fails unconnected");
  }
  expect(canUnload() == S_OK, "DllCanUnloadNow: S_OK after a lone ChargeSlip that ran a member");
  {
    ComPtr<IUnknown> drug;
    {
      ComPtr<IUnknown> root = create(lib.classOfInterface.at(L"_clsDrug"));
      ComPtr<IDispatch> rootDispatch;
      if (root) root->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(rootDispatch.put()));
      VARIANT child;
      if (rootDispatch && lateGet(root.get(), idOf(rootDispatch.get(), {L"Drug"}), child) == S_OK &&
          child.vt == VT_DISPATCH && child.pdispVal)
        child.pdispVal->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(drug.put()));
      VariantClear(&child);
    }
    expect(drug && FAILED(runMember(drug.get(), L"ListChargeSlip", {bstrVariant(L"260101")})),
           "a Drug that outlived its root lists, unconnected");
  }
  expect(canUnload() == S_OK, "DllCanUnloadNow: S_OK after a Drug that outlived its root");

  HeldModuleData held{&lib, CreateEventW(nullptr, TRUE, FALSE, nullptr), CreateEventW(nullptr, TRUE, FALSE, nullptr)};
  HANDLE thread = held.released && held.end ? CreateThread(nullptr, 0, &holdModuleData, &held, 0, nullptr) : nullptr;
  expect(thread != nullptr, "a thread that keeps its module data");
  if (thread) {
    WaitForSingleObject(held.released, INFINITE);
    expect(canUnload() == S_OK, "DllCanUnloadNow: S_OK while another thread keeps module data");
    // COM's reference and this program's go; the threads' module data, this
    // one's and the other's, keep the DLL mapped.
    CoFreeUnusedLibrariesEx(0, 0);
    FreeLibrary(dll);
    expect(GetModuleHandleW(dllPath.c_str()) == dll, "the DLL stays mapped while threads keep module data");
    SetEvent(held.end);
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
  }
  if (held.released) CloseHandle(held.released);
  if (held.end) CloseHandle(held.end);
}

void unloading(const Library& lib, CanUnload canUnload) {
  // Holds only if each pointer taken in the earlier checks has been released, so this function
  // must run after them, and a reference leaked anywhere before shows up here.
  expect(canUnload() == S_OK, "DllCanUnloadNow: S_OK once everything is released");
  if (HANDLE t = CreateThread(nullptr, 0, &moduleDataOnly, const_cast<Library*>(&lib), 0, nullptr)) {
    WaitForSingleObject(t, INFINITE);
    CloseHandle(t);
  }
  expect(canUnload() == S_OK, "DllCanUnloadNow: S_OK after a thread ended with its module data");
  {
    ComPtr<IUnknown> object = create(lib.classOfInterface.at(L"_Generic"));
    expect(canUnload() == S_FALSE, "DllCanUnloadNow: S_FALSE while an object lives");
  }
  expect(canUnload() == S_OK, "DllCanUnloadNow: S_OK after the last release");
  ComPtr<IClassFactory> factory;
  CoGetClassObject(lib.classOfInterface.at(L"_Generic"), CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory,
                   reinterpret_cast<void**>(factory.put()));
  expect(static_cast<bool>(factory), "a class factory");
  if (!factory) return;
  factory->LockServer(TRUE);
  // The factory is let go before the check, so that S_FALSE is due to the lock and not to a
  // factory that is still alive.
  factory = ComPtr<IClassFactory>();
  expect(canUnload() == S_FALSE, "DllCanUnloadNow: S_FALSE while the server is locked");
  CoGetClassObject(lib.classOfInterface.at(L"_Generic"), CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory,
                   reinterpret_cast<void**>(factory.put()));
  // The lock belongs to the server and not to the factory object that set it, so a newly fetched
  // factory can undo it. Each LockServer(TRUE) needs one matching FALSE.
  factory->LockServer(FALSE);
  factory = ComPtr<IClassFactory>();
  expect(canUnload() == S_OK, "DllCanUnloadNow: S_OK after the lock is released");
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: comclient PATH\\Quillmere.dll PATH\\demo.db\n");
    return 2;
  }
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  // The module COM loads for the registered classes is this one.
  HMODULE dll = LoadLibraryW(argv[1]);
  expect(dll != nullptr, "the DLL loads");
  if (!dll) return 1;
  auto canUnload = reinterpret_cast<CanUnload>(reinterpret_cast<void*>(GetProcAddress(dll, "DllCanUnloadNow")));
  expect(canUnload != nullptr, "the DLL's exports");
  expect(GetProcAddress(dll, "QuillmereRecordMessages") == nullptr, "no test-only export in the DLL");
  const bool recording =
      redirectImport(dll, "user32.dll", "MessageBoxW", reinterpret_cast<void*>(&recordMessageBox));
  expect(recording, "the DLL imports user32!MessageBoxW, now recorded");
  if (!canUnload || !recording) return 1;
  {
    Library lib = readLibrary(argv[1]);
    expect(lib.classOrder.size() == 10, "ten classes in the type library");
    if (lib.classOrder.size() == 10) {
      errorsThroughSlots(lib);
      lateBoundDetails(lib);
      crossApartment(lib);
      everyProperty(lib);
      mainJobs(lib, argv[2]);
      unloading(lib, canUnload);
      // Last: it lets go of the DLL.
      moduleDataIsNoClientsObject(lib, canUnload, dll, argv[1]);
    }
  }
  CoUninitialize();
  std::printf("comclient (%d-bit): %d passed, %d failed\n", static_cast<int>(sizeof(void*) * 8), g_passed, g_failed);
  return g_failed == 0 ? 0 : 1;
}
