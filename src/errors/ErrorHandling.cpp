// modErrorHandling and modClassIDGenerator.
#include "errors/ErrorHandling.h"

#include <limits>
#include <unordered_map>

namespace quillmere {

namespace {

// The message table ships empty; LoadErrorText falls back for every number.
const std::unordered_map<std::int32_t, Text>& messageTable() {
  static const std::unordered_map<std::int32_t, Text> table;
  return table;
}

thread_local std::int32_t t_classDebugCounter = 0;

}  // namespace

Text LoadErrorText(std::int32_t number) {
  try {
    const auto& table = messageTable();
    auto it = table.find(number);
    if (it != table.end()) return it->second;
  } catch (...) {
  }
  return kUnknownErrorText;
}

namespace {

Error reported(std::int32_t number, TextView source) {
  Text text = LoadErrorText(number);
  std::int32_t sum;
  if (__builtin_add_overflow(number, kObjectErrorBase, &sum)) throw Error::overflow();
  return Error(sum, Text(source), std::move(text));
}

}  // namespace

void ReportError(std::int32_t number, TextView source) { throw reported(number, source); }

void ReportError(std::int32_t number, TextView source, const Error& beneath) {
  Error e = reported(number, source);
  e.setCause(beneath.causeBeneath());
  throw e;
}

std::int32_t NextClassDebugID() {
  if (t_classDebugCounter == std::numeric_limits<std::int32_t>::max()) throw Error::overflow();
  return ++t_classDebugCounter;
}

namespace detail {

void setClassDebugCounter(std::int32_t value) noexcept { t_classDebugCounter = value; }

Error currentFailure() {
  try {
    throw;
  } catch (const Error& e) {
    return e;
  } catch (const std::bad_alloc&) {
    return Error::outOfMemory();
  } catch (const std::exception& e) {
    // A std::exception from the library underneath: keep its text so the
    // client still learns what went wrong.
    return Error(51, kRuntimeSource, fromUtf8(e.what()));
  } catch (...) {
    return Error(51, kRuntimeSource, u"Internal error");
  }
}

}  // namespace detail

}  // namespace quillmere
