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

  bool Active() const;
  void setActive(bool value);
  Text ClassificationName() const;
  void setClassificationName(const Text& value);
  std::int16_t ClassificationID() const;
  void setClassificationID(std::int16_t value);
  // Only a client sets it; Search leaves it alone.
  Text Description() const;
  void setDescription(const Text& value);
  Text GenericName() const;
  void setGenericName(const Text& value);
  std::int16_t GenericID() const;
  void setGenericID(std::int16_t value);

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
