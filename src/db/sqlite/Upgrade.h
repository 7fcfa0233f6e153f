// Bringing an embedded database made by an earlier release up to this one.
//
// A database records its layout in SQLite's user_version: which of our
// indexes and procedure bodies it holds. One made by 1.0.0 (or by a build
// before layouts were recorded) reads 0. A read-write open of a database
// of an earlier layout adds the indexes it lacks, gives every procedure
// whose body is still the one an earlier release shipped the body of this
// release, and records the layout, all in one transaction; later opens
// read the one number and do nothing more. A body the site has changed is
// the site's and stays, and so does an index the site drops after the
// upgrade. A database of a later layout is left as it is.
#pragma once

#include <sqlite3.h>

namespace quillmere::db::sqlite {

// The layout of a database this release makes (createInventoryDatabase and
// inventoryDatabaseScript record it): 1, the lists' indexes and the
// procedure bodies of 1.1.0.
inline constexpr int kDatabaseLayout = 1;

// The upgrade of a read-write open. Only a database with a procedures
// table, one made for the procedure host, is touched. A failure (the write
// lock held by another connection past the busy timeout, a file that
// refuses writes) leaves the file as it was, and the next open tries again.
void upgradeDatabase(sqlite3* db) noexcept;

}  // namespace quillmere::db::sqlite
