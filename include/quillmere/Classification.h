// SPDX-License-Identifier: MIT
//
// Classification: one item classification (code, name, type, active flag).
//
// Every Drug owns one and the item lookup fills it through Search; clients
// may also set it or create their own. The property that carries the class's
// own name is read through getClassification(), since C++ keeps that name
// for the constructor.
#pragma once

#include <cstdint>

#include "quillmere/Object.h"
#include "quillmere/Text.h"
#include "quillmere/Variant.h"
#include "quillmere/Export.h"

namespace quillmere {

class QUILLMERE_API Classification : public Object {
 public:
  Classification();
  ~Classification() override;

  bool Active() const;
  void setActive(bool value);
  Text ClassificationType() const;
  void setClassificationType(const Text& value);
  // The classification's name.
  Text getClassification() const;
  void setClassification(const Text& value);
  Text ClassificationCode() const;
  void setClassificationCode(const Text& value);

  // Returns nothing and does no work; only the signature is settled.
  RefPtr<Object> List() const;

  // Loads the classification from Inventory.dbo.Drug_ItemClassInfo. When the
  // database does not know the code, all four properties are cleared and the
  // answer is false.
  bool Search(const Text& strClassificationID);

  // The instance's serial number, as a 32-bit integer.
  Variant ClassDebugID() const;

  const automation::ClassInfo* classInfo() const noexcept override;

 private:
  std::int32_t classDebugID_;
  Text classificationCode_;
  Text classification_;
  Text classificationType_;
  bool active_ = false;
};

}  // namespace quillmere
