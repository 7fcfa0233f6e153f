// The automation interface of Drug (_Drug): the item record's properties,
// its six child objects, the item lookup, the patient queries and the
// postings, in slot order. Every method parameter is passed by reference;
// the optional ones carry the defaults that clients rely on when they leave
// them out (datReportDate of AppendStockCard alone has none and arrives
// missing, which the posting treats as empty text).
#include "automation/Classes.h"
#include "automation/MemberTable.h"
#include "drug/DrugMembers.h"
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
#define VALUE(...) QUILLMERE_VALUE_ROW(Drug, __VA_ARGS__)
#define CHILD(...) QUILLMERE_CHILD_ROW(Drug, __VA_ARGS__)
    QUILLMERE_DRUG_MEMBERS(VALUE, CHILD, QUILLMERE_MEMBER_ROW)
#undef VALUE
#undef CHILD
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
