// Writes Quillmere.tlb from the library description.
//
// Every type description is created first, in library order (each interface
// directly before its class), so that a member may name an interface that
// comes later in the library (the root's Drug property returns _Drug, whose
// class follows). Then each interface gets its slots and each class its one
// default interface.
//
// Shape of a slot, as automation clients of the component expect it:
//   method         HRESULT M([in, out] T1* a, [in, out, optional, defaultvalue(d)] T2* b, [out, retval] R* r)
//   property get   HRESULT P([out, retval] R* r)
//   property let   HRESULT P([in] T v)
//   property set   HRESULT P([in] _Class* v)
// (parameters passed by value, as a collection's index, are [in] T).
#include "TypeLibWriter.h"

#include <windows.h>
#include <oleauto.h>

#include <cstdio>
#include <deque>
#include <map>
#include <stdexcept>
#include <string>

#include "ComPtr.h"

namespace quillmere::com {
namespace {

void check(HRESULT hr, const char* step, const Text& subject = {}) {
  if (SUCCEEDED(hr)) return;
  char code[16];
  std::snprintf(code, sizeof code, "0x%08lX", static_cast<unsigned long>(hr));
  std::string what = std::string("type library: ") + step;
  if (!subject.empty()) what += " (" + toUtf8(subject) + ")";
  throw std::runtime_error(what + " failed with " + code);
}

LPOLESTR wide(const Text& t) { return const_cast<LPOLESTR>(reinterpret_cast<const wchar_t*>(t.c_str())); }

GUID guidOf(const Text& text) {
  GUID g;
  check(CLSIDFromString(wide(text), &g), "reading a GUID", text);
  return g;
}

// A VARIANT for a parameter's default value. Only the types the component's
// defaults use are needed.
void toVariant(const Variant& v, VARIANT& out) {
  VariantInit(&out);
  switch (v.type()) {
    case VarType::Text:
      out.vt = VT_BSTR;
      out.bstrVal = SysAllocStringLen(reinterpret_cast<const OLECHAR*>(v.text().data()),
                                      static_cast<UINT>(v.text().size()));
      break;
    case VarType::Int16:
      out.vt = VT_I2;
      out.iVal = v.int16();
      break;
    case VarType::Int32:
      out.vt = VT_I4;
      out.lVal = v.int32();
      break;
    case VarType::Double:
      out.vt = VT_R8;
      out.dblVal = v.dbl();
      break;
    case VarType::Bool:
      out.vt = VT_BOOL;
      out.boolVal = v.boolean() ? VARIANT_TRUE : VARIANT_FALSE;
      break;
    default:
      throw std::runtime_error("type library: a default value of an unsupported type");
  }
}

// References from one interface to the default interfaces of classes, added
// the first time a member needs one.
class InterfaceRefs {
 public:
  InterfaceRefs(ICreateTypeInfo* from, const LibraryModel& lib, const std::vector<ComPtr<ICreateTypeInfo>>& interfaces)
      : from_(from), lib_(lib), interfaces_(interfaces) {}

  HREFTYPE of(const Text& className) {
    if (auto it = refs_.find(className); it != refs_.end()) return it->second;
    for (size_t i = 0; i < lib_.classes.size(); ++i) {
      if (lib_.classes[i].name != className) continue;
      auto target = interfaces_[i].as<ITypeInfo>(IID_ITypeInfo);
      HREFTYPE ref = 0;
      check(from_->AddRefTypeInfo(target.get(), &ref), "referring to an interface", lib_.classes[i].interfaceName);
      return refs_[className] = ref;
    }
    throw std::runtime_error("type library: no class named " + toUtf8(className));
  }

 private:
  ICreateTypeInfo* from_;
  const LibraryModel& lib_;
  const std::vector<ComPtr<ICreateTypeInfo>>& interfaces_;
  std::map<Text, HREFTYPE> refs_;
};

// Storage for one FUNCDESC: type descriptions point at each other, and the
// runtime copies everything during AddFuncDesc, so the storage lives only
// as long as the call.
class FuncDescBuilder {
 public:
  explicit FuncDescBuilder(InterfaceRefs& refs) : refs_(refs) {}
  ~FuncDescBuilder() {
    for (auto& d : defaults_) VariantClear(&d.varDefaultValue);
  }

