// EmbeddedSql: the SQL files of db/, compiled into the library.
//
// cmake/EmbedSql.cmake generates the definition from db/schema.sql,
// db/procedures.sql and db/demo.sql at build time, so that the files in the
// source tree stay the one source of the database and a built component
// needs no source tree to create one.
#pragma once

#include <string_view>

namespace quillmere::db {

// The text of the embedded file of that name ("schema.sql"), or an empty
// view when there is none.
std::string_view embeddedSql(std::string_view name) noexcept;

}  // namespace quillmere::db
