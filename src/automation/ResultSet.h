// The Fields collection and Field of a result set, as automation objects,
// and the two values a result set hands out that are not plain values: the
// enumerator behind For Each and the array of GetRows.
//
// A client walks a returned list as it walks an ADO Recordset: rs("Column"),
// rs(0), rs.Fields("Column").Value, For Each f In rs.Fields, f.Name, f.Type.
// The Recordset of the platform layer has rows and positions but no
// collection objects, so these small objects stand for them. They read
// through to the Recordset at every call: a Field is a column of whatever
// row is current, and a list method that refills its result set is seen by
// every Fields and Field taken from it before.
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
  // The fields in order, for For Each.
  RefPtr<Object> NewEnum() const;
  // The columns are those of the answer; there is nothing to read again.
  void Refresh() const {}

  const ClassInfo* classInfo() const noexcept override;

 private:
  RefPtr<Recordset> recordset_;
};

class RecordsetField : public Object {
 public:
  RecordsetField(RefPtr<Recordset> recordset, std::int32_t index)
      : recordset_(std::move(recordset)), index_(index) {}

  Text Name() const;
  Variant Value() const;  // of the current row; 3021 when there is none
  // The column's data type (ADO's DataTypeEnum), the same for every row.
  std::int32_t Type() const;
  std::int32_t DefinedSize() const;
  std::int32_t ActualSize() const;
  std::int16_t Precision() const;
  std::int16_t NumericScale() const;
  std::int32_t Attributes() const;

  const ClassInfo* classInfo() const noexcept override;

 private:
  RefPtr<Recordset> recordset_;
  std::int32_t index_;
};

// What For Each walks (IEnumVARIANT on Windows): the values one by one.
class VariantEnumerator : public Object {
 public:
  // False at the end.
  virtual bool next(Variant& out) = 0;
  // How many it passed over, at most count.
  virtual std::uint32_t skip(std::uint32_t count) = 0;
  virtual void reset() = 0;
  virtual RefPtr<VariantEnumerator> clone() const = 0;
};

// GetRows' answer: a two-dimensional array of variants, fields by rows,
// which the Windows server hands over as a SAFEARRAY.
class RowArray : public Object {
 public:
  explicit RowArray(RowBlock block) : block_(std::move(block)) {}
  const RowBlock& block() const noexcept { return block_; }

 private:
  RowBlock block_;
};

}  // namespace quillmere::automation
