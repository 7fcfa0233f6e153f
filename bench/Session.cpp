// The component's side of a benchmark: one root per database, as a client
// holds it. The thread's shared connection belongs to the module data, so
// moving to another database tears the old root down (closing that
// connection) before the new root opens its own.
#include "Session.h"

#include <stdexcept>

#include "quillmere/clsDrug.h"

namespace quillmere::bench {

namespace {

// Released by closeSession before the program ends: the root's teardown
// needs the thread's module data, which is gone once exit runs.
RefPtr<clsDrug> root;
std::string open;

}  // namespace

void closeSession() {
  root.reset();
  open.clear();
}

void useDatabase(const BenchDatabase& db) {
  if (root && open == db.path) return;
  root.reset();
  root = makeRef<clsDrug>();
  if (!root->InitConnect(connectionString(db))) throw std::runtime_error("cannot connect to " + db.path);
  open = db.path;
}

std::vector<Text> randomItemTexts(const BenchDatabase& db) {
  std::vector<Text> out;
  for (const std::string& code : db.keys.randomItems) out.push_back(fromUtf8(code));
  return out;
}

std::string sizeName(std::size_t items) {
  if (items % 1000 == 0) return std::to_string(items / 1000) + "k";
  return std::to_string(items);
}

}  // namespace quillmere::bench
