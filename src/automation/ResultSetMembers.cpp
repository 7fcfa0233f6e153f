// The automation interfaces of a returned result set: _Recordset, _Fields
// and _Field.
//
// They follow ADO's shape so that client code written against ADO walks a
// list unchanged: the default member (DISPID 0) of a Recordset is Fields, of
// Fields is Item, of a Field is Value, which is what makes rs("Column"),
// rs(0) and rs.Fields("Column") read a column. Recordset's Fields takes an
// optional index and hands out the Field at once when given one, so the
// default member with an argument needs no help from the client. The
// DISPIDs and IIDs are the component's own (these objects have no CLSID:
// clients receive them from the list methods and never create them); the
// errors are ADO's numbers (3021, 3265, 3704).
#include "automation/Classes.h"
#include "automation/MemberTable.h"
#include "automation/ResultSet.h"
#include "quillmere/Convert.h"

namespace quillmere {

namespace automation {

namespace {

constexpr char16_t kItemNotFound[] =
    u"Item cannot be found in the collection corresponding to the requested name or ordinal.";

// Fields with no index is the collection; with one, its item.
Variant recordsetFields(Recordset& rs, const Variant& index) {
  RefPtr<RecordsetFields> fields = makeRef<RecordsetFields>(RefPtr<Recordset>(&rs));
  if (index.isMissing()) return Variant(fields);
  return Variant(fields->Item(index));
}

constexpr Param kFieldsParams[] = {
    optionalWithoutDefault(u"Index", ValueType::Variant, Passing::ByValue)};
constexpr Param kItemParams[] = {required(u"Index", ValueType::Variant, Passing::ByValue)};

constexpr Member kRecordsetMembers[] = {
    getOnly<&recordsetFields>(u"Fields", kDispIdValue, ValueType::Object, kFieldsParams),
    getOnly<&Recordset::isEOF>(u"EOF", 1, ValueType::Bool),
    getOnly<&Recordset::isBOF>(u"BOF", 2, ValueType::Bool),
    getOnly<&Recordset::RecordCount>(u"RecordCount", 3, ValueType::Int32),
    getOnly<&Recordset::State>(u"State", 4, ValueType::Int32),
    method<&Recordset::MoveFirst>(u"MoveFirst", 5, ValueType::Void),
    method<&Recordset::MoveNext>(u"MoveNext", 6, ValueType::Void),
    method<&Recordset::MovePrevious>(u"MovePrevious", 7, ValueType::Void),
    method<&Recordset::MoveLast>(u"MoveLast", 8, ValueType::Void),
    method<&Recordset::Close>(u"Close", 9, ValueType::Void),
};

constexpr Member kFieldsMembers[] = {
    getOnly<&RecordsetFields::Item>(u"Item", kDispIdValue, ValueType::Object, kItemParams,
                                    &kFieldClass),
    getOnly<&RecordsetFields::Count>(u"Count", 1, ValueType::Int32),
};

constexpr Member kFieldMembers[] = {
    getOnly<&RecordsetField::Value>(u"Value", kDispIdValue, ValueType::Variant),
    getOnly<&RecordsetField::Name>(u"Name", 1, ValueType::Text),
    getOnly<&RecordsetField::Type>(u"Type", 2, ValueType::Int32),
};

}  // namespace

constexpr ClassInfo kRecordsetClass{u"Recordset", u"_Recordset",
                                    "{F811B8F5-9CEB-41C5-A2C2-74970632CB93}"_guid, {},
                                    kRecordsetMembers, nullptr};
constexpr ClassInfo kFieldsClass{u"Fields", u"_Fields", "{0AFC3BEA-D218-45F5-AE5F-DB25B17081AA}"_guid,
                                 {}, kFieldsMembers, nullptr};
constexpr ClassInfo kFieldClass{u"Field", u"_Field", "{297B8760-B835-448B-855C-AF1ECB4E6489}"_guid,
                                {}, kFieldMembers, nullptr};

std::int32_t RecordsetFields::Count() const { return recordset_->fieldCount(); }

RefPtr<RecordsetField> RecordsetFields::Item(const Variant& index) const {
  std::int32_t position;
  if (index.type() == VarType::Text) {
    position = recordset_->fieldIndex(index.text());
  } else if (index.isNumeric()) {
    position = toInt32(index);
    if (position < 0 || position >= recordset_->fieldCount())
      throw Error(adErrItemNotFound, kRuntimeSource, kItemNotFound);
  } else {
    throw Error(adErrItemNotFound, kRuntimeSource, kItemNotFound);
  }
  return makeRef<RecordsetField>(recordset_, position);
}

const ClassInfo* RecordsetFields::classInfo() const noexcept { return &kFieldsClass; }

Text RecordsetField::Name() const { return recordset_->fieldName(index_); }
Variant RecordsetField::Value() const { return recordset_->value(index_); }
std::int32_t RecordsetField::Type() const {
  return static_cast<std::int32_t>(recordset_->fieldType(index_));
}

const ClassInfo* RecordsetField::classInfo() const noexcept { return &kFieldClass; }

}  // namespace automation

const automation::ClassInfo* Recordset::classInfo() const noexcept {
  return &automation::kRecordsetClass;
}

}  // namespace quillmere
