// The automation interface of ChargeSlip (_ChargeSlip): the next, current
// and update members of the document series, in slot order. The credit
// memo, adjustment slip and the two CSR series have no Next member.
#include "automation/Classes.h"
#include "automation/MemberTable.h"
#include "numbering/ChargeSlipMembers.h"
#include "quillmere/ChargeSlip.h"

namespace quillmere {

namespace automation {

namespace {

constexpr Member kChargeSlipMembers[] = {
#define VALUE(...) QUILLMERE_VALUE_ROW(ChargeSlip, __VA_ARGS__)
#define CHILD(...) QUILLMERE_CHILD_ROW(ChargeSlip, __VA_ARGS__)
    QUILLMERE_CHARGE_SLIP_MEMBERS(VALUE, CHILD, QUILLMERE_MEMBER_ROW)
#undef VALUE
#undef CHILD
};

}  // namespace

constexpr ClassInfo kChargeSlipClass{u"ChargeSlip",
                                     u"_ChargeSlip",
                                     "{137664BF-0411-4728-B9B7-91C63AE49DE3}"_guid,
                                     "{86510D34-CCC8-41B5-A736-AA23F6D67730}"_guid,
                                     kChargeSlipMembers,
                                     [] { return RefPtr<Object>(makeRef<ChargeSlip>()); }};

}  // namespace automation

const automation::ClassInfo* ChargeSlip::classInfo() const noexcept {
  return &automation::kChargeSlipClass;
}

}  // namespace quillmere
