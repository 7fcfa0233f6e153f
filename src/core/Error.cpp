#include "quillmere/Error.h"

namespace quillmere {

Error::Error(std::int32_t number, Text source, Text description, Text helpFile,
             std::int32_t helpContext)
    : number_(number),
      source_(std::move(source)),
      description_(std::move(description)),
      helpFile_(std::move(helpFile)),
      helpContext_(helpContext) {
  try {
    what_ = std::to_string(number_) + ": " + toUtf8(description_) + " (" + toUtf8(source_) + ")";
  } catch (...) {
    what_.clear();
  }
}

const char* Error::what() const noexcept { return what_.empty() ? "quillmere::Error" : what_.c_str(); }

Error Error::overflow() { return Error(kErrOverflow, kRuntimeSource, u"Overflow"); }
Error Error::outOfMemory() { return Error(kErrOutOfMemory, kRuntimeSource, u"Out of memory"); }
Error Error::typeMismatch() { return Error(kErrTypeMismatch, kRuntimeSource, u"Type mismatch"); }
Error Error::objectNotSet() {
  return Error(kErrObjectNotSet, kRuntimeSource, u"Object variable or With block variable not set");
}
Error Error::invalidUseOfNull() {
  return Error(kErrInvalidUseOfNull, kRuntimeSource, u"Invalid use of Null");
}

}  // namespace quillmere
