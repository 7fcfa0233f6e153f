// How the row of Inventory.dbo.Drug_Info is stored into a Drug: a null
// reads as empty text or zero.
#pragma once

#include "quillmere/Convert.h"
#include "quillmere/Drug.h"
#include "root/Lookup.h"
#include "root/ModuleData.h"

namespace quillmere {

inline Variant numberOrZero(const Variant& value) { return FieldOrDefault(value, Variant(std::int16_t{0})); }
inline double doubleOrZero(const Variant& value) { return toDouble(numberOrZero(value)); }
template <>
inline constexpr bool kWidensNumbers<&doubleOrZero> = true;
inline std::int16_t int16OrZero(const Variant& value) { return toInt16(numberOrZero(value)); }
// Through text, so that a word such as "True" counts as well as a number.
inline bool boolThroughText(const Variant& value) { return toBool(Variant(toTextOrEmpty(value))); }

// The row in the order it is stored, in three segments: the generic's
// lookup follows GenericCode, the classification's and the stock's follow
// ItemClassificationName.
inline constexpr ColumnBinding<Drug> kItemUpToGeneric[] = {
    QUILLMERE_BIND(Drug, u"Category", Category, toTextOrEmpty),
    QUILLMERE_BIND(Drug, u"Description", Description, toTextOrEmpty),
    QUILLMERE_BIND(Drug, u"DownTime", DownTime, doubleOrZero),
    QUILLMERE_BIND(Drug, u"DrugCode", DrugCode, toTextOrEmpty),
    QUILLMERE_BIND(Drug, u"DrugName", DrugName, toTextOrEmpty),
    QUILLMERE_BIND(Drug, u"Freight", Freight, doubleOrZero),
    QUILLMERE_BIND(Drug, u"GenericCode", GenericCode, toTextOrEmpty),
};

inline constexpr ColumnBinding<Drug> kItemUpToClassification[] = {
    QUILLMERE_BIND(Drug, u"GenericName", GenericName, toTextOrEmpty),
    QUILLMERE_BIND(Drug, u"ListCost", ListCost, doubleOrZero),
    QUILLMERE_BIND(Drug, u"MarkupIn", MarkupIn, doubleOrZero),
    QUILLMERE_BIND(Drug, u"MarkupOut", MarkupOut, doubleOrZero),
    QUILLMERE_BIND(Drug, u"Packing", Packing, doubleOrZero),
    QUILLMERE_BIND(Drug, u"SalesTax", SalesTax, doubleOrZero),
    QUILLMERE_BIND(Drug, u"Status", Status, boolThroughText),
    QUILLMERE_BIND(Drug, u"SupplierType", SupplierType, toTextOrEmpty),
    QUILLMERE_BIND(Drug, u"VAT", VAT, doubleOrZero),
    QUILLMERE_BIND(Drug, u"ClassificationCode", ClassificationCode, int16OrZero),
    QUILLMERE_BIND(Drug, u"SupplierCode", SupplierCode, toTextOrEmpty),
    QUILLMERE_BIND(Drug, u"OralOrInjectible", OralOrInjectible, toTextOrEmpty),
    QUILLMERE_BIND(Drug, u"UnitOfMeasureCode", UnitOfMeasureID, int16OrZero),
    QUILLMERE_BIND(Drug, u"ItemClassification", ItemClassification, toTextOrEmpty),
    QUILLMERE_BIND(Drug, u"ItemClassificationName", ItemClassificationName, toTextOrEmpty),
};

inline constexpr ColumnBinding<Drug> kItemAfterStock[] = {
    QUILLMERE_BIND(Drug, u"SeniorCitizenDiscounted", SeniorCitizenDiscounted, toBool),
};

}  // namespace quillmere
