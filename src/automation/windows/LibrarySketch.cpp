// A sketch of the component's library, used only while the automation
// member tables are not part of the build (the build picks
// LibraryFromTables.cpp once they are). The classes carry their identities
// and a few interfaces carry members, enough to drive the whole pipeline:
// generator, embedding, registration, readback.
#include "TypeLibModel.h"

namespace quillmere::com {
namespace {

TypeRef type(ComType t) { return TypeRef{t, {}}; }

ParamModel required(Text name, ComType t) { return ParamModel{std::move(name), type(t), true, false, {}}; }
ParamModel optionalWith(Text name, ComType t, Variant def) {
  return ParamModel{std::move(name), type(t), true, true, std::move(def)};
}

SlotModel method(Text name, std::int32_t dispid, std::vector<ParamModel> params, ComType result) {
  return SlotModel{std::move(name), dispid, SlotKind::Method, std::move(params), type(result)};
}
SlotModel get(Text name, std::int32_t dispid, ComType result) {
  return SlotModel{std::move(name), dispid, SlotKind::PropertyGet, {}, type(result)};
}
SlotModel let(Text name, std::int32_t dispid, ComType value) {
  return SlotModel{std::move(name), dispid, SlotKind::PropertyPut, {ParamModel{u"", type(value), false, false, {}}},
                   type(ComType::Void)};
}

SlotModel getRef(Text name, std::int32_t dispid, Text className) {
  return SlotModel{std::move(name), dispid, SlotKind::PropertyGet, {}, TypeRef{ComType::Interface, className}};
}
SlotModel setRef(Text name, std::int32_t dispid, Text className) {
  return SlotModel{std::move(name), dispid, SlotKind::PropertyPutRef,
                   {ParamModel{u"", TypeRef{ComType::Interface, className}, false, false, {}}}, type(ComType::Void)};
}

ClassModel cls(Text name, Text clsid, Text iid, std::vector<SlotModel> slots = {}) {
  Text progId = u"Quillmere." + name;
  Text interfaceName = u"_" + name;
  return ClassModel{std::move(name), std::move(interfaceName), std::move(clsid), std::move(iid),
                    std::move(progId), std::move(slots)};
}

LibraryModel build() {
  LibraryModel lib;
  lib.name = u"Quillmere";
  lib.libid = u"{42CDBC10-1767-4579-8997-FEB43FB38D34}";
  lib.majorVersion = 5;
  lib.minorVersion = 0;
  lib.lcid = 0x0409;
  lib.classes = {
      cls(u"Classification", u"{6F9DC2C3-2D05-4195-8AEA-51314E73B860}", u"{E139EF55-CD22-4DEB-A748-2E0D95391C02}"),
      cls(u"clsDrug", u"{E69BD5C9-6A6B-4548-9CFC-E221BB334E23}", u"{B4BF6382-F744-4236-A4B6-3B5E43D55694}",
          {method(u"InitConnect", 0x60030009, {required(u"strConnection", ComType::Text)}, ComType::Bool),
           getRef(u"Drug", 0x68030008, u"Drug"), setRef(u"Drug", 0x68030008, u"Drug")}),
      cls(u"Drug", u"{154B674A-96B5-4ED4-B5E5-A9B99DE6D3B9}", u"{821A963C-47CF-4890-A6DB-E220B2178DD2}",
          {let(u"VAT", 0x680300C7, ComType::Double), get(u"VAT", 0x680300C7, ComType::Double),
           getRef(u"Generic", 0x680300D3, u"Generic"), setRef(u"Generic", 0x680300D3, u"Generic"),
           method(u"ListChargeSlip", 0x600300D6,
                  {required(u"strIdNum", ComType::Text), optionalWith(u"strRefNum", ComType::Text, Variant(Text())),
                   optionalWith(u"intOption", ComType::Int16, Variant(std::int16_t{1}))},
                  ComType::Object),
           method(u"AppendStockCard", 0x600300E1,
                  {required(u"dblQuantity", ComType::Double),
                   optionalWith(u"strRevenueID", ComType::Variant, Variant(Text(u"PH"))),
                   ParamModel{u"datReportDate", type(ComType::Text), true, true, {}}},
                  ComType::Void)}),
      cls(u"Supplier", u"{D46EDED2-4354-4784-AAB9-6CC66E9F7D31}", u"{23B96E19-1A8E-431B-97B1-B5476D83EF0E}",
          {let(u"Status", 0x68030015, ComType::Bool), get(u"Status", 0x68030015, ComType::Bool),
           let(u"SupplierName", 0x68030014, ComType::Text), get(u"SupplierName", 0x68030014, ComType::Text),
           let(u"SupplierCode", 0x68030013, ComType::Text), get(u"SupplierCode", 0x68030013, ComType::Text),
           method(u"List", 0x60030016, {optionalWith(u"strSearchString", ComType::Text, Variant(Text()))},
                  ComType::Object),
           method(u"Search", 0x60030017, {required(u"strSupplierCode", ComType::Text)}, ComType::Bool),
           get(u"ClassDebugID", 0x68030012, ComType::Variant)}),
      cls(u"UnitOfMeasure", u"{99A180DF-D739-47BA-8BC5-0146360756B5}", u"{E11810C3-EA0F-4993-9957-74848EE63788}"),
      cls(u"Invent", u"{DC43C4ED-C84D-462D-B89E-CF4896EC0DEF}", u"{C95CFDED-3284-46F9-8CCE-87788D9EA11A}",
          {getRef(u"Location", 0x68030068, u"Location"), setRef(u"Location", 0x68030068, u"Location"),
           method(u"Search", 0x60030089,
                  {required(u"strDrugID", ComType::Text), optionalWith(u"strLocationID", ComType::Text, Variant(Text(u"20"))),
                   optionalWith(u"IDNum", ComType::Text, Variant(Text())),
                   optionalWith(u"isCash", ComType::Bool, Variant(false))},
                  ComType::Bool)}),
      cls(u"Location", u"{F395F154-D521-49EA-9826-E88826D16774}", u"{A25350ED-EDF5-483D-88DA-D40676439F69}",
          {let(u"ExpiryDate", 0x6803007D, ComType::Date), get(u"ExpiryDate", 0x6803007D, ComType::Date)}),
      cls(u"Clinic", u"{7D7755CD-6D86-4EAB-992A-055050AD4D19}", u"{95F0D751-212A-40B1-8FB3-AC165836CDE9}",
          {let(u"ClinicName", 0x68030006, ComType::Text), get(u"ClinicName", 0x68030006, ComType::Text),
           let(u"ClinicCode", 0x68030005, ComType::Text), get(u"ClinicCode", 0x68030005, ComType::Text),
           method(u"Search", 0x60030007, {required(u"strClinicCode", ComType::Text)}, ComType::Bool),
           get(u"ClassDebugID", 0x68030004, ComType::Variant)}),
      cls(u"ChargeSlip", u"{86510D34-CCC8-41B5-A736-AA23F6D67730}", u"{137664BF-0411-4728-B9B7-91C63AE49DE3}"),
      cls(u"Generic", u"{056DE30A-75AE-4935-9683-3A2D39FCEC40}", u"{596228C9-9FC4-44B1-9BBE-C8AD2387F718}"),
      cls(u"Fields", u"", u"{0AFC3BEA-D218-45F5-AE5F-DB25B17081AA}",
          {SlotModel{u"Item", 0, SlotKind::PropertyGet, {ParamModel{u"Index", type(ComType::Variant), false, false, {}}},
                     type(ComType::Object)},
           get(u"Count", 1, ComType::Int32)}),
  };
  return lib;
}

}  // namespace

const LibraryModel& componentLibrary() {
  static const LibraryModel lib = build();
  return lib;
}

}  // namespace quillmere::com