  TYPEDESC base(const TypeRef& t) {
    TYPEDESC d{};
    switch (t.type) {
      case ComType::Void: d.vt = VT_VOID; break;
      case ComType::Text: d.vt = VT_BSTR; break;
      case ComType::Int16: d.vt = VT_I2; break;
      case ComType::Int32: d.vt = VT_I4; break;
      case ComType::Double: d.vt = VT_R8; break;
      case ComType::Bool: d.vt = VT_BOOL; break;
      case ComType::Date: d.vt = VT_DATE; break;
      case ComType::Variant: d.vt = VT_VARIANT; break;
      case ComType::Object: d.vt = VT_DISPATCH; break;
      case ComType::Interface: {
        TYPEDESC& user = types_.emplace_back();
        user.vt = VT_USERDEFINED;
        user.hreftype = refs_.of(t.className);
        d.vt = VT_PTR;
        d.lptdesc = &user;
        break;
      }
    }
    return d;
  }

  TYPEDESC pointerTo(const TYPEDESC& target) {
    TYPEDESC d{};
    d.vt = VT_PTR;
    d.lptdesc = &types_.emplace_back(target);
    return d;
  }

  void addParam(const TYPEDESC& type, USHORT flags, const std::optional<Variant>& defaultValue = {}) {
    ELEMDESC e{};
    e.tdesc = type;
    e.paramdesc.wParamFlags = flags;
    if (defaultValue) {
      PARAMDESCEX& ex = defaults_.emplace_back();
      ex.cBytes = sizeof(PARAMDESCEX);
      toVariant(*defaultValue, ex.varDefaultValue);
      e.paramdesc.pparamdescex = &ex;
      e.paramdesc.wParamFlags |= PARAMFLAG_FHASDEFAULT;
    }
    params_.push_back(e);
  }

  FUNCDESC build(const SlotModel& slot, size_t index) {
    FUNCDESC fd{};
    fd.memid = slot.dispid;
    // The enumerator is for For Each, not for a browser's member list.
    if (slot.dispid == DISPID_NEWENUM) fd.wFuncFlags = FUNCFLAG_FRESTRICTED | FUNCFLAG_FHIDDEN;
    fd.funckind = FUNC_PUREVIRTUAL;
    fd.callconv = CC_STDCALL;
    fd.oVft = static_cast<SHORT>((7 + index) * sizeof(void*));
    fd.elemdescFunc.tdesc.vt = VT_HRESULT;
    switch (slot.kind) {
      case SlotKind::Method: fd.invkind = INVOKE_FUNC; break;
      case SlotKind::PropertyGet: fd.invkind = INVOKE_PROPERTYGET; break;
      case SlotKind::PropertyPut: fd.invkind = INVOKE_PROPERTYPUT; break;
      case SlotKind::PropertyPutRef: fd.invkind = INVOKE_PROPERTYPUTREF; break;
    }

    for (const ParamModel& p : slot.params) {
      USHORT flags = p.byRef ? PARAMFLAG_FIN | PARAMFLAG_FOUT : PARAMFLAG_FIN;
      if (p.optional) flags |= PARAMFLAG_FOPT;
      addParam(p.byRef ? pointerTo(base(p.type)) : base(p.type), flags,
               p.optional ? p.defaultValue : std::nullopt);
    }
    if (slot.result.type != ComType::Void) {
      addParam(pointerTo(base(slot.result)), PARAMFLAG_FOUT | PARAMFLAG_FRETVAL);
    }

    fd.cParams = static_cast<SHORT>(params_.size());
    fd.lprgelemdescParam = params_.empty() ? nullptr : params_.data();
    return fd;
  }

