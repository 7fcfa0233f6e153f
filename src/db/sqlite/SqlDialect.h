// SqlDialect: the T-SQL habits of the component's commands, in SQLite terms.
//
// The component writes its switch query for SQL Server:
//   select isnull(KeyValue,0) as KeyValue from Inventory..tbInvSwitch where IDKey = '88'
// SQLite has no databases-with-schemas and parses ISNULL as the postfix
// operator, so before SQLite sees a command or a procedure body:
//   - the prefixes "Inventory.." and "Inventory.dbo." (any letter case) are
//     dropped, the tables living in the main database;
//   - a call isnull(a, b) becomes ifnull(a, b), which means the same.
// Text inside literals, quoted identifiers and comments is left alone.
#pragma once

#include "quillmere/Text.h"

namespace quillmere::db::sqlite {

Text adaptSql(TextView sql);

}  // namespace quillmere::db::sqlite
