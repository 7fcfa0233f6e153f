// How the row of Inventory.dbo.Drug_Invent is stored into an Invent.
#pragma once

#include "quillmere/Convert.h"
#include "quillmere/Invent.h"
#include "root/Lookup.h"

namespace quillmere {

// The first row's 28 columns in the order they are stored. A null in any of
// them fails its conversion; there is no default.
inline constexpr ColumnBinding<Invent> kInventColumns[] = {
    QUILLMERE_BIND(Invent, u"LocationCode", LocationCode, toText),
    QUILLMERE_BIND(Invent, u"DrugCode", DrugCode, toText),
    QUILLMERE_BIND(Invent, u"ExpiryDate", ExpiryDate, toDate),
    QUILLMERE_BIND(Invent, u"MarkupIn", MarkupIn, toDouble),
    QUILLMERE_BIND(Invent, u"MarkupOut", MarkupOut, toDouble),
    QUILLMERE_BIND(Invent, u"Packing", Packing, toDouble),
    QUILLMERE_BIND(Invent, u"NetAmount", NetAmount, toDouble),
    QUILLMERE_BIND(Invent, u"QuantityIn", QuantityIn, toDouble),
    QUILLMERE_BIND(Invent, u"QuantityOut", QuantityOut, toDouble),
    QUILLMERE_BIND(Invent, u"OnHand", StockOnHand, toDouble),
    QUILLMERE_BIND(Invent, u"OnOrder", OnOrder, toDouble),
    QUILLMERE_BIND(Invent, u"SellingPriceIn", SellingPriceIn, toDouble),
    QUILLMERE_BIND(Invent, u"SellingPriceOut", SellingPriceOut, toDouble),
    QUILLMERE_BIND(Invent, u"Status", Status, toText),
    QUILLMERE_BIND(Invent, u"AverageCost", AverageCost, toDouble),
    QUILLMERE_BIND(Invent, u"MinStockLevel", MinStockLevel, toDouble),
    QUILLMERE_BIND(Invent, u"UnitOfMeasureCode", UnitOfMeasureID, toInt16),
    QUILLMERE_BIND(Invent, u"AdditionalCost", AdditionalCost, toDouble),
    QUILLMERE_BIND(Invent, u"BarCode", BarCode, toText),
    QUILLMERE_BIND(Invent, u"RateA", RateA, toDouble),
    QUILLMERE_BIND(Invent, u"RateB", RateB, toDouble),
    QUILLMERE_BIND(Invent, u"RateC", RateC, toDouble),
    QUILLMERE_BIND(Invent, u"RateD", RateD, toDouble),
    QUILLMERE_BIND(Invent, u"RateE", RateE, toDouble),
    QUILLMERE_BIND(Invent, u"OPRate", OPRate, toDouble),
    QUILLMERE_BIND(Invent, u"MacDiscAmount", MacDiscAmount, toDouble),
    QUILLMERE_BIND(Invent, u"MacDiscPercent", MacDiscPercent, toDouble),
    // Kept as text whatever the column's type, unlike ExpiryDate.
    QUILLMERE_BIND(Invent, u"MacExpiryDate", MacExpiry, toText),
};

}  // namespace quillmere
