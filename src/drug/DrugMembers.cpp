// The automation interface of Drug (_Drug): the item record's properties,
// its six child objects, the item lookup, the patient queries and the
// postings, in slot order. Every method parameter is passed by reference;
// the optional ones carry the defaults that clients rely on when they leave
// them out (datReportDate of AppendStockCard alone has none and arrives
// missing, which the posting treats as empty text).
#include "automation/Classes.h"
#include "automation/MemberTable.h"
#include "quillmere/ChargeSlip.h"
#include "quillmere/Classification.h"
#include "quillmere/Drug.h"
#include "quillmere/Generic.h"
#include "quillmere/Invent.h"
#include "quillmere/Recordset.h"
#include "quillmere/Supplier.h"
#include "quillmere/UnitOfMeasure.h"

namespace quillmere {

namespace automation {

namespace {

constexpr Param kListProfileGenericParams[] = {
    required(u"strIdNum", ValueType::Text),
    required(u"intGenericCode", ValueType::Int16),
};

constexpr Param kListChargeSlipParams[] = {
    required(u"strIdNum", ValueType::Text),
    optional(u"strRefNum", ValueType::Text, DefaultValue::ofText(u"")),
    optional(u"intOption", ValueType::Int16, DefaultValue::ofInt16(1)),
};

constexpr Param kIdNumAndItemParams[] = {
    required(u"strIdNum", ValueType::Text),
    required(u"strItemID", ValueType::Text),
};

constexpr Param kListPostedDrugsParams[] = {
    required(u"strIdNum", ValueType::Text),
    optional(u"intOption", ValueType::Int16, DefaultValue::ofInt16(1)),
    optional(u"strItemID", ValueType::Text, DefaultValue::ofText(u"")),
    optional(u"strRefNum", ValueType::Text, DefaultValue::ofText(u"")),
};

constexpr Param kListUnitDoseParams[] = {
    required(u"strIdNum", ValueType::Text),
};

constexpr Param kRevokePendingRequestParams[] = {
    required(u"strReferenceNumber", ValueType::Text),
    optional(u"UserID", ValueType::Text, DefaultValue::ofText(u"")),
};

constexpr Param kProcessRequestsParams[] = {
    required(u"strHospNum", ValueType::Text),
    required(u"strIdNum", ValueType::Text),
    required(u"strItemID", ValueType::Text),
    required(u"strTransDate", ValueType::Text),
    required(u"strRefNum", ValueType::Text),
    required(u"dblQuantity", ValueType::Double),
    required(u"dblQuantityIssued", ValueType::Double),
    required(u"dblQuantityRec", ValueType::Double),
    required(u"dblAmount", ValueType::Double),
    required(u"strUserID", ValueType::Text),
    required(u"strDosageID", ValueType::Text),
    required(u"strRequestByID", ValueType::Text),
    required(u"strLocationID", ValueType::Text),
    required(u"strTargetLocationID", ValueType::Text),
    required(u"strRoomID", ValueType::Text),
    required(u"strRequestNum", ValueType::Text),
    optional(u"strRevenueID", ValueType::Variant, DefaultValue::ofText(u"PY")),
    optional(u"strSummaryCode", ValueType::Text, DefaultValue::ofText(u"PH")),
    optional(u"strClinicID", ValueType::Text, DefaultValue::ofText(u"")),
    optional(u"strItemType", ValueType::Text, DefaultValue::ofText(u"D")),
};

constexpr Param kListPendingRequestsParams[] = {
    required(u"strID", ValueType::Text),
    required(u"strStationID", ValueType::Text),
    optional(u"strInOut", ValueType::Text, DefaultValue::ofText(u"I")),
    optional(u"strRevenueID", ValueType::Text, DefaultValue::ofText(u"PH")),
};

constexpr Param kAppendStockCardParams[] = {
    required(u"strHospNum", ValueType::Text),
    required(u"strIdNum", ValueType::Text),
    required(u"strItemID", ValueType::Text),
    required(u"strTransDate", ValueType::Text),
    required(u"strRefNum", ValueType::Text),
    required(u"dblQuantity", ValueType::Double),
    required(u"dblQuantityRec", ValueType::Double),
    required(u"dblAmount", ValueType::Double),
    required(u"strUserID", ValueType::Text),
    required(u"strDosageID", ValueType::Text),
    required(u"strRequestByID", ValueType::Text),
    required(u"strLocationID", ValueType::Text),
    required(u"strTargetLocationID", ValueType::Text),
    required(u"strRoomID", ValueType::Text),
    required(u"intShift", ValueType::Int16),
    optional(u"strRevenueID", ValueType::Variant, DefaultValue::ofText(u"PH")),
    optional(u"strSummaryCode", ValueType::Text, DefaultValue::ofText(u"PH")),
    optional(u"strClinicID", ValueType::Text, DefaultValue::ofText(u"")),
    optional(u"strItemType", ValueType::Text, DefaultValue::ofText(u"D")),
    optional(u"strRemark", ValueType::Text, DefaultValue::ofText(u"")),
    optional(u"strRequestNumber", ValueType::Text, DefaultValue::ofText(u"")),
    optional(u"strInOut", ValueType::Text, DefaultValue::ofText(u"I")),
    optional(u"intCommunication", ValueType::Int16, DefaultValue::ofInt16(0)),
    optional(u"intPostOrReturn", ValueType::Int16, DefaultValue::ofInt16(1)),
    optional(u"strCreditMemoNum", ValueType::Text, DefaultValue::ofText(u"")),
    optional(u"intDispenserCode", ValueType::Int16, DefaultValue::ofInt16(0)),
    optional(u"strCashName", ValueType::Text, DefaultValue::ofText(u"")),
    optional(u"strSequence", ValueType::Text, DefaultValue::ofText(u"")),
    optionalWithoutDefault(u"datReportDate", ValueType::Text),
    optional(u"intSenior", ValueType::Int16, DefaultValue::ofInt16(0)),
    optional(u"strAcctNum", ValueType::Text, DefaultValue::ofText(u"")),
    optional(u"strCashAddress", ValueType::Text, DefaultValue::ofText(u"")),
    optional(u"strCashDoctor", ValueType::Text, DefaultValue::ofText(u"")),
};

constexpr Param kSearchDrugParams[] = {
    required(u"strDrugID", ValueType::Text),
    optional(u"strLocationID", ValueType::Text, DefaultValue::ofText(u"20")),
    optional(u"PromptUser", ValueType::Bool, DefaultValue::ofBool(false)),
    optional(u"IDNum", ValueType::Text, DefaultValue::ofText(u"")),
    optional(u"isCash", ValueType::Bool, DefaultValue::ofBool(false)),
};

constexpr Member kDrugMembers[] = {
    letGet<&Drug::setSeniorCitizenDiscounted, &Drug::SeniorCitizenDiscounted>(
        u"SeniorCitizenDiscounted", 0x680300D4, ValueType::Bool),
    method<&Drug::ListProfileGeneric>(u"ListProfileGeneric", 0x600300D5, ValueType::Object,
                                      kListProfileGenericParams),
    getSet<&Drug::Generic, &Drug::setGeneric>(u"Generic", 0x680300D3, kGenericClass),
    method<&Drug::ListChargeSlip>(u"ListChargeSlip", 0x600300D6, ValueType::Object,
                                  kListChargeSlipParams),
    method<&Drug::ListChargeSlipCSR>(u"ListChargeSlipCSR", 0x600300D7, ValueType::Object,
                                     kListChargeSlipParams),
    method<&Drug::QuantityIssued>(u"QuantityIssued", 0x600300D8, ValueType::Double,
                                  kIdNumAndItemParams),
    method<&Drug::QuantityIssuedCSR>(u"QuantityIssuedCSR", 0x600300D9, ValueType::Double,
                                     kIdNumAndItemParams),
    method<&Drug::ListPostedDrugs>(u"ListPostedDrugs", 0x600300DA, ValueType::Object,
                                   kListPostedDrugsParams),
    method<&Drug::ListPostedCSR>(u"ListPostedCSR", 0x600300DB, ValueType::Object,
                                 kListPostedDrugsParams),
    method<&Drug::ListUnitDose>(u"ListUnitDose", 0x600300DC, ValueType::Object,
                                kListUnitDoseParams),
    method<&Drug::ListProfile>(u"ListProfile", 0x600300DD, ValueType::Object, kIdNumAndItemParams),
    method<&Drug::RevokePendingRequest>(u"RevokePendingRequest", 0x600300DE, ValueType::Void,
                                        kRevokePendingRequestParams),
    method<&Drug::ProcessRequests>(u"ProcessRequests", 0x600300DF, ValueType::Void,
                                   kProcessRequestsParams),
    method<&Drug::ListPendingRequests>(u"ListPendingRequests", 0x600300E0, ValueType::Object,
                                       kListPendingRequestsParams),
    method<&Drug::AppendStockCard>(u"AppendStockCard", 0x600300E1, ValueType::Void,
                                   kAppendStockCardParams),
    getSet<&Drug::ChargeSlip, &Drug::setChargeSlip>(u"ChargeSlip", 0x680300D2, kChargeSlipClass),
    letGet<&Drug::setUnitOfMeasureID, &Drug::UnitOfMeasureID>(u"UnitOfMeasureID", 0x680300D1,
                                                              ValueType::Int16),
    letGet<&Drug::setSupplierCode, &Drug::SupplierCode>(u"SupplierCode", 0x680300D0,
                                                        ValueType::Text),
    letGet<&Drug::setClassificationCode, &Drug::ClassificationCode>(u"ClassificationCode",
                                                                    0x680300CF, ValueType::Int16),
    letGet<&Drug::setLocationCode, &Drug::LocationCode>(u"LocationCode", 0x680300CE,
                                                        ValueType::Text),
    letGet<&Drug::setFoundInvent, &Drug::FoundInvent>(u"FoundInvent", 0x680300CD, ValueType::Bool),
    getSet<&Drug::Invent, &Drug::setInvent>(u"Invent", 0x680300CC, kInventClass),
    getSet<&Drug::UnitOfMeasure, &Drug::setUnitOfMeasure>(u"UnitOfMeasure", 0x680300CB,
                                                          kUnitOfMeasureClass),
    letGet<&Drug::setSupplierType, &Drug::SupplierType>(u"SupplierType", 0x680300CA,
                                                        ValueType::Text),
    letGet<&Drug::setGenericName, &Drug::GenericName>(u"GenericName", 0x680300C9, ValueType::Text),
    letGet<&Drug::setGenericCode, &Drug::GenericCode>(u"GenericCode", 0x680300C8, ValueType::Text),
    letGet<&Drug::setVAT, &Drug::VAT>(u"VAT", 0x680300C7, ValueType::Double),
    letGet<&Drug::setPacking, &Drug::Packing>(u"Packing", 0x680300C6, ValueType::Double),
    letGet<&Drug::setCategory, &Drug::Category>(u"Category", 0x680300C5, ValueType::Text),
    letGet<&Drug::setStatus, &Drug::Status>(u"Status", 0x680300C4, ValueType::Bool),
    getSet<&Drug::Classification, &Drug::setClassification>(u"Classification", 0x680300C3,
                                                            kClassificationClass),
    letGet<&Drug::setSalesTax, &Drug::SalesTax>(u"SalesTax", 0x680300C2, ValueType::Double),
    letGet<&Drug::setFreight, &Drug::Freight>(u"Freight", 0x680300C1, ValueType::Double),
    letGet<&Drug::setListCost, &Drug::ListCost>(u"ListCost", 0x680300C0, ValueType::Double),
    letGet<&Drug::setDownTime, &Drug::DownTime>(u"DownTime", 0x680300BF, ValueType::Double),
    letGet<&Drug::setMarkupOut, &Drug::MarkupOut>(u"MarkupOut", 0x680300BE, ValueType::Double),
    letGet<&Drug::setMarkupIn, &Drug::MarkupIn>(u"MarkupIn", 0x680300BD, ValueType::Double),
    getSet<&Drug::Supplier, &Drug::setSupplier>(u"Supplier", 0x680300BC, kSupplierClass),
    letGet<&Drug::setDescription, &Drug::Description>(u"Description", 0x680300BB, ValueType::Text),
    letGet<&Drug::setDrugCode, &Drug::DrugCode>(u"DrugCode", 0x680300BA, ValueType::Text),
    letGet<&Drug::setDrugName, &Drug::DrugName>(u"DrugName", 0x680300B9, ValueType::Text),
    method<&Drug::SearchDrug>(u"SearchDrug", 0x600300E2, ValueType::Bool, kSearchDrugParams),
    getOnly<&Drug::ClassDebugID>(u"ClassDebugID", 0x680300B8, ValueType::Variant),
    getLet<&Drug::OralOrInjectible, &Drug::setOralOrInjectible>(u"OralOrInjectible", 0x680300B7,
                                                                ValueType::Text),
    getLet<&Drug::ItemClassification, &Drug::setItemClassification>(u"ItemClassification",
                                                                    0x680300B6, ValueType::Text),
    getLet<&Drug::ItemClassificationName, &Drug::setItemClassificationName>(
        u"ItemClassificationName", 0x680300B5, ValueType::Text),
};

}  // namespace

constexpr ClassInfo kDrugClass{u"Drug",
                               u"_Drug",
                               "{821A963C-47CF-4890-A6DB-E220B2178DD2}"_guid,
                               "{154B674A-96B5-4ED4-B5E5-A9B99DE6D3B9}"_guid,
                               kDrugMembers,
                               [] { return RefPtr<Object>(makeRef<Drug>()); }};

}  // namespace automation

const automation::ClassInfo* Drug::classInfo() const noexcept { return &automation::kDrugClass; }

}  // namespace quillmere
