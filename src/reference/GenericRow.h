// How the row of Inventory.dbo.Drug_GenericInfo is stored into a Generic.
#pragma once

#include "quillmere/Convert.h"
#include "quillmere/Generic.h"
#include "root/Lookup.h"

namespace quillmere {

inline bool isActiveGenericStatus(const Variant& status) { return !status.isNull() && toDouble(status) == 0; }

// The first row's columns in the order they are stored.
inline constexpr ColumnBinding<Generic> kGenericColumns[] = {
    QUILLMERE_BIND(Generic, u"GenericID", GenericID, toInt16),
    QUILLMERE_BIND(Generic, u"GenericName", GenericName, toText),
    QUILLMERE_BIND(Generic, u"ClassificationID", ClassificationID, toInt16),
    QUILLMERE_BIND(Generic, u"ClassificationName", ClassificationName, toText),
    QUILLMERE_BIND(Generic, u"Status", Active, isActiveGenericStatus),
};

}  // namespace quillmere
