// SPDX-License-Identifier: MIT
//
// Export: what a shared libquillmere shows to the programs that link it.
//
// The library is compiled with hidden visibility, so only the classes and
// functions of these public headers, each marked QUILLMERE_API, are part of
// its ABI; the database layer, the member tables and the rest of the inside
// stay private and may change between releases. On Windows the component
// ships as a COM server whose exports are listed in its .def file, so the
// mark is empty there.
#pragma once

#if defined(_WIN32)
#define QUILLMERE_API
#else
#define QUILLMERE_API __attribute__((visibility("default")))
#endif
