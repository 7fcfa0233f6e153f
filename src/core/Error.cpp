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

const char* causeKindName(ErrorCause::Kind kind) noexcept {
  switch (kind) {
    case ErrorCause::Kind::Refused: return "refused";
    case ErrorCause::Kind::Busy: return "busy";
    case ErrorCause::Kind::Timeout: return "timeout";
    case ErrorCause::Kind::Connection: return "connection";
    case ErrorCause::Kind::Login: return "login";
    case ErrorCause::Kind::Other: break;
  }
  return "other";
}

Error& Error::setCause(ErrorCause cause) {
  cause_ = std::make_shared<const ErrorCause>(std::move(cause));
  return *this;
}

ErrorCause Error::causeBeneath() const {
  if (cause_) return *cause_;
  ErrorCause own;
  own.message = description_;
  own.source = source_;
  own.nativeError = number_;
  return own;
}

std::string Error::causeText() const {
  if (!cause_) return {};
  // A person reads first whether to retry, fix the input or call the
  // administrator; the kinds where that is not plain from the message say so.
  std::string out;
  switch (cause_->kind) {
    case ErrorCause::Kind::Busy: out = "database is busy: "; break;
    case ErrorCause::Kind::Timeout: out = "timed out: "; break;
    case ErrorCause::Kind::Connection: out = "connection failed: "; break;
    case ErrorCause::Kind::Login: out = "login refused: "; break;
    case ErrorCause::Kind::Refused: out = "refused by the database: "; break;
    case ErrorCause::Kind::Other: break;
  }
  out += toUtf8(cause_->message);
  std::string details;
  if (!cause_->sqlState.empty()) details = "SQLSTATE " + cause_->sqlState;
  if (cause_->nativeError != 0) {
    if (!details.empty()) details += ", ";
    details += (cause_->sqlState.empty() ? "error " : "native error ") + std::to_string(cause_->nativeError);
  }
  if (!details.empty()) out += " (" + details + ")";
  return out;
}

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
