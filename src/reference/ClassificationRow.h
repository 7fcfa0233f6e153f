// How the row of Inventory.dbo.Drug_ItemClassInfo is stored into a
// Classification.
#pragma once

#include "quillmere/Classification.h"
#include "quillmere/Convert.h"
#include "root/Lookup.h"

namespace quillmere {

inline bool isActiveClassificationStatus(const Variant& status) {
  return status.type() == VarType::Text && status.text() == u"A";
}

// The first row's columns in the order they are stored.
inline constexpr ColumnBinding<Classification> kClassificationColumns[] = {
    QUILLMERE_BIND(Classification, u"ItemClassID", ClassificationCode, toText),
    QUILLMERE_BIND(Classification, u"ItemClassName", Classification, toText),
    QUILLMERE_BIND(Classification, u"ItemClassType", ClassificationType, toText),
    QUILLMERE_BIND(Classification, u"Status", Active, isActiveClassificationStatus),
};

}  // namespace quillmere
