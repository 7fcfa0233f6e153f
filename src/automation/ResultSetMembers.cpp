// The automation interfaces of a returned result set: _Recordset, _Fields
// and _Field.
//
// They follow ADO's shape for a static, read-only, client-side Recordset,
// so that client code written against ADO walks, filters, sorts, pages and
// searches a list unchanged: the default member (DISPID 0) of a Recordset is
// Fields, of Fields is Item, of a Field is Value, which is what makes
// rs("Column"), rs(0) and rs.Fields("Column") read a column; Fields'
// _NewEnum (DISPID_NEWENUM) is what For Each asks for. Recordset's Fields
// takes an optional index and hands out the Field at once when given one,
// so the default member with an argument needs no help from the client.
// Members that would change the rows are there, and refuse with ADO's 3251,
// so that a client's error handling sees the number it always saw. The
// DISPIDs and IIDs are the component's own (these objects have no CLSID:
// clients receive them from the list methods and never create them).
#include "automation/Classes.h"
#include "automation/MemberTable.h"
#include "automation/ResultSet.h"
#include "db/PlatformErrors.h"
#include "quillmere/Convert.h"

namespace quillmere {

namespace automation {

namespace {

using db::text::kItemNotFound;
constexpr char16_t kFieldSource[] = u"ADODB.Field";
constexpr DispId kDispIdNewEnum = -4;  // DISPID_NEWENUM

// Fields with no index is the collection; with one, its item.
Variant recordsetFields(Recordset& rs, const Variant& index) {
  RefPtr<RecordsetFields> fields = makeRef<RecordsetFields>(RefPtr<Recordset>(&rs));
  if (index.isMissing()) return Variant(fields);
  return Variant(fields->Item(index));
}

// The list is disconnected: its rows stay while the connection serves others.
Variant activeConnection(Recordset&) { return Variant::nothing(); }
// One answer to a command; there is no next one.
Variant nextRecordset(Recordset&, const Variant&) { return Variant::nothing(); }
Variant getRows(Recordset& rs, std::int32_t rows, const Variant& start, const Variant& fields) {
  return Variant(makeRef<RowArray>(rs.GetRows(rows, start, fields)));
}
Variant cloneOf(Recordset& rs, std::int32_t lockType) { return Variant(rs.Clone(lockType)); }
void requery(Recordset& rs, std::int32_t options) { rs.Requery(options); }
void refuse0(Recordset&) { Recordset::refuseChange(); }
void refuse1(Recordset&, const Variant&) { Recordset::refuseChange(); }
void refuse2(Recordset&, const Variant&, const Variant&) { Recordset::refuseChange(); }
void refuseValue(RecordsetField&, const Variant&) { Recordset::refuseChange(); }

constexpr Param kFieldsParams[] = {optionalWithoutDefault(u"Index", ValueType::Variant, Passing::ByValue)};
constexpr Param kItemParams[] = {required(u"Index", ValueType::Variant, Passing::ByValue)};
constexpr Param kCompareParams[] = {required(u"Bookmark1", ValueType::Variant, Passing::ByValue),
                                    required(u"Bookmark2", ValueType::Variant, Passing::ByValue)};
constexpr Param kMoveParams[] = {required(u"NumRecords", ValueType::Int32, Passing::ByValue),
                                 optionalWithoutDefault(u"Start", ValueType::Variant, Passing::ByValue)};
constexpr Param kFindParams[] = {
    required(u"Criteria", ValueType::Text, Passing::ByValue),
    optional(u"SkipRecords", ValueType::Int32, DefaultValue::ofInt16(0), Passing::ByValue),
    optional(u"SearchDirection", ValueType::Int32, DefaultValue::ofInt16(adSearchForward), Passing::ByValue),
    optionalWithoutDefault(u"Start", ValueType::Variant, Passing::ByValue)};
constexpr Param kGetRowsParams[] = {
    optional(u"Rows", ValueType::Int32, DefaultValue::ofInt16(adGetRowsRest), Passing::ByValue),
    optionalWithoutDefault(u"Start", ValueType::Variant, Passing::ByValue),
    optionalWithoutDefault(u"Fields", ValueType::Variant, Passing::ByValue)};
constexpr Param kGetStringParams[] = {
    optional(u"StringFormat", ValueType::Int32, DefaultValue::ofInt16(adClipString), Passing::ByValue),
    optional(u"NumRows", ValueType::Int32, DefaultValue::ofInt16(-1), Passing::ByValue),
    optional(u"ColumnDelimeter", ValueType::Text, DefaultValue::ofText(u"\t"), Passing::ByValue),
    optional(u"RowDelimeter", ValueType::Text, DefaultValue::ofText(u"\r"), Passing::ByValue),
    optional(u"NullExpr", ValueType::Text, DefaultValue::ofText(u""), Passing::ByValue)};
constexpr Param kSupportsParams[] = {required(u"CursorOptions", ValueType::Int32, Passing::ByValue)};
constexpr Param kCloneParams[] = {
    optional(u"LockType", ValueType::Int32, DefaultValue::ofInt16(adLockUnspecified), Passing::ByValue)};
constexpr Param kNextParams[] = {optionalWithoutDefault(u"RecordsAffected", ValueType::Variant)};
constexpr Param kRequeryParams[] = {optional(u"Options", ValueType::Int32, DefaultValue::ofInt16(-1), Passing::ByValue)};
constexpr Param kAddNewParams[] = {optionalWithoutDefault(u"FieldList", ValueType::Variant, Passing::ByValue),
                                   optionalWithoutDefault(u"Values", ValueType::Variant, Passing::ByValue)};
constexpr Param kUpdateParams[] = {optionalWithoutDefault(u"Fields", ValueType::Variant, Passing::ByValue),
                                   optionalWithoutDefault(u"Values", ValueType::Variant, Passing::ByValue)};
constexpr Param kAffectParams[] = {optionalWithoutDefault(u"AffectRecords", ValueType::Variant, Passing::ByValue)};
constexpr Param kResyncParams[] = {optionalWithoutDefault(u"AffectRecords", ValueType::Variant, Passing::ByValue),
                                   optionalWithoutDefault(u"ResyncValues", ValueType::Variant, Passing::ByValue)};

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
    getLet<&Recordset::AbsolutePosition, &Recordset::setAbsolutePosition>(u"AbsolutePosition", 10,
                                                                           ValueType::Int32),
    getLet<&Recordset::Bookmark, &Recordset::setBookmark>(u"Bookmark", 11, ValueType::Variant),
    method<&Recordset::CompareBookmarks>(u"CompareBookmarks", 12, ValueType::Int32, kCompareParams),
    method<&Recordset::Move>(u"Move", 13, ValueType::Void, kMoveParams),
    getLet<&Recordset::Filter, &Recordset::setFilter>(u"Filter", 14, ValueType::Variant),
    getLet<&Recordset::Sort, &Recordset::setSort>(u"Sort", 15, ValueType::Text),
    method<&Recordset::Find>(u"Find", 16, ValueType::Void, kFindParams),
    method<&getRows>(u"GetRows", 17, ValueType::Variant, kGetRowsParams),
    method<&Recordset::GetString>(u"GetString", 18, ValueType::Text, kGetStringParams),
    getLet<&Recordset::PageSize, &Recordset::setPageSize>(u"PageSize", 19, ValueType::Int32),
    getOnly<&Recordset::PageCount>(u"PageCount", 20, ValueType::Int32),
    getLet<&Recordset::AbsolutePage, &Recordset::setAbsolutePage>(u"AbsolutePage", 21, ValueType::Int32),
    getLet<&Recordset::CursorLocation, &Recordset::setCursorLocation>(u"CursorLocation", 22, ValueType::Int32),
    getLet<&Recordset::CursorType, &Recordset::setCursorType>(u"CursorType", 23, ValueType::Int32),
    getLet<&Recordset::LockType, &Recordset::setLockType>(u"LockType", 24, ValueType::Int32),
    getLet<&Recordset::MaxRecords, &Recordset::setMaxRecords>(u"MaxRecords", 25, ValueType::Int32),
    getLet<&Recordset::Source, &Recordset::setSource>(u"Source", 26, ValueType::Text),
    getOnly<&activeConnection>(u"ActiveConnection", 27, ValueType::Variant),
    getOnly<&Recordset::EditMode>(u"EditMode", 28, ValueType::Int32),
    getOnly<&Recordset::Status>(u"Status", 29, ValueType::Int32),
    method<&Recordset::Supports>(u"Supports", 30, ValueType::Bool, kSupportsParams),
    method<&cloneOf>(u"Clone", 31, ValueType::Object, kCloneParams, &kRecordsetClass),
    method<&nextRecordset>(u"NextRecordset", 32, ValueType::Object, kNextParams, &kRecordsetClass),
    method<&requery>(u"Requery", 33, ValueType::Void, kRequeryParams),
    method<&refuse2>(u"AddNew", 34, ValueType::Void, kAddNewParams),
    method<&refuse2>(u"Update", 35, ValueType::Void, kUpdateParams),
    method<&refuse1>(u"Delete", 36, ValueType::Void, kAffectParams),
    method<&refuse0>(u"CancelUpdate", 37, ValueType::Void),
    method<&refuse1>(u"UpdateBatch", 38, ValueType::Void, kAffectParams),
    method<&refuse1>(u"CancelBatch", 39, ValueType::Void, kAffectParams),
    method<&refuse2>(u"Resync", 40, ValueType::Void, kResyncParams),
};

constexpr Member kFieldsMembers[] = {
    getOnly<&RecordsetFields::Item>(u"Item", kDispIdValue, ValueType::Object, kItemParams, &kFieldClass),
    getOnly<&RecordsetFields::Count>(u"Count", 1, ValueType::Int32),
    method<&RecordsetFields::NewEnum>(u"_NewEnum", kDispIdNewEnum, ValueType::Object),
    method<&RecordsetFields::Refresh>(u"Refresh", 2, ValueType::Void),
};

constexpr Member kFieldMembers[] = {
    getLet<&RecordsetField::Value, &refuseValue>(u"Value", kDispIdValue, ValueType::Variant),
    getOnly<&RecordsetField::Name>(u"Name", 1, ValueType::Text),
    getOnly<&RecordsetField::Type>(u"Type", 2, ValueType::Int32),
    getOnly<&RecordsetField::DefinedSize>(u"DefinedSize", 3, ValueType::Int32),
    getOnly<&RecordsetField::ActualSize>(u"ActualSize", 4, ValueType::Int32),
    getOnly<&RecordsetField::Precision>(u"Precision", 5, ValueType::Int16),
    getOnly<&RecordsetField::NumericScale>(u"NumericScale", 6, ValueType::Int16),
    getOnly<&RecordsetField::Attributes>(u"Attributes", 7, ValueType::Int32),
    // Nothing changes a row, so what was read, what is stored and what is
    // shown are one value.
    getOnly<&RecordsetField::Value>(u"OriginalValue", 8, ValueType::Variant),
    getOnly<&RecordsetField::Value>(u"UnderlyingValue", 9, ValueType::Variant),
};

class FieldsEnumerator : public VariantEnumerator {
 public:
  FieldsEnumerator(RefPtr<Recordset> recordset, std::int32_t next)
      : recordset_(std::move(recordset)), next_(next) {}

