// SPDX-License-Identifier: MIT
//
// tlbcheck: reads Quillmere.dll's embedded type library and version record
// back through the automation runtime and compares them with the library
// description the DLL was built from (names, DISPIDs, slot order, kinds,
// flags, parameter flags and defaults), plus the fixed identity of the
// library itself.
//
//   tlbcheck PATH\Quillmere.dll
//
// Prints each mismatch and a closing "N passed, N failed" line; exits 1 on
// any mismatch.
#include <windows.h>
#include <oleauto.h>

#include <cstdio>
#include <string>
#include <vector>

#include "ComPtr.h"
#include "TypeLibModel.h"
#include "quillmere/Version.h"

using namespace quillmere;
using namespace quillmere::com;

namespace {

// Both tallies are changed by expect alone; wmain prints them and derives the exit code from
// g_failed.
int g_passed = 0;
int g_failed = 0;

// Records a result and returns either way, so a caller whose next steps depend on the outcome has
// to test it again and leave by itself.
void expect(bool ok, const std::string& what) {
  if (ok) {
    ++g_passed;
  } else {
    ++g_failed;
    std::printf("FAIL: %s\n", what.c_str());
  }
}

std::string utf8(const Text& t) { return toUtf8(t); }
// Takes the length from SysStringLen rather than a terminator, so embedded nulls survive, and a
// null BSTR becomes an empty Text. The characters are copied; the caller still owns the BSTR and
// frees it.
Text text(BSTR b) { return b ? Text(reinterpret_cast<const char16_t*>(b), SysStringLen(b)) : Text(); }

GUID guidOf(const Text& t) {
  GUID g{};
  CLSIDFromString(reinterpret_cast<const wchar_t*>(t.c_str()), &g);
  return g;
}

// With the default MEMBERID_NIL this yields the type's own name, otherwise that of the member with
// the given id. If the call fails, name stays null and the result is an empty Text, which then
// fails the caller's comparison.
Text nameOf(ITypeInfo* ti, MEMBERID id = MEMBERID_NIL) {
  BSTR name = nullptr;
  ti->GetDocumentation(id, &name, nullptr, nullptr, nullptr);
  Text out = text(name);
  SysFreeString(name);
  return out;
}

INVOKEKIND invokeKind(SlotKind k) {
  switch (k) {
    case SlotKind::Method: return INVOKE_FUNC;
    case SlotKind::PropertyGet: return INVOKE_PROPERTYGET;
    case SlotKind::PropertyPut: return INVOKE_PROPERTYPUT;
    case SlotKind::PropertyPutRef: return INVOKE_PROPERTYPUTREF;
  }
  return INVOKE_FUNC;
}

// Type and value must both agree: a wanted Int32 of 1 matches VT_I4 holding 1, but not VT_I2
// holding 1. Kinds without a case count as a mismatch.
bool sameDefault(const VARIANT& v, const Variant& want) {
  switch (want.type()) {
    case VarType::Text:
      return v.vt == VT_BSTR && text(v.bstrVal) == want.text();
    case VarType::Int16: return v.vt == VT_I2 && v.iVal == want.int16();
    case VarType::Int32: return v.vt == VT_I4 && v.lVal == want.int32();
    // VARIANT_TRUE is -1, not 1, so the stored value is reduced to a truth value before it is
    // compared.
    case VarType::Bool: return v.vt == VT_BOOL && (v.boolVal != VARIANT_FALSE) == want.boolean();
    case VarType::Double: return v.vt == VT_R8 && v.dblVal == want.dbl();
    default: return false;
  }
}

// Whether a parameter's type description is the model's type, after
// stripping the by-reference or out pointer that the slot shape adds.
bool sameType(ITypeInfo* ti, const TYPEDESC& d, const TypeRef& t) {
  switch (t.type) {
    case ComType::Void: return d.vt == VT_VOID;
    case ComType::Text: return d.vt == VT_BSTR;
    case ComType::Int16: return d.vt == VT_I2;
    case ComType::Int32: return d.vt == VT_I4;
    case ComType::Double: return d.vt == VT_R8;
    case ComType::Bool: return d.vt == VT_BOOL;
    case ComType::Date: return d.vt == VT_DATE;
    case ComType::Variant: return d.vt == VT_VARIANT;
    case ComType::Object: return d.vt == VT_DISPATCH;
    // An interface is described as one pointer to a user-defined type, and is matched by name:
    // className Foo needs a target called _Foo. The hreftype has meaning only relative to the type
    // info it came from, which is why ti is passed along. A by-reference interface parameter has
    // two pointer levels, of which the caller strips the outer one first.
    case ComType::Interface: {
      if (d.vt != VT_PTR || d.lptdesc->vt != VT_USERDEFINED) return false;
      ComPtr<ITypeInfo> target;
      if (FAILED(ti->GetRefTypeInfo(d.lptdesc->hreftype, target.put()))) return false;
      return nameOf(target.get()) == u"_" + t.className;
    }
  }
  return false;
}

// Removes one pointer level and returns anything else unchanged. The reference points into the
// FUNCDESC's own memory, so it must not be used after ReleaseFuncDesc.
const TYPEDESC& pointee(const TYPEDESC& d) { return d.vt == VT_PTR ? *d.lptdesc : d; }

// Expects the vtable view of the interface. The index is at once the position in the model's slot
// list and the function index in the type info, so a reordered slot shows up as several mismatches
// here.
void checkSlot(ITypeInfo* ti, const ClassModel& c, size_t index, const SlotModel& slot) {
  const std::string at = utf8(c.interfaceName) + "." + utf8(slot.name) + " (slot " + std::to_string(index) + ")";
  FUNCDESC* fd = nullptr;
  if (FAILED(ti->GetFuncDesc(static_cast<UINT>(index), &fd))) {
    expect(false, at + ": no function description");
    return;
  }
  expect(fd->memid == slot.dispid, at + ": DISPID");
  expect(fd->invkind == invokeKind(slot.kind), at + ": kind");
  expect(fd->funckind == FUNC_PUREVIRTUAL || fd->funckind == FUNC_DISPATCH, at + ": function kind");
  // Seven entries come before the first slot: three from IUnknown and four from IDispatch. Slot 2
  // therefore sits at 9 * 8 = 72 in a 64-bit build and at 9 * 4 = 36 in a 32-bit one.
  expect(fd->oVft == static_cast<SHORT>((7 + index) * sizeof(void*)), at + ": vtable offset");
  expect(fd->elemdescFunc.tdesc.vt == VT_HRESULT, at + ": returns HRESULT");
  expect(nameOf(ti, fd->memid) == slot.name, at + ": name");

  const bool hasResult = slot.result.type != ComType::Void;
  const size_t declared = slot.params.size();
  // In the vtable view the function itself returns HRESULT, and a result becomes one more trailing
  // parameter: two declared parameters plus a result give a cParams of 3.
  expect(static_cast<size_t>(fd->cParams) == declared + (hasResult ? 1 : 0), at + ": parameter count");

  // GetNames puts the member's name in element 0 and the parameter names after it, so parameter p
  // is found at p + 1. If the call fails, got stays 0, the name checks fail and nothing is freed.
  BSTR names[64] = {};
  UINT got = 0;
  ti->GetNames(fd->memid, names, 64, &got);
  // Bounded by both counts, because a wrong parameter count has been recorded above without
  // stopping, and lprgelemdescParam holds just cParams entries.
  for (size_t p = 0; p < declared && p < static_cast<size_t>(fd->cParams); ++p) {
    const ParamModel& pm = slot.params[p];
    const std::string pat = at + " parameter " + (pm.name.empty() ? std::to_string(p) : utf8(pm.name));
    const ELEMDESC& e = fd->lprgelemdescParam[p];
    const USHORT flags = e.paramdesc.wParamFlags;
    const bool isValue = slot.kind == SlotKind::PropertyPut || slot.kind == SlotKind::PropertyPutRef;
    // The last parameter of a property put is the assigned value, for which GetNames supplies no
    // name. With one index and one value, declared is 2: p = 0 is compared and p = 1 is skipped.
    if (!isValue || p + 1 < declared) {
      expect(p + 1 < got && text(names[p + 1]) == pm.name, pat + ": name");
    }
    if (pm.byRef) {
      expect(e.tdesc.vt == VT_PTR && sameType(ti, pointee(e.tdesc), pm.type), pat + ": type, by reference");
      expect((flags & (PARAMFLAG_FIN | PARAMFLAG_FOUT)) == (PARAMFLAG_FIN | PARAMFLAG_FOUT), pat + ": in, out");
    } else {
      expect(sameType(ti, e.tdesc, pm.type), pat + ": type, by value");
      expect((flags & PARAMFLAG_FIN) != 0 && (flags & PARAMFLAG_FOUT) == 0, pat + ": in");
    }
    expect(((flags & PARAMFLAG_FOPT) != 0) == pm.optional, pat + ": optional");
    const bool hasDefault = (flags & PARAMFLAG_FHASDEFAULT) != 0;
    expect(hasDefault == pm.defaultValue.has_value(), pat + ": has a default");
    // The extended description is meaningful only when the has-default flag is set. A default
    // present on one side alone was already counted by the check above, so the values are compared
    // just when both exist.
    if (hasDefault && pm.defaultValue && e.paramdesc.pparamdescex) {
      expect(sameDefault(e.paramdesc.pparamdescex->varDefaultValue, *pm.defaultValue), pat + ": default value");
    }
  }
  // The strings from GetNames belong to the caller, and got tells how many were filled in.
  for (UINT n = 0; n < got; ++n) SysFreeString(names[n]);
  // The result is the last parameter. The cParams test keeps the index from becoming -1 when the
  // description has no parameters at all.
  if (hasResult && fd->cParams > 0) {
    const ELEMDESC& r = fd->lprgelemdescParam[fd->cParams - 1];
    const USHORT flags = r.paramdesc.wParamFlags;
    expect((flags & (PARAMFLAG_FOUT | PARAMFLAG_FRETVAL)) == (PARAMFLAG_FOUT | PARAMFLAG_FRETVAL), at + ": retval");
    expect(r.tdesc.vt == VT_PTR && sameType(ti, pointee(r.tdesc), slot.result), at + ": result type");
  }
  ti->ReleaseFuncDesc(fd);
}

// Examines both views of one dual interface: ti as handed out by the library, and the vtable view
// obtained from it. Identity is compared on both, slots on the vtable view, and name lookup on ti.
void checkInterface(ITypeInfo* ti, const ClassModel& c) {
  const std::string at = utf8(c.interfaceName);
  TYPEATTR* ta = nullptr;
  ti->GetTypeAttr(&ta);
  // The runtime hands out a dual interface as its dispatch view first; the
  // automation-compatible flag belongs to the vtable view only.
  const WORD dispatchFlags = TYPEFLAG_FHIDDEN | TYPEFLAG_FDUAL | TYPEFLAG_FNONEXTENSIBLE | TYPEFLAG_FDISPATCHABLE;
  const WORD vtableFlags = dispatchFlags | TYPEFLAG_FOLEAUTOMATION;
  expect(IsEqualGUID(ta->guid, guidOf(c.iid)), at + ": IID");
  expect(ta->typekind == TKIND_DISPATCH, at + ": dispatch view first");
  // Masking before comparing means each listed flag must be set, while additional flags are
  // tolerated.
  expect((ta->wTypeFlags & dispatchFlags) == dispatchFlags, at + ": dual, hidden, nonextensible, dispatchable");
  ti->ReleaseTypeAttr(ta);

  // Early binders read the vtable half of a dual interface.
  ComPtr<ITypeInfo> vtable;
  HREFTYPE ref = 0;
  // Index -1 is the automation convention for asking a dual interface for its other view. If that
  // fails, ti itself stands in, so the checks below still have a type info to read and a dispatch
  // view is reported by the TKIND_INTERFACE check.
  if (FAILED(ti->GetRefTypeOfImplType(static_cast<UINT>(-1), &ref)) ||
      FAILED(ti->GetRefTypeInfo(ref, vtable.put()))) {
    vtable = ComPtr<ITypeInfo>(ti);
  }
  vtable->GetTypeAttr(&ta);
  expect(ta->typekind == TKIND_INTERFACE, at + ": vtable view is an interface");
  expect((ta->wTypeFlags & vtableFlags) == vtableFlags,
         at + ": vtable view dual, hidden, nonextensible, oleautomation, dispatchable");
  expect(IsEqualGUID(ta->guid, guidOf(c.iid)), at + ": vtable view IID");
  expect(static_cast<size_t>(ta->cFuncs) == c.slots.size(), at + ": slot count");
  // cFuncs counts the interface's own functions, whereas cbSizeVft includes the seven inherited
  // entries: three slots give 10 * 8 = 80 bytes in a 64-bit build.
  expect(ta->cbSizeVft == static_cast<WORD>((7 + c.slots.size()) * sizeof(void*)), at + ": vtable size");
  expect(ta->cImplTypes == 1, at + ": one base interface");
  vtable->ReleaseTypeAttr(ta);
  ComPtr<ITypeInfo> base;
  if (SUCCEEDED(vtable->GetRefTypeOfImplType(0, &ref)) && SUCCEEDED(vtable->GetRefTypeInfo(ref, base.put()))) {
    expect(nameOf(base.get()) == u"IDispatch", at + ": derives from IDispatch");
  } else {
    expect(false, at + ": derives from IDispatch");
  }
  // The vtable view is passed, not ti: the dispatch view presents results as plain return values
  // and also lists inherited members, which would upset the indexes and parameter counts checkSlot
  // relies on.
  for (size_t s = 0; s < c.slots.size(); ++s) checkSlot(vtable.get(), c, s, c.slots[s]);

  // Late binders resolve names through the dispatch view; a name the class
  // lacks (ClassDebugID on _Generic) must stay unknown.
  for (const SlotModel& slot : c.slots) {
    LPOLESTR name = const_cast<LPOLESTR>(reinterpret_cast<const wchar_t*>(slot.name.c_str()));
    MEMBERID id = MEMBERID_NIL;
    expect(SUCCEEDED(ti->GetIDsOfNames(&name, 1, &id)) && id == slot.dispid,
           at + ": name " + utf8(slot.name) + " resolves to its DISPID");
  }
  bool hasDebugId = false;
  for (const SlotModel& slot : c.slots) hasDebugId = hasDebugId || slot.name == u"ClassDebugID";
  if (!hasDebugId) {
    LPOLESTR name = const_cast<LPOLESTR>(L"ClassDebugID");
    MEMBERID id = MEMBERID_NIL;
    // The exact code is required; a lookup failing for another reason counts as a mismatch.
    expect(ti->GetIDsOfNames(&name, 1, &id) == DISP_E_UNKNOWNNAME, at + ": ClassDebugID is an unknown name");
  }
}

void checkClass(ITypeInfo* ti, const ClassModel& c) {
  const std::string at = utf8(c.name);
  TYPEATTR* ta = nullptr;
  ti->GetTypeAttr(&ta);
  expect(ta->typekind == TKIND_COCLASS, at + ": is a class");
  expect(IsEqualGUID(ta->guid, guidOf(c.clsid)), at + ": CLSID");
  expect((ta->wTypeFlags & TYPEFLAG_FCANCREATE) != 0, at + ": creatable");
  expect(ta->cImplTypes == 1, at + ": one interface");
  ti->ReleaseTypeAttr(ta);
  INT implFlags = 0;
  ti->GetImplTypeFlags(0, &implFlags);
  // Compared for equality rather than masked, so a source or restricted flag on the single
  // implemented interface fails too.
  expect(implFlags == IMPLTYPEFLAG_FDEFAULT, at + ": default interface, no events");
  HREFTYPE ref = 0;
  ComPtr<ITypeInfo> itf;
  if (SUCCEEDED(ti->GetRefTypeOfImplType(0, &ref)) && SUCCEEDED(ti->GetRefTypeInfo(ref, itf.put()))) {
    expect(nameOf(itf.get()) == c.interfaceName, at + ": implements " + utf8(c.interfaceName));
  } else {
    expect(false, at + ": implements " + utf8(c.interfaceName));
  }
}

void checkLibrary(const std::wstring& dll) {
  const LibraryModel& lib = componentLibrary();
  ComPtr<ITypeLib> tlb;
  // REGKIND_NONE loads the library without registering it, so running the check leaves the
  // registry alone.
  HRESULT hr = LoadTypeLibEx(dll.c_str(), REGKIND_NONE, tlb.put());
  expect(SUCCEEDED(hr), "the DLL's first TYPELIB resource loads");
  if (FAILED(hr)) return;

  TLIBATTR* la = nullptr;
  tlb->GetLibAttr(&la);
  expect(IsEqualGUID(la->guid, guidOf(u"{42CDBC10-1767-4579-8997-FEB43FB38D34}")), "library: LIBID");
  expect(la->wMajorVerNum == 5 && la->wMinorVerNum == 0, "library: version 5.0");
  expect(la->lcid == 0x0409, "library: locale 0x0409");
  // The expected kind follows the pointer size of this program, so tlbcheck has to be built with
  // the same bitness as the DLL it examines.
  expect(la->syskind == (sizeof(void*) == 8 ? SYS_WIN64 : SYS_WIN32), "library: system kind of this build");
  tlb->ReleaseTLibAttr(la);

  BSTR name = nullptr, doc = nullptr, helpFile = nullptr;
  tlb->GetDocumentation(-1, &name, &doc, nullptr, &helpFile);
  expect(text(name) == u"Quillmere", "library: name Quillmere");
  expect(text(doc).empty() && text(helpFile).empty(), "library: no help string, no help file");
  SysFreeString(name);
  SysFreeString(doc);
  SysFreeString(helpFile);

  // Each interface, then its class when it has one.
  UINT expected = 0;
  // A class without a CLSID contributes its interface alone. Three classes, one of them without a
  // CLSID, give 2 + 1 + 2 = 5 types.
  for (const ClassModel& c : lib.classes) expected += c.clsid.empty() ? 1 : 2;
  expect(tlb->GetTypeInfoCount() == expected, "library: an interface per class, then its class");
  // Walks the library in step with the model, advancing once per type consumed. If the first class
  // has a CLSID and the second has none, they take 0 and 1, then 2, and the third starts at 3.
  // Running out of types ends the comparison early; the count check has already recorded that.
  UINT index = 0;
  for (const ClassModel& c : lib.classes) {
    if (index >= tlb->GetTypeInfoCount()) break;
    ComPtr<ITypeInfo> itf;
    tlb->GetTypeInfo(index, itf.put());
    expect(nameOf(itf.get()) == c.interfaceName, "type " + std::to_string(index) + " is " + utf8(c.interfaceName));
    checkInterface(itf.get(), c);
    ++index;
    if (c.clsid.empty() || index >= tlb->GetTypeInfoCount()) continue;
    ComPtr<ITypeInfo> cls;
    tlb->GetTypeInfo(index, cls.put());
    expect(nameOf(cls.get()) == c.name, "type " + std::to_string(index) + " is " + utf8(c.name));
    checkClass(cls.get(), c);
    ++index;
  }
}

// Looks a string up under language 0409 and code page 04B0, the same pair checkVersionRecord
// expects in the translation entry. An absent key gives the text (missing), which callers compare
// against.
std::wstring versionString(const std::vector<BYTE>& block, const wchar_t* key) {
  void* p = nullptr;
  UINT len = 0;
  std::wstring path = std::wstring(L"\\StringFileInfo\\040904B0\\") + key;
  if (!VerQueryValueW(block.data(), path.c_str(), &p, &len) || !p) return L"(missing)";
  // For string values the reported length includes the terminating null, which is dropped here; a
  // length of zero must not be decremented, as it is unsigned.
  return std::wstring(static_cast<const wchar_t*>(p), len ? len - 1 : 0);
}

void checkVersionRecord(const std::wstring& dll) {
  DWORD handle = 0;
  DWORD size = GetFileVersionInfoSizeW(dll.c_str(), &handle);
  expect(size > 0, "version record present");
  if (size == 0) return;
  // VerQueryValueW returns pointers into this buffer, so fixed and translation are usable only
  // while block exists and is not resized.
  std::vector<BYTE> block(size);
  GetFileVersionInfoW(dll.c_str(), 0, size, block.data());

  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT len = 0;
  VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &len);
  // The project's version, as quillmere/Version.h has it: MAJOR.MINOR.PATCH.0
  // in the fixed part, "MAJOR.MINOR.PATCH" in the strings.
  constexpr DWORD versionMS = (QUILLMERE_VERSION_MAJOR << 16) | QUILLMERE_VERSION_MINOR;
  constexpr DWORD versionLS = QUILLMERE_VERSION_PATCH << 16;
  const std::string version = QUILLMERE_VERSION_STRING;
  expect(fixed && fixed->dwFileVersionMS == versionMS && fixed->dwFileVersionLS == versionLS,
         "version: file " + version + ".0");
  expect(fixed && fixed->dwProductVersionMS == versionMS && fixed->dwProductVersionLS == versionLS,
         "version: product " + version + ".0");

