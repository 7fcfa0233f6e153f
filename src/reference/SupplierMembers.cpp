// The automation interface of Supplier (_Supplier): its members in slot order, with
// the DISPIDs and parameters clients bind to.
#include "automation/Classes.h"
#include "automation/MemberTable.h"
#include "quillmere/Supplier.h"
#include "reference/SupplierMembers.h"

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
#define VALUE(...) QUILLMERE_VALUE_ROW(Supplier, __VA_ARGS__)
#define CHILD(...) QUILLMERE_CHILD_ROW(Supplier, __VA_ARGS__)
    QUILLMERE_SUPPLIER_MEMBERS(VALUE, CHILD, QUILLMERE_MEMBER_ROW)
#undef VALUE
#undef CHILD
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
