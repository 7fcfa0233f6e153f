// The interface of UnitOfMeasure (_UnitOfMeasure) in slot order. Each stored property is declared
// here once (automation/Properties.h reads an entry); its accessors, source strings and table row
// come from this line. Other members stand as their table rows, with their parameters in
// UnitOfMeasureMembers.cpp.
#pragma once

#define QUILLMERE_UNIT_OF_MEASURE_MEMBERS(VALUE, CHILD, ROW) \
  VALUE(Status, status_, Bool, Standard, LetGet, 0x68030012) \
  VALUE(UnitOfMeasure, unitOfMeasure_, Text, Standard, LetGet, 0x68030011, getUnitOfMeasure) \
  VALUE(UnitOfMeasureID, unitOfMeasureID_, Int16, Standard, LetGet, 0x68030010) \
  ROW(method<&UnitOfMeasure::Search>(u"Search", 0x60030013, ValueType::Bool, kSearchParams)) \
  ROW(getOnly<&UnitOfMeasure::ClassDebugID>(u"ClassDebugID", 0x6803000F, ValueType::Variant))
