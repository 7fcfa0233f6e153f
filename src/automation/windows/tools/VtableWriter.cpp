// The dual vtables as C++ source, one function per slot.
//
// A slot of _Drug's ListChargeSlip comes out as
//
//   // _Drug.ListChargeSlip, method
//   HRESULT STDMETHODCALLTYPE Drug_3(ComObject* self, BSTR* a0, BSTR* a1, short* a2, IDispatch** r) {
//     if (!r) return E_POINTER;
//     clearOut(r);
//     return call(self, 1610809558, InvokeKind::Method,
//                 [&](Args& a) { a.text(a0); a.text(a1); a.int16(a2); },
//                 [&](const Variant& v) { return storeObject(v, r); });
//   }
//
// with the parameter shapes of TypeLibWriter: by reference as T*, by value
// as T, an object as IDispatch* (every interface of the component derives
// from it, so the pointer is the same), the result as the last pointer.
#include "VtableWriter.h"

#include <sstream>

namespace quillmere::com {
namespace {

struct TypeSpelling {
  const char* value;  // the C type by value
  const char* arg;    // the Args member that reads it
  const char* store;  // the store function of a result
};

TypeSpelling spellingOf(ComType t) {
  switch (t) {
    case ComType::Text: return {"BSTR", "text", "storeText"};
    case ComType::Int16: return {"short", "int16", "storeInt16"};
    case ComType::Int32: return {"LONG", "int32", "storeInt32"};
    case ComType::Double: return {"double", "dbl", "storeDouble"};
    case ComType::Bool: return {"VARIANT_BOOL", "boolean", "storeBool"};
    case ComType::Date: return {"DATE", "date", "storeDate"};
    case ComType::Variant: return {"VARIANT", "variant", "storeVariant"};
    case ComType::Object:
    case ComType::Interface: return {"IDispatch*", "object", "storeObject"};
    case ComType::Void: break;
  }
  return {"void", "", ""};
}

const char* nameOfKind(SlotKind k) {
  switch (k) {
    case SlotKind::Method: return "method";
    case SlotKind::PropertyGet: return "property get";
    case SlotKind::PropertyPut: return "property let";
    case SlotKind::PropertyPutRef: return "property set";
  }
  return "method";
}

const char* kindOf(SlotKind k) {
  switch (k) {
    case SlotKind::Method: return "InvokeKind::Method";
    case SlotKind::PropertyGet: return "InvokeKind::PropertyGet";
    case SlotKind::PropertyPut: return "InvokeKind::PropertyLet";
    case SlotKind::PropertyPutRef: return "InvokeKind::PropertySet";
  }
  return "InvokeKind::Method";
}

std::string identifierOf(const ClassModel& c) {
  std::string id;
  for (char16_t ch : c.name) {
    const bool plain = (ch >= u'a' && ch <= u'z') || (ch >= u'A' && ch <= u'Z') || (ch >= u'0' && ch <= u'9');
    id += plain ? static_cast<char>(ch) : '_';
  }
  return id;
}

void writeSlot(std::ostream& out, const std::string& fn, const ClassModel& c, const SlotModel& s) {
  out << "// " << toUtf8(c.interfaceName) << "." << toUtf8(s.name) << ", " << nameOfKind(s.kind) << "\n";
  out << "HRESULT STDMETHODCALLTYPE " << fn << "(ComObject* self";
  for (std::size_t i = 0; i < s.params.size(); ++i) {
    const ParamModel& p = s.params[i];
    const TypeSpelling t = spellingOf(p.type.type);
    // A VARIANT by value is read, never owned: the caller frees it.
    if (p.byRef) out << ", " << t.value << "* a" << i;
    else if (p.type.type == ComType::Variant) out << ", VARIANT a" << i;
    else out << ", " << t.value << " a" << i;
  }
  const bool hasResult = s.result.type != ComType::Void;
  if (hasResult) out << ", " << spellingOf(s.result.type).value << "* r";
  out << ") {\n";
  if (hasResult) out << "  if (!r) return E_POINTER;\n  clearOut(r);\n";
  out << "  return call(self, " << s.dispid << ", " << kindOf(s.kind) << ",\n";
  out << "              [&](Args&" << (s.params.empty() ? "" : " a") << ") {";
  for (std::size_t i = 0; i < s.params.size(); ++i)
    out << " a." << spellingOf(s.params[i].type.type).arg << "(a" << i << ");";
  out << " }";
  if (hasResult)
    out << ",\n              [&](const Variant& v) { return " << spellingOf(s.result.type).store << "(v, r); }";
  out << ");\n}\n\n";
}

}  // namespace

std::string dualVtablesSource(const LibraryModel& lib) {
  std::ostringstream out;
  out << "// Written by quillmere-tlbgen from the member tables: the dual vtables of\n"
         "// every interface of the "
      << toUtf8(lib.name) << " library, one function per slot in slot order.\n"
         "// Rebuilt with the type library; not edited by hand.\n"
         "#include \"DualSlots.h\"\n\n"
         "namespace quillmere::com {\n"
         "namespace {\n\n"
         "using namespace slots;\n\n"
         "template <class F>\n"
         "VtblEntry entry(F f) {\n"
         "  return reinterpret_cast<VtblEntry>(f);\n"
         "}\n\n";
  for (const ClassModel& c : lib.classes) {
    const std::string id = identifierOf(c);
    for (std::size_t s = 0; s < c.slots.size(); ++s) writeSlot(out, id + "_" + std::to_string(s), c, c.slots[s]);
    out << "const VtblEntry k" << id << "Vtbl[] = {\n"
        << "    entry(&objQueryInterface), entry(&objAddRef), entry(&objRelease), entry(&objGetTypeInfoCount),\n"
        << "    entry(&objGetTypeInfo), entry(&objGetIDsOfNames), entry(&objInvoke)";
    for (std::size_t s = 0; s < c.slots.size(); ++s) out << ",\n    entry(&" << id << "_" << s << ")";
    out << "};\n\n";
  }
  out << "const DualVtable kDualVtables[] = {\n";
  for (const ClassModel& c : lib.classes) {
    const std::string id = identifierOf(c);
    out << "    {u\"" << toUtf8(c.interfaceName) << "\", k" << id << "Vtbl, sizeof k" << id
        << "Vtbl / sizeof(VtblEntry)},\n";
  }
  out << "};\n\n"
         "}  // namespace\n\n"
         "std::span<const DualVtable> dualVtables() noexcept { return kDualVtables; }\n\n"
         "}  // namespace quillmere::com\n";
  return out.str();
}

}  // namespace quillmere::com
