// What a real Inventory database on SQL Server declares for the columns our
// procedures return. The embedded database keeps everything as SQLite's
// integers, reals and ISO texts; on the server prices are money, stock
// quantities decimal, dates datetime, codes varchar and names nvarchar, and
// that is what the driver must turn back into the values a member reads.
// Names that mean different things in different procedures (Status is a
// bit for an item, a letter for a location) are left to their value.
#include "ColumnTypes.h"

#include <cstdint>

namespace quillmere::test::tds {

namespace {

struct Entry {
  const char16_t* name;
  SqlType type;
};

constexpr SqlType kMoney = SqlType::of(Wire::Money);
constexpr SqlType kQuantity = SqlType::decimal(18, 6);
constexpr SqlType kPercent = SqlType::numeric(9, 4);
constexpr SqlType kCode = SqlType::of(Wire::VarChar);
constexpr SqlType kDateTime = SqlType::of(Wire::DateTime);
constexpr SqlType kSmallInt = SqlType::of(Wire::SmallInt);
constexpr SqlType kInt = SqlType::of(Wire::Int);
constexpr SqlType kBit = SqlType::of(Wire::Bit);

const Entry kInventoryColumns[] = {
    // prices and amounts
    {u"ListCost", kMoney},
    {u"SellingPriceIn", kMoney},
    {u"SellingPriceOut", kMoney},
    {u"AverageCost", kMoney},
    {u"AdditionalCost", kMoney},
    {u"NetAmount", kMoney},
    {u"RateA", kMoney},
    {u"RateB", kMoney},
    {u"RateC", kMoney},
    {u"RateD", kMoney},
    {u"RateE", kMoney},
    {u"OPRate", kMoney},
    {u"MacDiscAmount", SqlType::of(Wire::SmallMoney)},
    {u"Freight", kMoney},
    {u"Amount", kMoney},
    {u"TotalAmount", kMoney},
    // quantities and rates
    {u"OnHand", kQuantity},
    {u"QuantityIn", kQuantity},
    {u"QuantityOut", kQuantity},
    {u"OnOrder", kQuantity},
    {u"Quantity", kQuantity},
    {u"QuantityRequested", kQuantity},
    {u"QuantityIssued", kQuantity},
    {u"QuantityReceived", kQuantity},
    {u"QuantityRec", kQuantity},
    {u"NetQuantity", kQuantity},
    {u"IssuedQuantity", SqlType::decimal(18, 2)},
    {u"MinStockLevel", SqlType::of(Wire::Float)},
    {u"Packing", SqlType::of(Wire::Float)},
    {u"TimesPerDay", SqlType::of(Wire::Real)},
    {u"DownTime", SqlType::of(Wire::Real)},
    {u"MarkupIn", kPercent},
    {u"MarkupOut", kPercent},
    {u"SalesTax", kPercent},
    {u"VAT", kPercent},
    {u"MacDiscPercent", kPercent},
    // dates
    {u"ExpiryDate", kDateTime},
    {u"TransDate", kDateTime},
    {u"RequestDate", kDateTime},
    {u"StartDate", SqlType::of(Wire::SmallDateTime)},
    {u"StopDate", SqlType::of(Wire::SmallDateTime)},
    {u"ScheduledAt", SqlType::datetime2(0)},
    {u"AdmissionDate", kDateTime},
    {u"DischargeDate", kDateTime},
    {u"BirthDate", SqlType::of(Wire::Date)},
    {u"ClosedAt", kDateTime},
    {u"PostedAt", SqlType::datetime2(3)},
    {u"UpdatedAt", kDateTime},
    {u"ReportDate", kDateTime},
    // numbers and counters
    {u"GenericCode", kSmallInt},
    {u"GenericID", kSmallInt},
    {u"ClassificationCode", kSmallInt},
    {u"ClassificationID", kSmallInt},
    {u"UnitOfMeasureCode", kSmallInt},
    {u"Communication", kSmallInt},
    {u"PostOrReturn", kSmallInt},
    {u"Shift", SqlType::of(Wire::TinyInt)},
    {u"DispenserCode", kInt},
    {u"ProfileID", kInt},
    {u"UnitDoseID", kInt},
    {u"RequestID", kInt},
    {u"EntryID", SqlType::of(Wire::BigInt)},
    {u"DispensingChargeSlip", kInt},
    {u"MacChargeSlip", kInt},
    {u"CashChargeSlip", kInt},
    {u"CreditMemo", kInt},
    {u"DispensingCSR", kInt},
    {u"CashCSR", kInt},
    {u"AdjustmentCSlip", kInt},
    // flags
    {u"IsDispensingArea", kBit},
    {u"IsWareHouse", kBit},
    {u"AllowOrder", kBit},
    {u"AllowReceive", kBit},
    {u"SeniorCitizenDiscounted", kBit},
    {u"SeniorCitizen", kBit},
    {u"Senior", kBit},
    {u"IsCash", kBit},
    // codes
    {u"DrugCode", kCode},
    {u"LocationCode", kCode},
    {u"TargetLocationCode", kCode},
    {u"ClinicCode", kCode},
    {u"ItemClassification", kCode},
    {u"ItemClassID", kCode},
    {u"ItemClassType", kCode},
    {u"SupplierCode", kCode},
    {u"SupplierType", kCode},
    {u"IdNum", kCode},
    {u"HospNum", kCode},
    {u"RefNum", kCode},
    {u"RequestNum", kCode},
    {u"DosageID", kCode},
    {u"StationID", kCode},
    {u"RoomID", kCode},
    {u"RevenueID", kCode},
    {u"InOut", kCode},
    {u"ItemType", kCode},
    {u"OralOrInjectible", kCode},
    {u"Category", kCode},
    {u"BarCode", kCode},
    {u"MacExpiryDate", kCode},
    {u"SummaryCode", kCode},
    {u"UserID", kCode},
    {u"Sex", kCode},
    {u"PatientType", kCode},
    {u"RateClass", kCode},
    {u"AccountNum", kCode},
    {u"AcctNum", kCode},
    {u"CreditMemoNum", kCode},
    {u"stat", kCode},
};

}  // namespace

std::optional<SqlType> inventoryColumnType(TextView columnName) {
  for (const Entry& e : kInventoryColumns) {
    if (equalsIgnoreCase(columnName, e.name)) return e.type;
  }
  return std::nullopt;
}

SqlType typeOfValue(const Variant& value) {
  switch (value.type()) {
    case VarType::Int16:
      return SqlType::of(Wire::SmallInt);
    case VarType::Int32:
      return SqlType::of(Wire::Int);
    case VarType::Int64:
      // SQLite's integers are 64-bit; SQL Server's literals and most
      // columns are int while they fit.
      return value.int64() >= INT32_MIN && value.int64() <= INT32_MAX ? SqlType::of(Wire::Int)
                                                                       : SqlType::of(Wire::BigInt);
    case VarType::Double:
      return SqlType::of(Wire::Float);
    case VarType::Currency:
      return SqlType::of(Wire::Money);
    case VarType::Decimal:
      return SqlType::decimal(38, value.decimal().scale);
    case VarType::Date:
      return SqlType::of(Wire::DateTime);
    case VarType::Bool:
      return SqlType::of(Wire::Bit);
    default:
      return SqlType::of(Wire::NVarChar);
  }
}

}  // namespace quillmere::test::tds
