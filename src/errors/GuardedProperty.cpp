#include "errors/GuardedProperty.h"

namespace quillmere {

void assignText(Text& field, const Text& value) { field = value; }

}  // namespace quillmere
