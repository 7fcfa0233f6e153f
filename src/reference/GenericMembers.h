// The interface of Generic (_Generic) in slot order. Each stored property is declared here once
// (automation/Properties.h reads an entry); its accessors, source strings and table row come from
// this line. Other members stand as their table rows, with their parameters in GenericMembers.cpp.
#pragma once

#define QUILLMERE_GENERIC_MEMBERS(VALUE, CHILD, ROW) \
  VALUE(Active, active_, Bool, Plain, LetGet, 0x68030005) \
  VALUE(ClassificationName, classificationName_, Text, Plain, LetGet, 0x68030004) \
  VALUE(ClassificationID, classificationID_, Int16, Plain, LetGet, 0x68030003) \
  VALUE(Description, description_, Text, Plain, LetGet, 0x68030002) \
  VALUE(GenericName, genericName_, Text, Plain, LetGet, 0x68030001) \
  VALUE(GenericID, genericID_, Int16, Plain, LetGet, 0x68030000) \
  ROW(method<&Generic::Search>(u"Search", 0x60030006, ValueType::Bool, kSearchParams))
