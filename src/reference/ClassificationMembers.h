// The interface of Classification (_Classification) in slot order. Each stored property is
// declared here once (automation/Properties.h reads an entry); its accessors, source strings and
// table row come from this line. Other members stand as their table rows, with their parameters in
// ClassificationMembers.cpp.
#pragma once

#define QUILLMERE_CLASSIFICATION_MEMBERS(VALUE, CHILD, ROW) \
  VALUE(Active, active_, Bool, Plain, LetGet, 0x68030004) \
  VALUE(ClassificationType, classificationType_, Text, Plain, LetGet, 0x68030003) \
  VALUE(Classification, classification_, Text, Standard, LetGet, 0x68030002, getClassification) \
  VALUE(ClassificationCode, classificationCode_, Text, Standard, LetGet, 0x68030001) \
  ROW(method<&Classification::List>(u"List", 0x60030005, ValueType::Object)) \
  ROW(method<&Classification::Search>(u"Search", 0x60030006, ValueType::Bool, kSearchParams)) \
  ROW(getOnly<&Classification::ClassDebugID>(u"ClassDebugID", 0x68030000, ValueType::Variant))
