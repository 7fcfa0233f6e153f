// SPDX-License-Identifier: MIT
//
// Supplier: one supplier record, plain storage for clients.
//
// Every Drug owns one; nothing inside the component fills or reads it. Its
// lookup members are part of the interface but do no work yet.
#pragma once

#include <cstdint>

#include "quillmere/Object.h"
#include "quillmere/Text.h"
#include "quillmere/Variant.h"
#include "quillmere/Export.h"

namespace quillmere {

class QUILLMERE_API Supplier : public Object {
 public:
  Supplier();
  ~Supplier() override;

  bool Status() const;
  void setStatus(bool value);
  Text SupplierName() const;
  void setSupplierName(const Text& value);
  Text SupplierCode() const;
  void setSupplierCode(const Text& value);

  // Returns nothing and reads no data.
  RefPtr<Object> List(const Text& strSearchString = u"") const;
  // Answers false and changes nothing.
  bool Search(const Text& strSupplierCode);

  // The instance's serial number, as a 32-bit integer.
  Variant ClassDebugID() const;

  const automation::ClassInfo* classInfo() const noexcept override;

 private:
  std::int32_t classDebugID_;
  Text supplierCode_;
  Text supplierName_;
  bool status_ = false;
};

}  // namespace quillmere
