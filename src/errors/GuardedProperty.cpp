// The one text assignment every text let goes through (see GuardedProperty.h).
#include "errors/GuardedProperty.h"

namespace quillmere {

void assignText(Text& field, const Text& value) { field = value; }

}  // namespace quillmere
