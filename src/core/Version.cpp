// SPDX-License-Identifier: MIT
//
// The library's own copy of its version, compiled in from quillmere/Version.h.
#include "quillmere/Version.h"

namespace quillmere {

const char* libraryVersion() noexcept { return QUILLMERE_VERSION_STRING; }

}  // namespace quillmere