  bool next(Variant& out) override {
    if (next_ >= recordset_->fieldCount()) return false;
    out = Variant(makeRef<RecordsetField>(recordset_, next_++));
    return true;
  }
  std::uint32_t skip(std::uint32_t count) override {
    const auto left = static_cast<std::uint32_t>(std::max(0, recordset_->fieldCount() - next_));
    const std::uint32_t passed = std::min(count, left);
    next_ += static_cast<std::int32_t>(passed);
    return passed;
  }
  void reset() override { next_ = 0; }
  RefPtr<VariantEnumerator> clone() const override { return makeRef<FieldsEnumerator>(recordset_, next_); }

 private:
  RefPtr<Recordset> recordset_;
  std::int32_t next_;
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
      throw Error(adErrItemNotFound, kRecordsetSource, kItemNotFound);
  } else {
    throw Error(adErrItemNotFound, kRecordsetSource, kItemNotFound);
  }
  return makeRef<RecordsetField>(recordset_, position);
}

RefPtr<Object> RecordsetFields::NewEnum() const {
  recordset_->fieldCount();  // 3704 when closed, as the collection's other members
  return makeRef<FieldsEnumerator>(recordset_, 0);
}

const ClassInfo* RecordsetFields::classInfo() const noexcept { return &kFieldsClass; }

Text RecordsetField::Name() const { return recordset_->fieldName(index_); }

Variant RecordsetField::Value() const {
  try {
    return recordset_->value(index_);
  } catch (const Error& e) {
    // A field read without a current row is the Field's own failure.
    if (e.number() != adErrNoCurrentRecord) throw;
    throw Error(e.number(), kFieldSource, e.description());
  }
}

std::int32_t RecordsetField::Type() const { return recordset_->columnType(index_).type; }
std::int32_t RecordsetField::DefinedSize() const { return recordset_->columnType(index_).definedSize; }
std::int32_t RecordsetField::ActualSize() const { return recordset_->actualSize(index_); }
std::int16_t RecordsetField::Precision() const { return recordset_->columnType(index_).precision; }
std::int16_t RecordsetField::NumericScale() const { return recordset_->columnType(index_).numericScale; }
std::int32_t RecordsetField::Attributes() const { return recordset_->columnType(index_).attributes; }

const ClassInfo* RecordsetField::classInfo() const noexcept { return &kFieldClass; }

}  // namespace automation

const automation::ClassInfo* Recordset::classInfo() const noexcept {
  return &automation::kRecordsetClass;
}

}  // namespace quillmere
