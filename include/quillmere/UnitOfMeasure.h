// SPDX-License-Identifier: MIT
//
// UnitOfMeasure: one unit of measure, plain storage for clients.
//
// Every Drug owns one; nothing inside the component fills or reads it. Its
// lookup is part of the interface but does no work yet. The property that
// carries the class's own name (the unit's name) is read through
// getUnitOfMeasure(), since C++ keeps that name for the constructor.
#pragma once

#include <cstdint>

#include "quillmere/Object.h"
#include "quillmere/Text.h"
#include "quillmere/Variant.h"
#include "quillmere/Export.h"

namespace quillmere {

class QUILLMERE_API UnitOfMeasure : public Object {
 public:
  UnitOfMeasure();
  ~UnitOfMeasure() override;

  bool Status() const;
  void setStatus(bool value);
  // The unit's name.
  Text getUnitOfMeasure() const;
  void setUnitOfMeasure(const Text& value);
  std::int16_t UnitOfMeasureID() const;
  void setUnitOfMeasureID(std::int16_t value);

  // Answers false and changes nothing.
  bool Search(const std::int16_t& intUnitOfMeasure);

  // The instance's serial number, as a 32-bit integer.
  Variant ClassDebugID() const;

  const automation::ClassInfo* classInfo() const noexcept override;

 private:
  std::int32_t classDebugID_;
  std::int16_t unitOfMeasureID_ = 0;
  Text unitOfMeasure_;
  bool status_ = false;
};

}  // namespace quillmere
