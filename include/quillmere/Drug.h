// SPDX-License-Identifier: MIT
//
// Drug: the item record a client works with.
//
// A Drug holds the item's data as plain properties, owns one child of each
// reference kind (supplier, classification, unit of measure, stock at a
// location, document numbering, generic name) and carries the item lookup,
// the patient medication queries and the dispensing postings. The root hands
// one out; clients may also create their own with makeRef<Drug>().
//
// A child lives as long as any reference to it remains: setting an object
// property shares the client's object (nothing is copied), and setting it to
// nothing leaves the Drug without that child, so a later lookup that needs
// it fails with "object not set".
//
// The lookup and the postings speak to the Inventory database over the
// calling thread's shared connection; nothing here opens or closes it.
#pragma once

#include <cstdint>

#include "quillmere/Object.h"
#include "quillmere/Recordset.h"
#include "quillmere/Text.h"
#include "quillmere/Variant.h"
#include "quillmere/Export.h"

namespace quillmere {

class Supplier;
class Classification;
class UnitOfMeasure;
class Invent;
class ChargeSlip;
class Generic;

class QUILLMERE_API Drug : public Object {
 public:
  // Takes the serial number first, then creates the six children in the
  // order Supplier, Classification, UnitOfMeasure, Invent, ChargeSlip,
  // Generic, so their serials follow the Drug's.
  Drug();
  ~Drug() override;

  // The object's serial (a 32-bit integer), fixed at creation.
  Variant ClassDebugID() const;

  // --- Item lookup -------------------------------------------------------

  // Looks the item up at a stock location and fills the record and its
  // Generic, Classification and Invent children from the first row. With
  // PromptUser and switch "88" on, a nearly expiring, understocked or
  // expired item is announced in an information message that blocks until
  // the user closes it. False when the item is unknown, and then nothing
  // changes. Failures pass through unchanged.
  bool SearchDrug(const Text& strDrugID, const Text& strLocationID = u"20",
                  const bool& PromptUser = false, const Text& IDNum = u"",
                  const bool& isCash = false);

  // --- Patient medication queries ----------------------------------------
  //
  // Each list method refills its own result set of the thread's module data
  // and hands out that same object: a client's earlier reference to it sees
  // the new rows. ListProfile and ListProfileGeneric share one.

  RefPtr<Recordset> ListProfileGeneric(const Text& strIdNum, const std::int16_t& intGenericCode);
  RefPtr<Recordset> ListChargeSlip(const Text& strIdNum, const Text& strRefNum = u"",
                                   const std::int16_t& intOption = 1);
  RefPtr<Recordset> ListChargeSlipCSR(const Text& strIdNum, const Text& strRefNum = u"",
                                      const std::int16_t& intOption = 1);
  // The quantity of an item already issued to a patient; 0 when there is
  // no record of it.
  double QuantityIssued(const Text& strIdNum, const Text& strItemID);
  double QuantityIssuedCSR(const Text& strIdNum, const Text& strItemID);
  RefPtr<Recordset> ListPostedDrugs(const Text& strIdNum, const std::int16_t& intOption = 1,
                                    const Text& strItemID = u"", const Text& strRefNum = u"");
  RefPtr<Recordset> ListPostedCSR(const Text& strIdNum, const std::int16_t& intOption = 1,
                                  const Text& strItemID = u"", const Text& strRefNum = u"");
  RefPtr<Recordset> ListUnitDose(const Text& strIdNum);
  RefPtr<Recordset> ListProfile(const Text& strIdNum, const Text& strItemID);
  RefPtr<Recordset> ListPendingRequests(const Text& strID, const Text& strStationID,
                                        const Text& strInOut = u"I",
                                        const Text& strRevenueID = u"PH");

  // --- Dispensing postings -----------------------------------------------

  void RevokePendingRequest(const Text& strReferenceNumber, const Text& UserID = u"");
  void ProcessRequests(const Text& strHospNum, const Text& strIdNum, const Text& strItemID,
                       const Text& strTransDate, const Text& strRefNum, const double& dblQuantity,
                       const double& dblQuantityIssued, const double& dblQuantityRec,
                       const double& dblAmount, const Text& strUserID, const Text& strDosageID,
                       const Text& strRequestByID, const Text& strLocationID,
                       const Text& strTargetLocationID, const Text& strRoomID,
                       const Text& strRequestNum, const Variant& strRevenueID = Variant(u"PY"),
                       const Text& strSummaryCode = u"PH", const Text& strClinicID = u"",
                       const Text& strItemType = u"D");
  // datReportDate has no default of its own: a caller that leaves it out
  // posts an empty report date.
  void AppendStockCard(const Text& strHospNum, const Text& strIdNum, const Text& strItemID,
                       const Text& strTransDate, const Text& strRefNum, const double& dblQuantity,
                       const double& dblQuantityRec, const double& dblAmount, const Text& strUserID,
                       const Text& strDosageID, const Text& strRequestByID,
                       const Text& strLocationID, const Text& strTargetLocationID,
                       const Text& strRoomID, const std::int16_t& intShift,
                       const Variant& strRevenueID = Variant(u"PH"),
                       const Text& strSummaryCode = u"PH", const Text& strClinicID = u"",
                       const Text& strItemType = u"D", const Text& strRemark = u"",
                       const Text& strRequestNumber = u"", const Text& strInOut = u"I",
                       const std::int16_t& intCommunication = 0,
                       const std::int16_t& intPostOrReturn = 1, const Text& strCreditMemoNum = u"",
                       const std::int16_t& intDispenserCode = 0, const Text& strCashName = u"",
                       const Text& strSequence = u"", const Text& datReportDate = {},
                       const std::int16_t& intSenior = 0, const Text& strAcctNum = u"",
                       const Text& strCashAddress = u"", const Text& strCashDoctor = u"");