 private:
  InterfaceRefs& refs_;
  std::deque<TYPEDESC> types_;
  std::deque<PARAMDESCEX> defaults_;
  std::vector<ELEMDESC> params_;
};

// Names of a slot: the member, then its declared parameters. The new value
// of a put and an [out, retval] result stay unnamed.
void nameSlot(ICreateTypeInfo* info, UINT index, const SlotModel& slot) {
  std::vector<LPOLESTR> names{wide(slot.name)};
  size_t named = slot.params.size();
  if (slot.kind == SlotKind::PropertyPut || slot.kind == SlotKind::PropertyPutRef) named = named ? named - 1 : 0;
  for (size_t i = 0; i < named; ++i) names.push_back(wide(slot.params[i].name));
  check(info->SetFuncAndParamNames(index, names.data(), static_cast<UINT>(names.size())),
        "naming a member", slot.name);
}

}  // namespace

void writeTypeLibrary(const LibraryModel& lib, const std::wstring& path) {
  const SYSKIND syskind = sizeof(void*) == 8 ? SYS_WIN64 : SYS_WIN32;

  ComPtr<ICreateTypeLib2> tlb;
  check(CreateTypeLib2(syskind, path.c_str(), tlb.put()), "creating the library file");
  check(tlb->SetName(wide(lib.name)), "setting the library name");
  GUID libid = guidOf(lib.libid);
  check(tlb->SetGuid(libid), "setting the LIBID");
  check(tlb->SetVersion(lib.majorVersion, lib.minorVersion), "setting the version");
  check(tlb->SetLcid(lib.lcid), "setting the locale");

  ComPtr<ITypeLib> stdole;
  check(LoadRegTypeLib(IID_StdOle, 2, 0, LOCALE_NEUTRAL, stdole.put()), "loading stdole2.tlb");
  ComPtr<ITypeInfo> dispatchInfo;
  check(stdole->GetTypeInfoOfGuid(IID_IDispatch, dispatchInfo.put()), "finding IDispatch in stdole2.tlb");

  std::vector<ComPtr<ICreateTypeInfo>> interfaces(lib.classes.size());
  std::vector<ComPtr<ICreateTypeInfo>> coclasses(lib.classes.size());
  for (size_t i = 0; i < lib.classes.size(); ++i) {
    const ClassModel& c = lib.classes[i];
    check(tlb->CreateTypeInfo(wide(c.interfaceName), TKIND_INTERFACE, interfaces[i].put()), "creating an interface",
          c.interfaceName);
    if (!c.clsid.empty()) {
      check(tlb->CreateTypeInfo(wide(c.name), TKIND_COCLASS, coclasses[i].put()), "creating a class", c.name);
    }
  }

  for (size_t i = 0; i < lib.classes.size(); ++i) {
    const ClassModel& c = lib.classes[i];
    ICreateTypeInfo* itf = interfaces[i].get();
    check(itf->SetGuid(guidOf(c.iid)), "setting an IID", c.interfaceName);

    HREFTYPE dispatchRef = 0;
    check(itf->AddRefTypeInfo(dispatchInfo.get(), &dispatchRef), "referring to IDispatch", c.interfaceName);
    check(itf->AddImplType(0, dispatchRef), "deriving from IDispatch", c.interfaceName);
    check(itf->SetTypeFlags(TYPEFLAG_FHIDDEN | TYPEFLAG_FDUAL | TYPEFLAG_FNONEXTENSIBLE | TYPEFLAG_FOLEAUTOMATION |
                            TYPEFLAG_FDISPATCHABLE),
          "setting interface flags", c.interfaceName);

    InterfaceRefs refs(itf, lib, interfaces);
    for (size_t s = 0; s < c.slots.size(); ++s) {
      FuncDescBuilder builder(refs);
      FUNCDESC fd = builder.build(c.slots[s], s);
      check(itf->AddFuncDesc(static_cast<UINT>(s), &fd), "adding a member", c.slots[s].name);
      nameSlot(itf, static_cast<UINT>(s), c.slots[s]);
    }
    check(itf->LayOut(), "laying out an interface", c.interfaceName);
    if (c.clsid.empty()) continue;

    ICreateTypeInfo* coclass = coclasses[i].get();
    check(coclass->SetGuid(guidOf(c.clsid)), "setting a CLSID", c.name);
    check(coclass->SetTypeFlags(TYPEFLAG_FCANCREATE), "setting class flags", c.name);
    HREFTYPE itfRef = 0;
    auto itfInfo = interfaces[i].as<ITypeInfo>(IID_ITypeInfo);
    check(coclass->AddRefTypeInfo(itfInfo.get(), &itfRef), "referring to a default interface", c.name);
    check(coclass->AddImplType(0, itfRef), "adding a default interface", c.name);
    check(coclass->SetImplTypeFlags(0, IMPLTYPEFLAG_FDEFAULT), "marking a default interface", c.name);
    check(coclass->LayOut(), "laying out a class", c.name);
  }

  check(tlb->SaveAllChanges(), "saving the library");
}

}  // namespace quillmere::com
