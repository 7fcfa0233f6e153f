// SPDX-License-Identifier: MIT
//
// Clinic: one clinic, by code and name.
//
// Every Location owns one Clinic child; clients may also create their own.
// The clinic lookup is part of the interface but settles nothing yet: it
// answers false and reads no data.
#pragma once

#include <cstdint>

#include "quillmere/Object.h"
#include "quillmere/Text.h"
#include "quillmere/Variant.h"
#include "quillmere/Export.h"

namespace quillmere {

class QUILLMERE_API Clinic : public Object {
 public:
  Clinic();
  ~Clinic() override;

  Text ClinicName() const;
  void setClinicName(const Text& value);
  Text ClinicCode() const;
  void setClinicCode(const Text& value);

  // Answers false and changes nothing, whatever the code.
  bool Search(const Text& strClinicCode);

  // The instance's serial number, as a 32-bit integer.
  Variant ClassDebugID() const;

  const automation::ClassInfo* classInfo() const noexcept override;

 private:
  std::int32_t classDebugID_;
  Text clinicCode_;
  Text clinicName_;
};

}  // namespace quillmere
