// The interface of Supplier (_Supplier) in slot order. Each stored property is declared here once
// (automation/Properties.h reads an entry); its accessors, source strings and table row come from
// this line. Other members stand as their table rows, with their parameters in
// SupplierMembers.cpp.
#pragma once

#define QUILLMERE_SUPPLIER_MEMBERS(VALUE, CHILD, ROW) \
  VALUE(Status, status_, Bool, Standard, LetGet, 0x68030015) \
  VALUE(SupplierName, supplierName_, Text, Standard, LetGet, 0x68030014) \
  VALUE(SupplierCode, supplierCode_, Text, Standard, LetGet, 0x68030013) \
  ROW(method<&Supplier::List>(u"List", 0x60030016, ValueType::Object, kListParams)) \
  ROW(method<&Supplier::Search>(u"Search", 0x60030017, ValueType::Bool, kSearchParams)) \
  ROW(getOnly<&Supplier::ClassDebugID>(u"ClassDebugID", 0x68030012, ValueType::Variant))
