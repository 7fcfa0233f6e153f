// ChargeSlip: document numbers read from and advanced in the database.
//
// Each member makes exactly one call. Current and Next read one column of
// the first row of Inventory.dbo.Drug_ChargeSlip without testing for a row
// first: a missing row, a null or a value that is no number all fail, and
// the standard handler turns that into the general failure, so a client
// never receives a number it cannot trust. Update runs
// Inventory.dbo.Drug_UpdateChargeSlip with the series' code and reads
// nothing back.
//
// The series and their letter frames are data; the members only name their
// row of it.
#include "quillmere/ChargeSlip.h"

#include "db/CommandText.h"
#include "errors/ErrorHandling.h"
#include "quillmere/Convert.h"
#include "quillmere/Recordset.h"
#include "root/Lookup.h"
#include "root/ModuleData.h"

namespace quillmere {

namespace {

// A number read from the counter row and framed by letters. A Next number is
// the counter plus one, added as automation arithmetic does, so a counter
// stored as the text "00123" gives 124.
struct NumberMember {
  const char16_t* source;
  const char16_t* column;
  const char16_t* before;
  const char16_t* after;
  bool next;
};

// The dispensing and cash series cross their frames between Next and
// Current; clients and printed slips rely on these letters as they are.
constexpr NumberMember kNextCash{u"ChargeSlip:NextCashChargeSlip Method", u"CashChargeSlip", u"C", u"M",
                                 true};
constexpr NumberMember kNextVerOrud{u"ChargeSlip:NextVerOrudChargeSlip Method", u"MacChargeSlip",
                                    u"MP", u"", true};
constexpr NumberMember kNextDispensing{u"ChargeSlip:NextDispensingChargeSlip Method",
                                       u"DispensingChargeSlip", u"PH", u"", true};
constexpr NumberMember kCurrentCash{u"ChargeSlip:CurrentCashChargeSlip Method", u"CashChargeSlip",
                                    u"PH", u"", false};
constexpr NumberMember kCurrentVerOrud{u"ChargeSlip:CurrentVerOrudChargeSlip Method",
                                       u"MacChargeSlip", u"MP", u"", false};
constexpr NumberMember kCurrentDispensing{u"ChargeSlip:CurrentDispensingChargeSlip Method",
                                          u"DispensingChargeSlip", u"C", u"M", false};
constexpr NumberMember kCurrentCreditMemo{u"ChargeSlip:CurrentCreditMemo Method", u"CreditMemo",
                                          u"CM", u"", false};
constexpr NumberMember kCurrentCSRCharge{u"ChargeSlip:CurrentCSRChargeSlip Method", u"DispensingCSR",
                                         u"C", u"C", false};
constexpr NumberMember kCurrentCSRCash{u"ChargeSlip:CurrentCSRCashSlip Method", u"CashCSR", u"C",
                                       u"C", false};
constexpr NumberMember kCurrentAdjustment{u"ChargeSlip:CurrentAdjustmentSlip Method",
                                          u"AdjustmentCSlip", u"AD", u"", false};

Text readNumber(const NumberMember& m) {
  return withStandardHandler(m.source, [&] {
    // The platform's default cursor: this read has never asked for a
    // client-side one.
    RefPtr<Recordset> rs = makeRef<Recordset>();
    rs->Open(u"Inventory.dbo.Drug_ChargeSlip", &SharedConnection(), adOpenDynamic, adLockReadOnly, -1);
    Variant counter = rs->value(m.column);
    if (m.next) counter = automationAdd(counter, Variant(std::int16_t{1}));
    Text number = Text(m.before) + trimSpaces(toDisplayNumber(counter)) + m.after;
    closeIfOpen(*rs);
    return number;
  });
}

// An Update member and the series code it sends.
struct UpdateMember {
  const char16_t* source;
  const char16_t* seriesCode;
};

constexpr UpdateMember kUpdateDispensing{u"ChargeSlip:UpdateDispensingChargeSlip Method", u"1"};
constexpr UpdateMember kUpdateVerOrud{u"ChargeSlip:UpdateVerOrudChargeSlip Method", u"2"};
constexpr UpdateMember kUpdateCash{u"ChargeSlip:UpdateCashChargeSlip Method", u"3"};
constexpr UpdateMember kUpdateCreditMemo{u"ChargeSlip:UpdateCreditMemo Method", u"4"};
constexpr UpdateMember kUpdateCSRCharge{u"ChargeSlip:UpdateCSRChargeSlip Method", u"5"};
constexpr UpdateMember kUpdateCSRCash{u"ChargeSlip:UpdateCSRCashSlip Method", u"6"};
constexpr UpdateMember kUpdateAdjustment{u"ChargeSlip:UpdateAdjustmentSlip Method", u"7"};

void advance(const UpdateMember& m) {
  withStandardHandler(m.source, [&] {
    SharedConnection().Execute(db::CommandText(u"Drug_UpdateChargeSlip").text(m.seriesCode).str());
  });
}

}  // namespace

ChargeSlip::ChargeSlip() : classDebugID_(NextClassDebugID()) {}

ChargeSlip::~ChargeSlip() = default;

void ChargeSlip::UpdateCreditMemo() const { advance(kUpdateCreditMemo); }
void ChargeSlip::UpdateAdjustmentSlip() const { advance(kUpdateAdjustment); }
Text ChargeSlip::CurrentCreditMemo() const { return readNumber(kCurrentCreditMemo); }
Text ChargeSlip::CurrentAdjustmentSlip() const { return readNumber(kCurrentAdjustment); }
void ChargeSlip::UpdateCashChargeSlip() const { advance(kUpdateCash); }
void ChargeSlip::UpdateVerOrudChargeSlip() const { advance(kUpdateVerOrud); }
void ChargeSlip::UpdateDispensingChargeSlip() const { advance(kUpdateDispensing); }
void ChargeSlip::UpdateCSRChargeSlip() const { advance(kUpdateCSRCharge); }
void ChargeSlip::UpdateCSRCashSlip() const { advance(kUpdateCSRCash); }
Text ChargeSlip::NextCashChargeSlip() const { return readNumber(kNextCash); }
Text ChargeSlip::NextVerOrudChargeSlip() const { return readNumber(kNextVerOrud); }
Text ChargeSlip::NextDispensingChargeSlip() const { return readNumber(kNextDispensing); }
Text ChargeSlip::CurrentCashChargeSlip() const { return readNumber(kCurrentCash); }
Text ChargeSlip::CurrentVerOrudChargeSlip() const { return readNumber(kCurrentVerOrud); }
Text ChargeSlip::CurrentDispensingChargeSlip() const { return readNumber(kCurrentDispensing); }
Text ChargeSlip::CurrentCSRChargeSlip() const { return readNumber(kCurrentCSRCharge); }
Text ChargeSlip::CurrentCSRCashSlip() const { return readNumber(kCurrentCSRCash); }

Variant ChargeSlip::ClassDebugID() const { return Variant(classDebugID_); }

}  // namespace quillmere
