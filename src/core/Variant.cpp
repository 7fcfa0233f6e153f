// What a Variant can say about itself without converting.
#include "quillmere/Variant.h"

namespace quillmere {

bool Variant::isNumeric() const noexcept {
  switch (type_) {
    case VarType::Int16:
    case VarType::Int32:
    case VarType::Int64:
    case VarType::Double:
    case VarType::Currency:
    case VarType::Decimal:
    case VarType::Bool:
    case VarType::Date: return true;
    default: return false;
  }
}

}  // namespace quillmere