  // --- Record properties -------------------------------------------------

  Text DrugName() const;
  void setDrugName(const Text& value);
  Text DrugCode() const;
  void setDrugCode(const Text& value);
  Text Description() const;
  void setDescription(const Text& value);
  RefPtr<quillmere::Supplier> Supplier() const;
  void setSupplier(RefPtr<quillmere::Supplier> value);
  double MarkupIn() const;
  void setMarkupIn(double value);
  double MarkupOut() const;
  void setMarkupOut(double value);
  double DownTime() const;
  void setDownTime(double value);
  double ListCost() const;
  void setListCost(double value);
  double Freight() const;
  void setFreight(double value);
  double SalesTax() const;
  void setSalesTax(double value);
  RefPtr<quillmere::Classification> Classification() const;
  void setClassification(RefPtr<quillmere::Classification> value);
  bool Status() const;
  void setStatus(bool value);
  Text Category() const;
  void setCategory(const Text& value);
  double Packing() const;
  void setPacking(double value);
  double VAT() const;
  void setVAT(double value);
  Text GenericCode() const;
  void setGenericCode(const Text& value);
  Text GenericName() const;
  void setGenericName(const Text& value);

  // Plain storage without error handling of their own.
  Text SupplierType() const;
  void setSupplierType(const Text& value);
  RefPtr<quillmere::UnitOfMeasure> UnitOfMeasure() const;
  void setUnitOfMeasure(RefPtr<quillmere::UnitOfMeasure> value);
  RefPtr<quillmere::Invent> Invent() const;
  void setInvent(RefPtr<quillmere::Invent> value);
  // The answer of the last stock lookup of the Invent child.
  bool FoundInvent() const;
  void setFoundInvent(bool value);
  // The client's own storage; the lookup never sets it.
  Text LocationCode() const;
  void setLocationCode(const Text& value);
  std::int16_t ClassificationCode() const;
  void setClassificationCode(std::int16_t value);
  Text SupplierCode() const;
  void setSupplierCode(const Text& value);
  std::int16_t UnitOfMeasureID() const;
  void setUnitOfMeasureID(std::int16_t value);
  RefPtr<quillmere::ChargeSlip> ChargeSlip() const;
  void setChargeSlip(RefPtr<quillmere::ChargeSlip> value);
  Text OralOrInjectible() const;
  void setOralOrInjectible(const Text& value);
  Text ItemClassification() const;
  void setItemClassification(const Text& value);
  Text ItemClassificationName() const;
  void setItemClassificationName(const Text& value);
  RefPtr<quillmere::Generic> Generic() const;
  void setGeneric(RefPtr<quillmere::Generic> value);
  bool SeniorCitizenDiscounted() const;
  void setSeniorCitizenDiscounted(bool value);

  const automation::ClassInfo* classInfo() const noexcept override;

 private:
  std::int32_t classDebugID_ = 0;
  Text drugName_;
  Text drugCode_;
  Text description_;
  RefPtr<quillmere::Supplier> supplier_;
  double markupIn_ = 0;
  double markupOut_ = 0;
  double downTime_ = 0;
  double listCost_ = 0;
  double freight_ = 0;
  double salesTax_ = 0;
  RefPtr<quillmere::Classification> classification_;
  bool status_ = false;
  Text category_;
  double packing_ = 0;
  double vat_ = 0;
  Text genericCode_;
  Text genericName_;
  Text supplierType_;
  RefPtr<quillmere::UnitOfMeasure> unitOfMeasure_;
  RefPtr<quillmere::Invent> invent_;
  bool foundInvent_ = false;
  Text locationCode_;
  std::int16_t classificationCode_ = 0;
  Text supplierCode_;
  std::int16_t unitOfMeasureID_ = 0;
  RefPtr<quillmere::ChargeSlip> chargeSlip_;
  Text oralOrInjectible_;
  Text itemClassification_;
  Text itemClassificationName_;
  RefPtr<quillmere::Generic> generic_;
  bool seniorCitizenDiscounted_ = false;
};

}  // namespace quillmere
