// How the row of Inventory.dbo.Drug_Location is stored into a Location.
#pragma once

#include "quillmere/Convert.h"
#include "quillmere/Location.h"
#include "root/Lookup.h"

namespace quillmere {

// The first row's columns in the order they are stored.
inline constexpr ColumnBinding<Location> kLocationColumns[] = {
    QUILLMERE_BIND(Location, u"LocationCode", LocationCode, toText),
    QUILLMERE_BIND(Location, u"Location", LocationName, toText),
    QUILLMERE_BIND(Location, u"Status", Status, toText),
    QUILLMERE_BIND(Location, u"IsDispensingArea", IsDispensingArea, toBool),
    QUILLMERE_BIND(Location, u"IsWareHouse", IsWareHouse, toBool),
    QUILLMERE_BIND(Location, u"AllowOrder", AllowOrder, toBool),
    QUILLMERE_BIND(Location, u"AllowReceive", AllowReceive, toBool),
    QUILLMERE_BIND(Location, u"ClinicCode", ClinicCode, toText),
};

}  // namespace quillmere
