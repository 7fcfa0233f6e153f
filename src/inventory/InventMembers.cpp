// The automation interface of Invent (_Invent): its members in slot order, with
// the DISPIDs and parameters clients bind to.
#include "automation/Classes.h"
#include "automation/MemberTable.h"
#include "quillmere/Invent.h"

namespace quillmere {

namespace automation {

namespace {

constexpr Param kListParams[] = {
    optional(u"strSearch", ValueType::Text, DefaultValue::ofText(u"")),
};

constexpr Param kSearchParams[] = {
    required(u"strDrugID", ValueType::Text),
    optional(u"strLocationID", ValueType::Text, DefaultValue::ofText(u"20")),
    optional(u"IDNum", ValueType::Text, DefaultValue::ofText(u"")),
    optional(u"isCash", ValueType::Bool, DefaultValue::ofBool(false)),
};

constexpr Member kInventMembers[] = {
    letGet<&Invent::setMacDiscPercent, &Invent::MacDiscPercent>(u"MacDiscPercent", 0x68030087,
                                                                ValueType::Double),
    letGet<&Invent::setMacDiscAmount, &Invent::MacDiscAmount>(u"MacDiscAmount", 0x68030086,
                                                              ValueType::Double),
    letGet<&Invent::setMacExpiry, &Invent::MacExpiry>(u"MacExpiry", 0x68030085, ValueType::Text),
    letGet<&Invent::setOPRate, &Invent::OPRate>(u"OPRate", 0x68030084, ValueType::Double),
    letGet<&Invent::setRateE, &Invent::RateE>(u"RateE", 0x68030083, ValueType::Double),
    letGet<&Invent::setRateD, &Invent::RateD>(u"RateD", 0x68030082, ValueType::Double),
    letGet<&Invent::setRateC, &Invent::RateC>(u"RateC", 0x68030081, ValueType::Double),
    letGet<&Invent::setRateB, &Invent::RateB>(u"RateB", 0x68030080, ValueType::Double),
    letGet<&Invent::setRateA, &Invent::RateA>(u"RateA", 0x6803007F, ValueType::Double),
    letGet<&Invent::setLocationCode, &Invent::LocationCode>(u"LocationCode", 0x6803007E,
                                                            ValueType::Text),
    letGet<&Invent::setExpiryDate, &Invent::ExpiryDate>(u"ExpiryDate", 0x6803007D, ValueType::Date),
    letGet<&Invent::setFoundLocation, &Invent::FoundLocation>(u"FoundLocation", 0x6803007C,
                                                              ValueType::Bool),
    letGet<&Invent::setUnitOfMeasureName, &Invent::UnitOfMeasureName>(u"UnitOfMeasureName",
                                                                      0x6803007B, ValueType::Text),
    letGet<&Invent::setUnitOfMeasureID, &Invent::UnitOfMeasureID>(u"UnitOfMeasureID", 0x6803007A,
                                                                  ValueType::Int16),
    letGet<&Invent::setBarCode, &Invent::BarCode>(u"BarCode", 0x68030079, ValueType::Text),
    letGet<&Invent::setAdditionalCost, &Invent::AdditionalCost>(u"AdditionalCost", 0x68030078,
                                                                ValueType::Double),
    letGet<&Invent::setMinStockLevel, &Invent::MinStockLevel>(u"MinStockLevel", 0x68030077,
                                                              ValueType::Double),
    letGet<&Invent::setAverageCost, &Invent::AverageCost>(u"AverageCost", 0x68030076,
                                                          ValueType::Double),
    letGet<&Invent::setStatus, &Invent::Status>(u"Status", 0x68030075, ValueType::Text),
    letGet<&Invent::setSellingPriceIn, &Invent::SellingPriceIn>(u"SellingPriceIn", 0x68030074,
                                                                ValueType::Double),
    letGet<&Invent::setSellingPriceOut, &Invent::SellingPriceOut>(u"SellingPriceOut", 0x68030073,
                                                                  ValueType::Double),
    letGet<&Invent::setOnOrder, &Invent::OnOrder>(u"OnOrder", 0x68030072, ValueType::Double),
    letGet<&Invent::setStockOnHand, &Invent::StockOnHand>(u"StockOnHand", 0x68030071,
                                                          ValueType::Double),
    letGet<&Invent::setQuantityOut, &Invent::QuantityOut>(u"QuantityOut", 0x68030070,
                                                          ValueType::Double),
    letGet<&Invent::setQuantityIn, &Invent::QuantityIn>(u"QuantityIn", 0x6803006F,
                                                        ValueType::Double),
    letGet<&Invent::setNetAmount, &Invent::NetAmount>(u"NetAmount", 0x6803006E, ValueType::Double),
    letGet<&Invent::setPacking, &Invent::Packing>(u"Packing", 0x6803006D, ValueType::Double),
    letGet<&Invent::setMarkupIn, &Invent::MarkupIn>(u"MarkupIn", 0x6803006C, ValueType::Double),
    letGet<&Invent::setMarkupOut, &Invent::MarkupOut>(u"MarkupOut", 0x6803006B, ValueType::Double),
    letGet<&Invent::setDrugName, &Invent::DrugName>(u"DrugName", 0x6803006A, ValueType::Text),
    letGet<&Invent::setDrugCode, &Invent::DrugCode>(u"DrugCode", 0x68030069, ValueType::Text),
    getSet<&Invent::Location, &Invent::setLocation>(u"Location", 0x68030068, kLocationClass),
    method<&Invent::List>(u"List", 0x60030088, ValueType::Object, kListParams),
    method<&Invent::Search>(u"Search", 0x60030089, ValueType::Bool, kSearchParams),
    getOnly<&Invent::ClassDebugID>(u"ClassDebugID", 0x68030067, ValueType::Variant),
};

}  // namespace

constexpr ClassInfo kInventClass{u"Invent",
                                 u"_Invent",
                                 "{C95CFDED-3284-46F9-8CCE-87788D9EA11A}"_guid,
                                 "{DC43C4ED-C84D-462D-B89E-CF4896EC0DEF}"_guid,
                                 kInventMembers,
                                 [] { return RefPtr<Object>(makeRef<Invent>()); }};

}  // namespace automation

const automation::ClassInfo* Invent::classInfo() const noexcept {
  return &automation::kInventClass;
}

}  // namespace quillmere
