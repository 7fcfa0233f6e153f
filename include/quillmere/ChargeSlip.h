// SPDX-License-Identifier: MIT
//
// ChargeSlip: the numbers of the pharmacy's documents.
//
// The counters live in the database: Inventory.dbo.Drug_ChargeSlip returns
// one row with the current number of each of seven series, and
// Inventory.dbo.Drug_UpdateChargeSlip advances one series. A Current member
// returns the stored counter framed by its series' letters, a Next member
// the counter plus one, and an Update member advances the counter. Reading
// and advancing are separate calls; tying them together is the client's
// business (or the database's). Nothing is cached between calls.
//
// The letters are not the same for a series' Next and Current members: the
// next dispensing number begins with "PH" but the current one is framed by
// "C" and "M", and the cash series the other way round. Clients rely on
// these frames as they stand.
#pragma once

#include <cstdint>

#include "quillmere/Object.h"
#include "quillmere/Text.h"
#include "quillmere/Variant.h"
#include "quillmere/Export.h"

namespace quillmere {

class QUILLMERE_API ChargeSlip : public Object {
 public:
  ChargeSlip();
  ~ChargeSlip() override;

  void UpdateCreditMemo() const;
  void UpdateAdjustmentSlip() const;
  Text CurrentCreditMemo() const;
  Text CurrentAdjustmentSlip() const;
  void UpdateCashChargeSlip() const;
  void UpdateVerOrudChargeSlip() const;
  void UpdateDispensingChargeSlip() const;
  void UpdateCSRChargeSlip() const;
  void UpdateCSRCashSlip() const;
  Text NextCashChargeSlip() const;
  Text NextVerOrudChargeSlip() const;
  Text NextDispensingChargeSlip() const;
  Text CurrentCashChargeSlip() const;
  Text CurrentVerOrudChargeSlip() const;
  Text CurrentDispensingChargeSlip() const;
  Text CurrentCSRChargeSlip() const;
  Text CurrentCSRCashSlip() const;

  // The instance's serial number, as a 32-bit integer.
  Variant ClassDebugID() const;

  const automation::ClassInfo* classInfo() const noexcept override;

 private:
  std::int32_t classDebugID_;
};

}  // namespace quillmere
