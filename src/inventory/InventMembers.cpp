// The automation interface of Invent (_Invent): its members in slot order, with
// the DISPIDs and parameters clients bind to.
#include "automation/Classes.h"
#include "automation/MemberTable.h"
#include "inventory/InventMembers.h"
#include "quillmere/Invent.h"

namespace quillmere {

namespace automation {

namespace {

// Builds the constant description through which automation clients reach Invent: the parameter
// arrays feed the member table, the class record ties that table to the two GUIDs and a factory,
// and classInfo hands out the record. The arrays must stand before the table, because the Search
// and List rows of the shared member list refer to them by name.
constexpr Param kListParams[] = {
    optional(u"strSearch", ValueType::Text, DefaultValue::ofText(u"")),
};

// Only the drug ID is required. A client that passes just that searches location "20" with the
// cash flag false.
constexpr Param kSearchParams[] = {
    required(u"strDrugID", ValueType::Text),
    optional(u"strLocationID", ValueType::Text, DefaultValue::ofText(u"20")),
    optional(u"IDNum", ValueType::Text, DefaultValue::ofText(u"")),
    optional(u"isCash", ValueType::Bool, DefaultValue::ofBool(false)),
};

// The shared list is expanded here into table rows, where Invent.cpp expands the same list into
// accessors. VALUE and CHILD exist only for this one expansion, and their short names are released
// straight after it.
constexpr Member kInventMembers[] = {
#define VALUE(...) QUILLMERE_VALUE_ROW(Invent, __VA_ARGS__)
#define CHILD(...) QUILLMERE_CHILD_ROW(Invent, __VA_ARGS__)
    QUILLMERE_INVENT_MEMBERS(VALUE, CHILD, QUILLMERE_MEMBER_ROW)
#undef VALUE
#undef CHILD
};

}  // namespace

// The captureless lambda is the factory: each call makes a new Invent, whose constructor also
// creates its Location child and takes the next serial number of the calling thread.
constexpr ClassInfo kInventClass{u"Invent",
                                 u"_Invent",
                                 "{C95CFDED-3284-46F9-8CCE-87788D9EA11A}"_guid,
                                 "{DC43C4ED-C84D-462D-B89E-CF4896EC0DEF}"_guid,
                                 kInventMembers,
                                 [] { return RefPtr<Object>(makeRef<Invent>()); }};

}  // namespace automation

// The pointer refers to one constant record shared by every Invent, so callers must not free it.
const automation::ClassInfo* Invent::classInfo() const noexcept {
  return &automation::kInventClass;
}

}  // namespace quillmere
