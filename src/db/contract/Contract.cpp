// Writing a call of the contract as the component writes it, and judging a
// column's value as the component's readers convert it.
#include "db/CommandText.h"
#include "quillmere/Convert.h"
#include "quillmere/DatabaseContract.h"
#include "quillmere/Error.h"

namespace quillmere::contract {

// Builds the command argument by argument, in the form's order, since values[i] belongs to
// form.arguments[i]. A different count raises Error 5 before anything is written, and a value that
// does not convert lets the converter's Error through.
Text commandText(const Procedure& procedure, const CallForm& form, const std::vector<Variant>& values) {
  if (values.size() != form.arguments.size()) {
    throw Error(5, u"Quillmere.Contract",
                Text(procedure.name) + u" takes " + fromUtf8(std::to_string(form.arguments.size())) + u" arguments");
  }
  db::CommandText command(procedure.name);
  for (std::size_t i = 0; i < values.size(); ++i) {
    const Argument& a = form.arguments[i];
    const Variant& v = values[i];
    Text written;
    bool quoted = true;
    switch (a.form) {
      case ArgumentForm::Text: written = toTextOrEmpty(v); break;
      case ArgumentForm::TrimmedText: written = trimSpaces(toTextOrEmpty(v)); break;
      case ArgumentForm::Int16: written = int16ToText(toInt16(v)); break;
      case ArgumentForm::BareInt16:
        written = int16ToText(toInt16(v));
        quoted = false;
        break;
      case ArgumentForm::Double: written = doubleToText(toDouble(v)); break;
      case ArgumentForm::BooleanWord: written = boolToText(toBool(v)); break;
    }
    // BareInt16 writes 12 where Int16 writes '12'. A bare argument takes this branch first, so a
    // separatorBefore set on it would have no effect.
    if (!quoted) {
      command.bare(written);
    } else if (a.separatorBefore) {
      command.text(written, a.separatorBefore);
    } else {
      command.text(written);
    }
  }
  if (form.trailingBlank) command.trailingBlank();
  return command.str();
}

// For key 88 the condition ends in IDKey = '88'. The alias gives the isnull expression the
// column's own name, so that it can be found by name in the answer; a null value arrives as 0,
// which reads as off.
Text switchQuery(TextView key) {
  const SwitchTable& t = inventoryContract().switchTable;
  return u"select isnull(" + Text(t.valueColumn) + u",0) as " + t.valueColumn + u" from " + t.table + u" where " +
         t.keyColumn + u" = " + db::quoteLiteral(key);
}

// Runs the real conversion and drops its result, so the verdict matches the readers. The OrZero
// and OrNull number types accept a null without converting it; BooleanText turns a null into empty
// text first and judges that. why may be null and is set only on failure.
bool converts(ColumnType type, const Variant& value, Text* why) {
  try {
    switch (type) {
      case ColumnType::Any: break;
      case ColumnType::Text: (void)toText(value); break;
      case ColumnType::TextOrNull: (void)toTextOrEmpty(value); break;
      case ColumnType::Number: (void)toDouble(value); break;
      case ColumnType::NumberOrZero:
      case ColumnType::NumberOrNull:
        if (!value.isNull()) (void)toDouble(value);
        break;
      case ColumnType::Int16: (void)toInt16(value); break;
      case ColumnType::Int16OrZero:
        if (!value.isNull()) (void)toInt16(value);
        break;
      case ColumnType::Boolean: (void)toBool(value); break;
      case ColumnType::BooleanText: (void)toBool(Variant(toTextOrEmpty(value))); break;
      case ColumnType::Date: (void)toDate(value); break;
    }
    return true;
  } catch (const Error& e) {
    if (why) *why = e.description();
    return false;
  }
}

}  // namespace quillmere::contract
