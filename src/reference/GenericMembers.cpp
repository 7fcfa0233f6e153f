// The automation interface of Generic (_Generic), in slot order. Generic has
// no ClassDebugID, so a client asking for one gets the unknown-name failure.
#include "automation/Classes.h"
#include "automation/MemberTable.h"
#include "quillmere/Generic.h"
#include "reference/GenericMembers.h"

namespace quillmere {

namespace automation {

namespace {

constexpr Param kSearchParams[] = {
    required(u"GenericID", ValueType::Int16),
};

constexpr Member kGenericMembers[] = {
#define VALUE(...) QUILLMERE_VALUE_ROW(Generic, __VA_ARGS__)
#define CHILD(...) QUILLMERE_CHILD_ROW(Generic, __VA_ARGS__)
    QUILLMERE_GENERIC_MEMBERS(VALUE, CHILD, QUILLMERE_MEMBER_ROW)
#undef VALUE
#undef CHILD
};

}  // namespace

constexpr ClassInfo kGenericClass{u"Generic",
                                  u"_Generic",
                                  "{596228C9-9FC4-44B1-9BBE-C8AD2387F718}"_guid,
                                  "{056DE30A-75AE-4935-9683-3A2D39FCEC40}"_guid,
                                  kGenericMembers,
                                  [] { return RefPtr<Object>(makeRef<Generic>()); }};

}  // namespace automation

const automation::ClassInfo* Generic::classInfo() const noexcept {
  return &automation::kGenericClass;
}

}  // namespace quillmere
