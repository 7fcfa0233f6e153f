// The interface of Location (_Location) in slot order. Each stored property is declared here once
// (automation/Properties.h reads an entry); its accessors, source strings and table row come from
// this line. Other members stand as their table rows, with their parameters in
// LocationMembers.cpp.
#pragma once

#define QUILLMERE_LOCATION_MEMBERS(VALUE, CHILD, ROW) \
  VALUE(ClinicCode, clinicCode_, Text, Plain, LetGet, 0x68030016) \
  VALUE(FoundClinic, foundClinic_, Bool, Plain, LetGet, 0x68030015) \
  CHILD(Clinic, clinic_, Clinic, Standard, 0x68030014) \
  VALUE(AllowReceive, allowReceive_, Bool, Standard, LetGet, 0x68030013) \
  VALUE(AllowOrder, allowOrder_, Bool, Standard, LetGet, 0x68030012) \
  VALUE(IsDispensingArea, isDispensingArea_, Bool, Standard, LetGet, 0x68030011) \
  VALUE(IsWareHouse, isWareHouse_, Bool, Standard, LetGet, 0x68030010) \
  VALUE(Status, status_, Text, Standard, LetGet, 0x6803000F) \
  VALUE(LocationName, locationName_, Text, Standard, LetGet, 0x6803000E) \
  VALUE(LocationCode, locationCode_, Text, Standard, LetGet, 0x6803000D) \
  ROW(method<&Location::Search>(u"Search", 0x60030017, ValueType::Bool, kSearchParams)) \
  ROW(getOnly<&Location::ClassDebugID>(u"ClassDebugID", 0x6803000C, ValueType::Variant))
