// The dispensing postings: processing and revoking a pending request, and
// appending a stock-card entry.
//
// Each sends one procedure call over the shared connection on a result set
// of its own and discards whatever the procedure answers. The commands lay
// their arguments out in the procedures' order, which is not the order of
// the methods' parameters: the summary code leads, and the stock card's
// shift code sits near the end. No transaction is opened here; what the
// procedure committed stays committed when a later step fails.
#include "db/CommandText.h"
#include "errors/ErrorHandling.h"
#include "quillmere/Automation.h"
#include "quillmere/Convert.h"
#include "quillmere/Drug.h"
#include "root/ModuleData.h"

namespace quillmere {

namespace {

constexpr TextView kProcessRequestsSource = u"Drug: ProcessRequest Method";
constexpr TextView kRevokePendingRequestSource = u"Drug: RevokePendingRequest Method";
constexpr TextView kAppendStockCardSource = u"Drug: AppendStockCard Method";

// The revenue code is a variant so that a client may pass a number or
// Null; an object stands for its value, as it does for every text argument
// (a client walking a result set passes rs("RevenueID") itself).
Text revenueText(const Variant& strRevenueID) { return toCommandText(automation::valueOf(strRevenueID)); }

void post(const db::CommandText& command) {
  auto answer = makeRef<Recordset>();
  answer->Open(command.str(), &SharedConnection(), adOpenDynamic, adLockOptimistic, -1);
  if (answer->State() > 0) answer->Close();
}

}  // namespace

void Drug::RevokePendingRequest(const Text& strReferenceNumber, const Text& UserID) {
  withStandardHandler(kRevokePendingRequestSource, [&] {
    db::CommandText command(u"Drug_RevokePending");
    command.text(strReferenceNumber).text(UserID, u" ,").trailingBlank();
    post(command);
  });
}

void Drug::ProcessRequests(const Text& strHospNum, const Text& strIdNum, const Text& strItemID,
                           const Text& strTransDate, const Text& strRefNum,
                           const double& dblQuantity, const double& dblQuantityIssued,
                           const double& dblQuantityRec, const double& dblAmount,
                           const Text& strUserID, const Text& strDosageID,
                           const Text& strRequestByID, const Text& strLocationID,
                           const Text& strTargetLocationID, const Text& strRoomID,
                           const Text& strRequestNum, const Variant& strRevenueID,
                           const Text& strSummaryCode, const Text& strClinicID,
                           const Text& strItemType) {
  withStandardHandler(kProcessRequestsSource, [&] {
    db::CommandText command(u"Drug_ProcessPending");
    command.text(strSummaryCode)
        .text(strHospNum)
        .text(strIdNum)
        .text(strItemID)
        .text(strTransDate)
        .text(revenueText(strRevenueID))
        .text(strRefNum)
        .dbl(dblQuantity)
        .dbl(dblQuantityIssued)
        .dbl(dblQuantityRec)
        .dbl(dblAmount)
        .text(strUserID)
        .text(strDosageID)
        .text(strClinicID)
        .text(strItemType)
        .text(strRequestByID)
        .text(strLocationID)
        .text(strTargetLocationID)
        .text(strRoomID)
        .text(strRequestNum);
    post(command);
  });
}

void Drug::AppendStockCard(
    const Text& strHospNum, const Text& strIdNum, const Text& strItemID, const Text& strTransDate,
    const Text& strRefNum, const double& dblQuantity, const double& dblQuantityRec,
    const double& dblAmount, const Text& strUserID, const Text& strDosageID,
    const Text& strRequestByID, const Text& strLocationID, const Text& strTargetLocationID,
    const Text& strRoomID, const std::int16_t& intShift, const Variant& strRevenueID,
    const Text& strSummaryCode, const Text& strClinicID, const Text& strItemType,
    const Text& strRemark, const Text& strRequestNumber, const Text& strInOut,
    const std::int16_t& intCommunication, const std::int16_t& intPostOrReturn,
    const Text& strCreditMemoNum, const std::int16_t& intDispenserCode, const Text& strCashName,
    const Text& strSequence, const Text& datReportDate, const std::int16_t& intSenior,
    const Text& strAcctNum, const Text& strCashAddress, const Text& strCashDoctor) {
  withStandardHandler(kAppendStockCardSource, [&] {
    db::CommandText command(u"Drug_AddStockCard");
    command.text(strSummaryCode)
        .text(strHospNum)
        .text(strIdNum)
        .text(strItemID)
        .text(strTransDate)
        .text(revenueText(strRevenueID))
        .text(strRefNum)
        .dbl(dblQuantity)
        .dbl(dblQuantityRec)
        .dbl(dblAmount)
        .text(strUserID)
        .text(strDosageID)
        .text(strClinicID)
        .text(strItemType)
        .text(strRequestByID)
        .text(strLocationID)
        .text(strTargetLocationID)
        .text(strRoomID)
        .text(strRemark)
        .text(strRequestNumber)
        .text(strInOut)
        .int16(intCommunication)
        .int16(intPostOrReturn)
        .text(strCreditMemoNum)
        .int16(intDispenserCode)
        .text(strCashName)
        .text(strSequence)
        .text(datReportDate)
        .int16(intShift)
        .int16(intSenior)
        .text(strAcctNum)
        .text(strCashAddress)
        .text(strCashDoctor);
    post(command);
  });
}

}  // namespace quillmere
