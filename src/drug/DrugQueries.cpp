// The patient medication queries: eight list methods and two quantities.
//
// A list method refills the result set that the module data keeps for it
// and hands out that very object, so a client still holding the previous
// result sees the new rows; it is valid only until the next call of the
// same method. Which slot, procedure, source and reporting style a method
// uses is data, kept in one table; each method only lays out its arguments.
#include <functional>

#include "db/CommandText.h"
#include "errors/ErrorHandling.h"
#include "quillmere/Convert.h"
#include "quillmere/Drug.h"
#include "root/Lookup.h"
#include "root/ModuleData.h"

namespace quillmere {

namespace {

enum class Reporting { ErrorRoutine, Reraise };

struct ListQuery {
  ListSlot slot;
  TextView procedure;
  TextView source;
  Reporting reporting;
};

constexpr ListQuery kProfileGeneric{ListSlot::Profile, u"Drug_ListProfileGeneric",
                                    u"Drug: ListProfileGeneric Method", Reporting::ErrorRoutine};
constexpr ListQuery kChargeSlip{ListSlot::ChargeSlip, u"Pharma_ChargeSlip", u"Drug.ListChargeSlip",
                                Reporting::Reraise};
constexpr ListQuery kChargeSlipCSR{ListSlot::ChargeSlipCSR, u"CSR_ChargeSlip",
                                   u"Drug.ListChargeSlipCSR", Reporting::Reraise};
constexpr ListQuery kPostedDrugs{ListSlot::PostedDrugs, u"Drug_ListPostedDrugs",
                                 u"Drug.ListPostedDrugs", Reporting::Reraise};
constexpr ListQuery kPostedCSR{ListSlot::PostedCSR, u"Drug_ListPostedCSR", u"Drug.ListPostedCSR",
                               Reporting::Reraise};
constexpr ListQuery kUnitDose{ListSlot::UnitDose, u"Drug_ListUnitDose",
                              u"Drug: ListUnitDose Method", Reporting::ErrorRoutine};
constexpr ListQuery kProfile{ListSlot::Profile, u"Drug_ListProfile", u"Drug: ListProfile Method",
                             Reporting::ErrorRoutine};
constexpr ListQuery kPendingRequests{ListSlot::PendingRequests,
                                     u"Drug_ListPendingRequestsByStation",
                                     u"Drug: ListPendingRequests Method", Reporting::ErrorRoutine};

constexpr TextView kIssuedMedicine = u"Drug_IssuedMedicine";
constexpr TextView kQuantityIssuedSource = u"Drug.QuantityIssued";
constexpr TextView kQuantityIssuedCSRSource = u"Drug.QuantityIssuedCSR";

template <class Body>
decltype(auto) reported(Reporting reporting, TextView source, Body&& body) {
  if (reporting == Reporting::ErrorRoutine) return withStandardHandler(source, body);
  return withReraise(source, body);
}

using Arguments = std::function<void(db::CommandText&)>;

RefPtr<Recordset> openList(const ListQuery& query, const Arguments& arguments) {
  return reported(query.reporting, query.source, [&] {
    RefPtr<Recordset> result = ListResultSet(query.slot);
    if (result->State() > 0) result->Close();
    result->setCursorLocation(adUseClient);
    db::CommandText command(query.procedure);
    arguments(command);
    result->Open(command.str(), &SharedConnection(), adOpenDynamic, adLockReadOnly, -1);
    return result;
  });
}

double issuedQuantity(TextView source, const Text& idNum, const Text& itemID) {
  return withReraise(source, [&] {
    db::CommandText command(kIssuedMedicine);
    command.text(trimSpaces(idNum)).text(trimSpaces(itemID));
    db::LookupRows result = openLookup(command);
    double quantity = 0;
    if (result.RecordCount() > 0) quantity = toDouble(result.value(u"IssuedQuantity"));
    closeIfOpen(result);
    return quantity;
  });
}

}  // namespace

RefPtr<Recordset> Drug::ListProfileGeneric(const Text& strIdNum,
                                           const std::int16_t& intGenericCode) {
  return openList(kProfileGeneric, [&](db::CommandText& c) {
    c.text(trimSpaces(strIdNum)).bare(int16ToText(intGenericCode));
  });
}

RefPtr<Recordset> Drug::ListChargeSlip(const Text& strIdNum, const Text& strRefNum,
                                       const std::int16_t& intOption) {
  return openList(kChargeSlip,
                  [&](db::CommandText& c) { c.text(strIdNum).text(strRefNum).int16(intOption); });
}

RefPtr<Recordset> Drug::ListChargeSlipCSR(const Text& strIdNum, const Text& strRefNum,
                                          const std::int16_t& intOption) {
  return openList(kChargeSlipCSR,
                  [&](db::CommandText& c) { c.text(strIdNum).text(strRefNum).int16(intOption); });
}

double Drug::QuantityIssued(const Text& strIdNum, const Text& strItemID) {
  return issuedQuantity(kQuantityIssuedSource, strIdNum, strItemID);
}

double Drug::QuantityIssuedCSR(const Text& strIdNum, const Text& strItemID) {
  return issuedQuantity(kQuantityIssuedCSRSource, strIdNum, strItemID);
}

RefPtr<Recordset> Drug::ListPostedDrugs(const Text& strIdNum, const std::int16_t& intOption,
                                        const Text& strItemID, const Text& strRefNum) {
  return openList(kPostedDrugs, [&](db::CommandText& c) {
    c.text(strIdNum).int16(intOption).text(strItemID).text(strRefNum);
  });
}

RefPtr<Recordset> Drug::ListPostedCSR(const Text& strIdNum, const std::int16_t& intOption,
                                      const Text& strItemID, const Text& strRefNum) {
  return openList(kPostedCSR, [&](db::CommandText& c) {
    c.text(strIdNum).int16(intOption).text(strItemID).text(strRefNum);
  });
}

RefPtr<Recordset> Drug::ListUnitDose(const Text& strIdNum) {
  return openList(kUnitDose, [&](db::CommandText& c) { c.text(strIdNum); });
}

RefPtr<Recordset> Drug::ListProfile(const Text& strIdNum, const Text& strItemID) {
  return openList(kProfile, [&](db::CommandText& c) {
    c.text(trimSpaces(strIdNum)).text(trimSpaces(strItemID));
  });
}

// The station travels last, after the in/out and revenue codes.
RefPtr<Recordset> Drug::ListPendingRequests(const Text& strID, const Text& strStationID,
                                            const Text& strInOut, const Text& strRevenueID) {
  return openList(kPendingRequests, [&](db::CommandText& c) {
    c.text(strID).text(strInOut).text(strRevenueID).text(strStationID);
  });
}

}  // namespace quillmere
