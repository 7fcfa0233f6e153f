// SPDX-License-Identifier: MIT
//
// Location: one stock location and the clinic it belongs to.
//
// Every Invent owns one Location child and looks it up after each
// inventory lookup that finds a row; clients may also create and search
// their own. A Location owns a Clinic child, which its lookup does not
// touch: Search stores the location's clinic code in ClinicCode only.
#pragma once

#include <cstdint>

#include "quillmere/Clinic.h"
#include "quillmere/Object.h"
#include "quillmere/Text.h"
#include "quillmere/Variant.h"
#include "quillmere/Export.h"

namespace quillmere {

class QUILLMERE_API Location : public Object {
 public:
  Location();
  ~Location() override;

  Text ClinicCode() const;
  void setClinicCode(const Text& value);
  // Kept for the client; nothing in the component sets it.
  bool FoundClinic() const;
  void setFoundClinic(bool value);
  // Another reference to the held child; null once set to nothing.
  RefPtr<quillmere::Clinic> Clinic() const;
  void setClinic(RefPtr<quillmere::Clinic> value);
  bool AllowReceive() const;
  void setAllowReceive(bool value);
  bool AllowOrder() const;
  void setAllowOrder(bool value);
  bool IsDispensingArea() const;
  void setIsDispensingArea(bool value);
  bool IsWareHouse() const;
  void setIsWareHouse(bool value);
  Text Status() const;
  void setStatus(const Text& value);
  Text LocationName() const;
  void setLocationName(const Text& value);
  Text LocationCode() const;
  void setLocationCode(const Text& value);

  // Loads the location from Inventory.dbo.Drug_Location; false, changing
  // nothing, when the database does not know the code.
  bool Search(const Text& strLocationID);

  // The instance's serial number, as a 32-bit integer.
  Variant ClassDebugID() const;

  const automation::ClassInfo* classInfo() const noexcept override;

 private:
  std::int32_t classDebugID_;
  Text locationCode_;
  Text locationName_;
  Text status_;
  bool isWareHouse_ = false;
  bool isDispensingArea_ = false;
  bool allowOrder_ = false;
  bool allowReceive_ = false;
  RefPtr<quillmere::Clinic> clinic_;
  bool foundClinic_ = false;
  Text clinicCode_;
};

}  // namespace quillmere
