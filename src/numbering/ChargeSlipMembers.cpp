// The automation interface of ChargeSlip (_ChargeSlip): the next, current
// and update members of the document series, in slot order. The credit
// memo, adjustment slip and the two CSR series have no Next member.
#include "automation/Classes.h"
#include "automation/MemberTable.h"
#include "quillmere/ChargeSlip.h"

namespace quillmere {

namespace automation {

namespace {

constexpr Member kChargeSlipMembers[] = {
    method<&ChargeSlip::UpdateCreditMemo>(u"UpdateCreditMemo", 0x60030013, ValueType::Void),
    method<&ChargeSlip::UpdateAdjustmentSlip>(u"UpdateAdjustmentSlip", 0x60030014, ValueType::Void),
    method<&ChargeSlip::CurrentCreditMemo>(u"CurrentCreditMemo", 0x60030015, ValueType::Text),
    method<&ChargeSlip::CurrentAdjustmentSlip>(u"CurrentAdjustmentSlip", 0x60030016,
                                               ValueType::Text),
    method<&ChargeSlip::UpdateCashChargeSlip>(u"UpdateCashChargeSlip", 0x60030017, ValueType::Void),
    method<&ChargeSlip::UpdateVerOrudChargeSlip>(u"UpdateVerOrudChargeSlip", 0x60030018,
                                                 ValueType::Void),
    method<&ChargeSlip::UpdateDispensingChargeSlip>(u"UpdateDispensingChargeSlip", 0x60030019,
                                                    ValueType::Void),
    method<&ChargeSlip::UpdateCSRChargeSlip>(u"UpdateCSRChargeSlip", 0x6003001A, ValueType::Void),
    method<&ChargeSlip::UpdateCSRCashSlip>(u"UpdateCSRCashSlip", 0x6003001B, ValueType::Void),
    method<&ChargeSlip::NextCashChargeSlip>(u"NextCashChargeSlip", 0x6003001C, ValueType::Text),
    method<&ChargeSlip::NextVerOrudChargeSlip>(u"NextVerOrudChargeSlip", 0x6003001D,
                                               ValueType::Text),
    method<&ChargeSlip::NextDispensingChargeSlip>(u"NextDispensingChargeSlip", 0x6003001E,
                                                  ValueType::Text),
    method<&ChargeSlip::CurrentCashChargeSlip>(u"CurrentCashChargeSlip", 0x6003001F,
                                               ValueType::Text),
    method<&ChargeSlip::CurrentVerOrudChargeSlip>(u"CurrentVerOrudChargeSlip", 0x60030020,
                                                  ValueType::Text),
    method<&ChargeSlip::CurrentDispensingChargeSlip>(u"CurrentDispensingChargeSlip", 0x60030021,
                                                     ValueType::Text),
    method<&ChargeSlip::CurrentCSRChargeSlip>(u"CurrentCSRChargeSlip", 0x60030022, ValueType::Text),
    method<&ChargeSlip::CurrentCSRCashSlip>(u"CurrentCSRCashSlip", 0x60030023, ValueType::Text),
    getOnly<&ChargeSlip::ClassDebugID>(u"ClassDebugID", 0x68030012, ValueType::Variant),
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
