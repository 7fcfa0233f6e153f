// The criteria of a result set's Filter and Find, and the keys of its Sort.
//
// Both are read once, when the client sets them, into column positions and
// typed literals, so that testing a row costs no parsing. The grammar is
// the platform's: clauses "Column op value" joined by AND and OR, with
// parentheses; a column may be written [in brackets] when its name has
// blanks; a value is a 'quoted text' (a quote doubled inside), a #date#, a
// number or Null.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "db/ResultTable.h"
#include "quillmere/Text.h"
#include "quillmere/Variant.h"

namespace quillmere::detail {

struct RecordsetCriteria {
  enum class Op { Equal, NotEqual, Less, Greater, LessEqual, GreaterEqual, Like };
  struct Node {
    enum class Kind { Clause, And, Or } kind = Kind::Clause;
    std::size_t column = 0;
    Op op = Op::Equal;
    Variant literal;  // Text, Double, Date or Null
    std::vector<Node> children;
  };
  Node root;

  bool isSingleClause() const noexcept { return root.kind == Node::Kind::Clause; }
  bool matches(const db::ResultTable& table, std::size_t row) const;
};

// 3001 for criteria that do not read, 3265 for a column the answer lacks.
std::shared_ptr<const RecordsetCriteria> parseCriteria(TextView text, const db::ResultTable& table);

struct SortKey {
  std::size_t column;
  bool descending;
};
// "Col [ASC|DESC], ..."; empty text gives no keys. 3001, 3265 as above.
std::vector<SortKey> parseSort(TextView text, const db::ResultTable& table);
// The order of two rows by one column: nulls first, numbers by value,
// texts ignoring letter case, numbers before texts.
int compareForSort(const db::ResultTable& table, std::size_t rowA, std::size_t rowB, std::size_t column);

}  // namespace quillmere::detail