  WORD* translation = nullptr;
  VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation), &len);
  // The length is in bytes, so 4 covers one language and code page pair; further pairs are not
  // looked at.
  expect(translation && len >= 4 && translation[0] == 0x0409 && translation[1] == 0x04B0,
         "version: translation 0x0409, 0x04B0");
  const std::wstring wideVersion(version.begin(), version.end());
  expect(versionString(block, L"FileVersion") == wideVersion, "version: FileVersion " + version);
  expect(versionString(block, L"ProductVersion") == wideVersion, "version: ProductVersion " + version);
  expect(versionString(block, L"ProductName") == L"Quillmere", "version: ProductName Quillmere");
  // Presence is enough here; the value is not compared.
  expect(versionString(block, L"OLESelfRegister") != L"(missing)", "version: OLESelfRegister");
}

void checkExports(const std::wstring& dll) {
  HMODULE m = LoadLibraryW(dll.c_str());
  expect(m != nullptr, "the DLL loads");
  if (!m) return;
  for (const char* name : {"DllRegisterServer", "DllUnregisterServer", "DllGetClassObject", "DllCanUnloadNow"}) {
    expect(GetProcAddress(m, name) != nullptr, std::string("exports ") + name);
  }
  auto canUnload = reinterpret_cast<HRESULT(WINAPI*)()>(reinterpret_cast<void*>(GetProcAddress(m, "DllCanUnloadNow")));
  // Nothing has been created from the DLL in checkExports, hence the expected S_OK. The call must
  // come before FreeLibrary, after which the pointer may no longer refer to loaded code.
  expect(canUnload && canUnload() == S_OK, "DllCanUnloadNow: S_OK with no object alive");
  FreeLibrary(m);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: tlbcheck PATH\\Quillmere.dll\n");
    // A usage error exits with 2, distinct from the 1 that reports mismatches.
    return 2;
  }
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  const std::wstring dll = argv[1];
  checkLibrary(dll);
  checkVersionRecord(dll);
  checkExports(dll);
  // The type library pointers are locals of checkLibrary and its helpers, so they are gone before
  // COM is shut down here.
  CoUninitialize();
  std::printf("tlbcheck (%d-bit): %d passed, %d failed\n", static_cast<int>(sizeof(void*) * 8), g_passed, g_failed);
  return g_failed == 0 ? 0 : 1;
}
