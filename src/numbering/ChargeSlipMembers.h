// The interface of ChargeSlip (_ChargeSlip) in slot order. Each stored property is declared here
// once (automation/Properties.h reads an entry); its accessors, source strings and table row come
// from this line. Other members stand as their table rows, with their parameters in
// ChargeSlipMembers.cpp.
#pragma once

#define QUILLMERE_CHARGE_SLIP_MEMBERS(VALUE, CHILD, ROW) \
  ROW(method<&ChargeSlip::UpdateCreditMemo>(u"UpdateCreditMemo", 0x60030013, ValueType::Void)) \
  ROW(method<&ChargeSlip::UpdateAdjustmentSlip>(u"UpdateAdjustmentSlip", 0x60030014, \
      ValueType::Void)) \
  ROW(method<&ChargeSlip::CurrentCreditMemo>(u"CurrentCreditMemo", 0x60030015, ValueType::Text)) \
  ROW(method<&ChargeSlip::CurrentAdjustmentSlip>(u"CurrentAdjustmentSlip", 0x60030016, \
      ValueType::Text)) \
  ROW(method<&ChargeSlip::UpdateCashChargeSlip>(u"UpdateCashChargeSlip", 0x60030017, \
      ValueType::Void)) \
  ROW(method<&ChargeSlip::UpdateVerOrudChargeSlip>(u"UpdateVerOrudChargeSlip", 0x60030018, \
      ValueType::Void)) \
  ROW(method<&ChargeSlip::UpdateDispensingChargeSlip>(u"UpdateDispensingChargeSlip", \
      0x60030019, ValueType::Void)) \
  ROW(method<&ChargeSlip::UpdateCSRChargeSlip>(u"UpdateCSRChargeSlip", 0x6003001A, \
      ValueType::Void)) \
  ROW(method<&ChargeSlip::UpdateCSRCashSlip>(u"UpdateCSRCashSlip", 0x6003001B, ValueType::Void)) \
  ROW(method<&ChargeSlip::NextCashChargeSlip>(u"NextCashChargeSlip", 0x6003001C, \
      ValueType::Text)) \
  ROW(method<&ChargeSlip::NextVerOrudChargeSlip>(u"NextVerOrudChargeSlip", 0x6003001D, \
      ValueType::Text)) \
  ROW(method<&ChargeSlip::NextDispensingChargeSlip>(u"NextDispensingChargeSlip", \
      0x6003001E, ValueType::Text)) \
  ROW(method<&ChargeSlip::CurrentCashChargeSlip>(u"CurrentCashChargeSlip", 0x6003001F, \
      ValueType::Text)) \
  ROW(method<&ChargeSlip::CurrentVerOrudChargeSlip>(u"CurrentVerOrudChargeSlip", \
      0x60030020, ValueType::Text)) \
  ROW(method<&ChargeSlip::CurrentDispensingChargeSlip>(u"CurrentDispensingChargeSlip", \
      0x60030021, ValueType::Text)) \
  ROW(method<&ChargeSlip::CurrentCSRChargeSlip>(u"CurrentCSRChargeSlip", 0x60030022, \
      ValueType::Text)) \
  ROW(method<&ChargeSlip::CurrentCSRCashSlip>(u"CurrentCSRCashSlip", 0x60030023, \
      ValueType::Text)) \
  ROW(getOnly<&ChargeSlip::ClassDebugID>(u"ClassDebugID", 0x68030012, ValueType::Variant))
