// The platform's error texts, each written once: what its clients have
// always received with the numbers of quillmere/Recordset.h, word for word.
#pragma once

#include "quillmere/Text.h"

namespace quillmere::db::text {

inline constexpr char16_t kObjectClosed[] = u"Operation is not allowed when the object is closed.";
inline constexpr char16_t kObjectOpen[] = u"Operation is not allowed when the object is open.";
inline constexpr char16_t kNoCurrentRecord[] =
    u"Either BOF or EOF is True, or the current record has been deleted. Requested operation "
    u"requires a current record.";
inline constexpr char16_t kItemNotFound[] =
    u"Item cannot be found in the collection corresponding to the requested name or ordinal.";
// kItemNotFound for a column asked for by name, the name after it.
inline Text itemNotFound(TextView column) {
  Text text = kItemNotFound;
  text += u" (";
  text += column;
  text += u")";
  return text;
}
inline constexpr char16_t kInvalidArgument[] =
    u"Arguments are of the wrong type, are out of acceptable range, or are in conflict with one another.";
inline constexpr char16_t kNotUpdatable[] =
    u"Current Recordset does not support updating. This may be a limitation of the provider, or of the "
    u"selected locktype.";
inline constexpr char16_t kNotCapable[] = u"Object or provider is not capable of performing requested operation.";
inline constexpr char16_t kInvalidConnection[] =
    u"The connection cannot be used to perform this operation. It is either closed or invalid in this "
    u"context.";

}  // namespace quillmere::db::text
