// The Fields collection and Field of a result set, as automation objects.
//
// A client walks a returned list as it walks an ADO Recordset: rs("Column"),
// rs(0), rs.Fields("Column").Value, rs.Fields.Count, rs.Fields(i).Name. The
// Recordset of the platform layer has rows and positions but no collection
// objects, so these two small objects stand for them. Both read through to
// the Recordset at every call: a Field is a column of whatever row is
// current, and a list method that refills its result set is seen by every
// Fields and Field taken from it before.
#pragma once

#include <cstdint>

#include "quillmere/Object.h"
#include "quillmere/Recordset.h"
#include "quillmere/Text.h"
#include "quillmere/Variant.h"

namespace quillmere::automation {

class RecordsetField;

class RecordsetFields : public Object {
 public:
  explicit RecordsetFields(RefPtr<Recordset> recordset) : recordset_(std::move(recordset)) {}

  std::int32_t Count() const;
  // By name (text, any letter case) or by position (a number from 0);
  // 3265 when no field answers to it.
  RefPtr<RecordsetField> Item(const Variant& index) const;

  const ClassInfo* classInfo() const noexcept override;

 private:
  RefPtr<Recordset> recordset_;
};

class RecordsetField : public Object {
 public:
  RecordsetField(RefPtr<Recordset> recordset, std::int32_t index)
      : recordset_(std::move(recordset)), index_(index) {}

  Text Name() const;
  Variant Value() const;     // of the current row; 3021 when there is none
  std::int32_t Type() const;  // the value's VARTYPE, which is also ADO's DataTypeEnum

  const ClassInfo* classInfo() const noexcept override;

 private:
  RefPtr<Recordset> recordset_;
  std::int32_t index_;
};

}  // namespace quillmere::automation
