// SPDX-License-Identifier: MIT
//
// Invent: the stock and price record of one item at one stock location.
//
// Every Drug owns one Invent child and fills it through Search during the
// item lookup; clients may also create their own. Every property is plain
// storage the client may set. The record owns a Location child, present from
// creation, which Search looks up after it has found a row; a client may put
// its own Location in its place (Search then fills the client's object) or
// none at all (Search then fails at that step).
#pragma once

#include <cstdint>

#include "quillmere/Location.h"
#include "quillmere/Object.h"
#include "quillmere/Text.h"
#include "quillmere/Variant.h"
#include "quillmere/Export.h"

namespace quillmere {

class QUILLMERE_API Invent : public Object {
 public:
  Invent();
  ~Invent() override;

  double MacDiscPercent() const;
  void setMacDiscPercent(double value);
  double MacDiscAmount() const;
  void setMacDiscAmount(double value);
  // Held as text whatever the database's type for it.
  Text MacExpiry() const;
  void setMacExpiry(const Text& value);
  double OPRate() const;
  void setOPRate(double value);
  double RateE() const;
  void setRateE(double value);
  double RateD() const;
  void setRateD(double value);
  double RateC() const;
  void setRateC(double value);
  double RateB() const;
  void setRateB(double value);
  double RateA() const;
  void setRateA(double value);
  Text LocationCode() const;
  void setLocationCode(const Text& value);
  // An automation date: days since 30 December 1899.
  double ExpiryDate() const;
  void setExpiryDate(double value);
  // Whether the last Search that found a row also found its location.
  bool FoundLocation() const;
  void setFoundLocation(bool value);
  Text UnitOfMeasureName() const;
  void setUnitOfMeasureName(const Text& value);
  std::int16_t UnitOfMeasureID() const;
  void setUnitOfMeasureID(std::int16_t value);
  Text BarCode() const;
  void setBarCode(const Text& value);
  double AdditionalCost() const;
  void setAdditionalCost(double value);
  double MinStockLevel() const;
  void setMinStockLevel(double value);
  double AverageCost() const;
  void setAverageCost(double value);
  Text Status() const;
  void setStatus(const Text& value);
  double SellingPriceIn() const;
  void setSellingPriceIn(double value);
  double SellingPriceOut() const;
  void setSellingPriceOut(double value);
  double OnOrder() const;
  void setOnOrder(double value);
  double StockOnHand() const;
  void setStockOnHand(double value);
  double QuantityOut() const;
  void setQuantityOut(double value);
  double QuantityIn() const;
  void setQuantityIn(double value);
  double NetAmount() const;
  void setNetAmount(double value);
  double Packing() const;
  void setPacking(double value);
  double MarkupIn() const;
  void setMarkupIn(double value);
  double MarkupOut() const;
  void setMarkupOut(double value);
  Text DrugName() const;
  void setDrugName(const Text& value);
  Text DrugCode() const;
  void setDrugCode(const Text& value);
  // Another reference to the held child; null once set to nothing.
  RefPtr<quillmere::Location> Location() const;
  void setLocation(RefPtr<quillmere::Location> value);

  // Returns nothing and does no work; only the signature is settled.
  RefPtr<Object> List(const Text& strSearch = u"") const;

  // Loads the item's stock and prices at the location from
  // Inventory.dbo.Drug_Invent, then looks the location up into the Location
  // child. Switch "89" chooses, on every call, whether IDNum and isCash go
  // to the procedure too. False, changing nothing, when no row comes back.
  // Failures pass through unchanged.
  bool Search(const Text& strDrugID, const Text& strLocationID = u"20", const Text& IDNum = u"",
              const bool& isCash = false);

  // The instance's serial number, as a 32-bit integer.
  Variant ClassDebugID() const;

  const automation::ClassInfo* classInfo() const noexcept override;

 private:
  std::int32_t classDebugID_;
  RefPtr<quillmere::Location> location_;
  Text drugCode_;
  Text drugName_;
  double markupOut_ = 0;
  double markupIn_ = 0;
  double packing_ = 0;
  double netAmount_ = 0;
  double quantityIn_ = 0;
  double quantityOut_ = 0;
  double stockOnHand_ = 0;
  double onOrder_ = 0;
  double sellingPriceOut_ = 0;
  double sellingPriceIn_ = 0;
  Text status_;
  double averageCost_ = 0;
  double minStockLevel_ = 0;
  double additionalCost_ = 0;
  Text barCode_;
  std::int16_t unitOfMeasureID_ = 0;
  Text unitOfMeasureName_;
  bool foundLocation_ = false;
  double expiryDate_ = 0;
  Text locationCode_;
  double rateA_ = 0;
  double rateB_ = 0;
  double rateC_ = 0;
  double rateD_ = 0;
  double rateE_ = 0;
  double opRate_ = 0;
  double macDiscPercent_ = 0;
  double macDiscAmount_ = 0;
  Text macExpiry_;
};

}  // namespace quillmere
