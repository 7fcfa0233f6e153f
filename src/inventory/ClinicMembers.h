// The interface of Clinic (_Clinic) in slot order. Each stored property is declared here once
// (automation/Properties.h reads an entry); its accessors, source strings and table row come from
// this line. Other members stand as their table rows, with their parameters in ClinicMembers.cpp.
#pragma once

#define QUILLMERE_CLINIC_MEMBERS(VALUE, CHILD, ROW) \
  VALUE(ClinicName, clinicName_, Text, Standard, LetGet, 0x68030006) \
  VALUE(ClinicCode, clinicCode_, Text, Standard, LetGet, 0x68030005) \
  ROW(method<&Clinic::Search>(u"Search", 0x60030007, ValueType::Bool, kSearchParams)) \
  ROW(getOnly<&Clinic::ClassDebugID>(u"ClassDebugID", 0x68030004, ValueType::Variant))
