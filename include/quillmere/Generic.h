// SPDX-License-Identifier: MIT
//
// Generic: one generic drug name and the classification it belongs to.
//
// Every Drug owns one and the item lookup fills it through Search; clients
// may also set it or create their own. Unlike the other record classes it
// carries no serial number and its properties have no error handling;
// Search passes failures on with their own number under "Generic.Search".
#pragma once

#include <cstdint>

#include "quillmere/Object.h"
#include "quillmere/Text.h"
#include "quillmere/Export.h"

namespace quillmere {

class QUILLMERE_API Generic : public Object {
 public:
  Generic() = default;

  bool Active() const noexcept { return active_; }
  void setActive(bool value) noexcept { active_ = value; }
  Text ClassificationName() const { return classificationName_; }
  void setClassificationName(const Text& value) { classificationName_ = value; }
  std::int16_t ClassificationID() const noexcept { return classificationID_; }
  void setClassificationID(std::int16_t value) noexcept { classificationID_ = value; }
  // Only a client sets it; Search leaves it alone.
  Text Description() const { return description_; }
  void setDescription(const Text& value) { description_ = value; }
  Text GenericName() const { return genericName_; }
  void setGenericName(const Text& value) { genericName_ = value; }
  std::int16_t GenericID() const noexcept { return genericID_; }
  void setGenericID(std::int16_t value) noexcept { genericID_ = value; }

  // Loads the generic name from Inventory.dbo.Drug_GenericInfo. When the
  // database does not know the number, every property but Description is
  // cleared and the answer is false.
  bool Search(const std::int16_t& GenericID);

  const automation::ClassInfo* classInfo() const noexcept override;

 private:
  std::int16_t genericID_ = 0;
  Text genericName_;
  Text description_;
  std::int16_t classificationID_ = 0;
  Text classificationName_;
  bool active_ = false;
};

}  // namespace quillmere
