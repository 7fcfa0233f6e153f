// The interface of Drug (_Drug) in slot order. Each stored property is declared here once
// (automation/Properties.h reads an entry); its accessors, source strings and table row come from
// this line. Other members stand as their table rows, with their parameters in DrugMembers.cpp.
#pragma once

#define QUILLMERE_DRUG_MEMBERS(VALUE, CHILD, ROW) \
  VALUE(SeniorCitizenDiscounted, seniorCitizenDiscounted_, Bool, Plain, LetGet, 0x680300D4) \
  ROW(method<&Drug::ListProfileGeneric>(u"ListProfileGeneric", 0x600300D5, \
      ValueType::Object, kListProfileGenericParams)) \
  CHILD(Generic, generic_, Generic, Plain, 0x680300D3) \
  ROW(method<&Drug::ListChargeSlip>(u"ListChargeSlip", 0x600300D6, ValueType::Object, \
      kListChargeSlipParams)) \
  ROW(method<&Drug::ListChargeSlipCSR>(u"ListChargeSlipCSR", 0x600300D7, ValueType::Object, \
      kListChargeSlipParams)) \
  ROW(method<&Drug::QuantityIssued>(u"QuantityIssued", 0x600300D8, ValueType::Double, \
      kIdNumAndItemParams)) \
  ROW(method<&Drug::QuantityIssuedCSR>(u"QuantityIssuedCSR", 0x600300D9, ValueType::Double, \
      kIdNumAndItemParams)) \
  ROW(method<&Drug::ListPostedDrugs>(u"ListPostedDrugs", 0x600300DA, ValueType::Object, \
      kListPostedDrugsParams)) \
  ROW(method<&Drug::ListPostedCSR>(u"ListPostedCSR", 0x600300DB, ValueType::Object, \
      kListPostedDrugsParams)) \
  ROW(method<&Drug::ListUnitDose>(u"ListUnitDose", 0x600300DC, ValueType::Object, \
      kListUnitDoseParams)) \
  ROW(method<&Drug::ListProfile>(u"ListProfile", 0x600300DD, ValueType::Object, \
      kIdNumAndItemParams)) \
  ROW(method<&Drug::RevokePendingRequest>(u"RevokePendingRequest", 0x600300DE, \
      ValueType::Void, kRevokePendingRequestParams)) \
  ROW(method<&Drug::ProcessRequests>(u"ProcessRequests", 0x600300DF, ValueType::Void, \
      kProcessRequestsParams)) \
  ROW(method<&Drug::ListPendingRequests>(u"ListPendingRequests", 0x600300E0, \
      ValueType::Object, kListPendingRequestsParams)) \
  ROW(method<&Drug::AppendStockCard>(u"AppendStockCard", 0x600300E1, ValueType::Void, \
      kAppendStockCardParams)) \
  CHILD(ChargeSlip, chargeSlip_, ChargeSlip, Plain, 0x680300D2) \
  VALUE(UnitOfMeasureID, unitOfMeasureID_, Int16, Plain, LetGet, 0x680300D1) \
  VALUE(SupplierCode, supplierCode_, Text, Plain, LetGet, 0x680300D0) \
  VALUE(ClassificationCode, classificationCode_, Int16, Plain, LetGet, 0x680300CF) \
  VALUE(LocationCode, locationCode_, Text, Plain, LetGet, 0x680300CE) \
  VALUE(FoundInvent, foundInvent_, Bool, Plain, LetGet, 0x680300CD) \
  CHILD(Invent, invent_, Invent, Plain, 0x680300CC) \
  CHILD(UnitOfMeasure, unitOfMeasure_, UnitOfMeasure, Plain, 0x680300CB) \
  VALUE(SupplierType, supplierType_, Text, Plain, LetGet, 0x680300CA) \
  VALUE(GenericName, genericName_, Text, Standard, LetGet, 0x680300C9) \
  VALUE(GenericCode, genericCode_, Text, Standard, LetGet, 0x680300C8) \
  VALUE(VAT, vat_, Double, Standard, LetGet, 0x680300C7) \
  VALUE(Packing, packing_, Double, Standard, LetGet, 0x680300C6) \
  VALUE(Category, category_, Text, Standard, LetGet, 0x680300C5) \
  VALUE(Status, status_, Bool, Standard, LetGet, 0x680300C4) \
  CHILD(Classification, classification_, Classification, Standard, 0x680300C3) \
  VALUE(SalesTax, salesTax_, Double, Standard, LetGet, 0x680300C2) \
  VALUE(Freight, freight_, Double, Standard, LetGet, 0x680300C1) \
  VALUE(ListCost, listCost_, Double, Standard, LetGet, 0x680300C0) \
  VALUE(DownTime, downTime_, Double, Standard, LetGet, 0x680300BF) \
  VALUE(MarkupOut, markupOut_, Double, Standard, LetGet, 0x680300BE) \
  VALUE(MarkupIn, markupIn_, Double, Standard, LetGet, 0x680300BD) \
  CHILD(Supplier, supplier_, Supplier, Standard, 0x680300BC) \
  VALUE(Description, description_, Text, Standard, LetGet, 0x680300BB) \
  VALUE(DrugCode, drugCode_, Text, Standard, LetGet, 0x680300BA) \
  VALUE(DrugName, drugName_, Text, Standard, LetGet, 0x680300B9) \
  ROW(method<&Drug::SearchDrug>(u"SearchDrug", 0x600300E2, ValueType::Bool, kSearchDrugParams)) \
  ROW(getOnly<&Drug::ClassDebugID>(u"ClassDebugID", 0x680300B8, ValueType::Variant)) \
  VALUE(OralOrInjectible, oralOrInjectible_, Text, Plain, GetLet, 0x680300B7) \
  VALUE(ItemClassification, itemClassification_, Text, Plain, GetLet, 0x680300B6) \
  VALUE(ItemClassificationName, itemClassificationName_, Text, Plain, GetLet, 0x680300B5)
