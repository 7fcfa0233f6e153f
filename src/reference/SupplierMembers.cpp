// The automation interface of Supplier (_Supplier): its members in slot order, with
// the DISPIDs and parameters clients bind to.
#include "automation/Classes.h"
#include "automation/MemberTable.h"
#include "quillmere/Supplier.h"

namespace quillmere {

namespace automation {

namespace {

constexpr Param kListParams[] = {
    optional(u"strSearchString", ValueType::Text, DefaultValue::ofText(u"")),
};

constexpr Param kSearchParams[] = {
    required(u"strSupplierCode", ValueType::Text),
};

constexpr Member kSupplierMembers[] = {
    letGet<&Supplier::setStatus, &Supplier::Status>(u"Status", 0x68030015, ValueType::Bool),
    letGet<&Supplier::setSupplierName, &Supplier::SupplierName>(u"SupplierName", 0x68030014,
                                                                ValueType::Text),
    letGet<&Supplier::setSupplierCode, &Supplier::SupplierCode>(u"SupplierCode", 0x68030013,
                                                                ValueType::Text),
    method<&Supplier::List>(u"List", 0x60030016, ValueType::Object, kListParams),
    method<&Supplier::Search>(u"Search", 0x60030017, ValueType::Bool, kSearchParams),
    getOnly<&Supplier::ClassDebugID>(u"ClassDebugID", 0x68030012, ValueType::Variant),
};

}  // namespace

constexpr ClassInfo kSupplierClass{u"Supplier",
                                   u"_Supplier",
                                   "{23B96E19-1A8E-431B-97B1-B5476D83EF0E}"_guid,
                                   "{D46EDED2-4354-4784-AAB9-6CC66E9F7D31}"_guid,
                                   kSupplierMembers,
                                   [] { return RefPtr<Object>(makeRef<Supplier>()); }};

}  // namespace automation

const automation::ClassInfo* Supplier::classInfo() const noexcept {
  return &automation::kSupplierClass;
}

}  // namespace quillmere
