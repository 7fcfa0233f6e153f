// The automation interface of Generic (_Generic), in slot order. Generic has
// no ClassDebugID, so a client asking for one gets the unknown-name failure.
#include "automation/Classes.h"
#include "automation/MemberTable.h"
#include "quillmere/Generic.h"

namespace quillmere {

namespace automation {

namespace {

constexpr Param kSearchParams[] = {
    required(u"GenericID", ValueType::Int16),
};

constexpr Member kGenericMembers[] = {
    letGet<&Generic::setActive, &Generic::Active>(u"Active", 0x68030005, ValueType::Bool),
    letGet<&Generic::setClassificationName, &Generic::ClassificationName>(
        u"ClassificationName", 0x68030004, ValueType::Text),
    letGet<&Generic::setClassificationID, &Generic::ClassificationID>(u"ClassificationID",
                                                                      0x68030003, ValueType::Int16),
    letGet<&Generic::setDescription, &Generic::Description>(u"Description", 0x68030002,
                                                            ValueType::Text),
    letGet<&Generic::setGenericName, &Generic::GenericName>(u"GenericName", 0x68030001,
                                                            ValueType::Text),
    letGet<&Generic::setGenericID, &Generic::GenericID>(u"GenericID", 0x68030000, ValueType::Int16),
    method<&Generic::Search>(u"Search", 0x60030006, ValueType::Bool, kSearchParams),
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
