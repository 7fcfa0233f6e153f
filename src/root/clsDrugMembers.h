// The interface of clsDrug (_clsDrug) in slot order. Each stored property is declared here once
// (automation/Properties.h reads an entry); its accessors, source strings and table row come from
// this line. Other members stand as their table rows, with their parameters in clsDrugMembers.cpp.
#pragma once

#define QUILLMERE_CLS_DRUG_MEMBERS(VALUE, CHILD, ROW) \
  ROW(method<&clsDrug::InitConnect>(u"InitConnect", 0x60030009, ValueType::Bool, \
      kInitConnectParams)) \
  CHILD(Drug, drug_, Drug, Plain, 0x68030008)
