// The interface of Invent (_Invent) in slot order. Each stored property is declared here once
// (automation/Properties.h reads an entry); its accessors, source strings and table row come from
// this line. Other members stand as their table rows, with their parameters in InventMembers.cpp.
#pragma once

// Generates both the accessors of Invent and its automation table from one list, according to the
// three macros the includer passes in. Invent.cpp discards the ROW entries, so the parameter
// arrays they name need to exist only where the table is built. Rows keep slot order while
// property DISPIDs count down, from 0x68030087 for MacDiscPercent to 0x68030067 for ClassDebugID;
// moving a row or changing its number breaks clients already bound to it. A property's type must
// agree with its converter in InventRow.h: MacExpiry is Text and uses toText, ExpiryDate is Date
// and uses toDate. FoundLocation has no column and is set by Search.
#define QUILLMERE_INVENT_MEMBERS(VALUE, CHILD, ROW) \
  VALUE(MacDiscPercent, macDiscPercent_, Double, Plain, LetGet, 0x68030087) \
  VALUE(MacDiscAmount, macDiscAmount_, Double, Plain, LetGet, 0x68030086) \
  VALUE(MacExpiry, macExpiry_, Text, Plain, LetGet, 0x68030085) \
  VALUE(OPRate, opRate_, Double, Plain, LetGet, 0x68030084) \
  VALUE(RateE, rateE_, Double, Plain, LetGet, 0x68030083) \
  VALUE(RateD, rateD_, Double, Plain, LetGet, 0x68030082) \
  VALUE(RateC, rateC_, Double, Plain, LetGet, 0x68030081) \
  VALUE(RateB, rateB_, Double, Plain, LetGet, 0x68030080) \
  VALUE(RateA, rateA_, Double, Plain, LetGet, 0x6803007F) \
  VALUE(LocationCode, locationCode_, Text, Plain, LetGet, 0x6803007E) \
  VALUE(ExpiryDate, expiryDate_, Date, Plain, LetGet, 0x6803007D) \
  VALUE(FoundLocation, foundLocation_, Bool, Plain, LetGet, 0x6803007C) \
  VALUE(UnitOfMeasureName, unitOfMeasureName_, Text, Standard, LetGet, 0x6803007B) \
  VALUE(UnitOfMeasureID, unitOfMeasureID_, Int16, Standard, LetGet, 0x6803007A) \
  VALUE(BarCode, barCode_, Text, Standard, LetGet, 0x68030079) \
  VALUE(AdditionalCost, additionalCost_, Double, Standard, LetGet, 0x68030078) \
  VALUE(MinStockLevel, minStockLevel_, Double, Standard, LetGet, 0x68030077) \
  VALUE(AverageCost, averageCost_, Double, Standard, LetGet, 0x68030076) \
  VALUE(Status, status_, Text, Standard, LetGet, 0x68030075) \
  VALUE(SellingPriceIn, sellingPriceIn_, Double, Standard, LetGet, 0x68030074) \
  VALUE(SellingPriceOut, sellingPriceOut_, Double, Standard, LetGet, 0x68030073) \
  VALUE(OnOrder, onOrder_, Double, Standard, LetGet, 0x68030072) \
  VALUE(StockOnHand, stockOnHand_, Double, Standard, LetGet, 0x68030071) \
  VALUE(QuantityOut, quantityOut_, Double, Standard, LetGet, 0x68030070) \
  VALUE(QuantityIn, quantityIn_, Double, Standard, LetGet, 0x6803006F) \
  VALUE(NetAmount, netAmount_, Double, Standard, LetGet, 0x6803006E) \
  VALUE(Packing, packing_, Double, Standard, LetGet, 0x6803006D) \
  VALUE(MarkupIn, markupIn_, Double, Standard, LetGet, 0x6803006C) \
  VALUE(MarkupOut, markupOut_, Double, Standard, LetGet, 0x6803006B) \
  VALUE(DrugName, drugName_, Text, Standard, LetGet, 0x6803006A) \
  VALUE(DrugCode, drugCode_, Text, Standard, LetGet, 0x68030069) \
  CHILD(Location, location_, Location, Standard, 0x68030068) \
  ROW(method<&Invent::List>(u"List", 0x60030088, ValueType::Object, kListParams)) \
  ROW(method<&Invent::Search>(u"Search", 0x60030089, ValueType::Bool, kSearchParams)) \
  ROW(getOnly<&Invent::ClassDebugID>(u"ClassDebugID", 0x68030067, ValueType::Variant))
