// SPDX-License-Identifier: MIT
//
// lookup: what a program of another project does with an installed
// Quillmere. It makes a demo database, opens it through the root, looks an
// item up with its warning (recorded, not shown) and prints one line of what
// came back, and the versions it was compiled against and runs with.
//
//   lookup DATABASE ITEM LOCATION
#include <cstdio>
#include <exception>
#include <string>

#include <quillmere/DemoDatabase.h>
#include <quillmere/Drug.h>
#include <quillmere/Error.h>
#include <quillmere/Generic.h>
#include <quillmere/Invent.h>
#include <quillmere/Location.h>
#include <quillmere/MessageBox.h>
#include <quillmere/Version.h>
#include <quillmere/clsDrug.h>

using namespace quillmere;

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: lookup DATABASE ITEM LOCATION\n");
    return 2;
  }
  std::string warning = "none";
  setMessageBoxHandler([&warning](const Text& message) { warning = toUtf8(message); });
  auto root = makeRef<clsDrug>();
  // A failure arrives as quillmere::Error, caught by its own type: its type
  // information crosses the boundary of a shared libquillmere.
  try {
    root->InitConnect(u"Provider=SQLite;Data Source=" + fromUtf8(argv[1]) + u".missing");
    std::printf("a missing database opened\n");
    return 1;
  } catch (const Error& e) {
    const bool described = e.number() != 0 && !e.description().empty();
    std::printf("missing database: %s\n", described ? "refused" : "refused without number or description");
  }
  try {
    createDemoDatabase(argv[1], true);
    root->InitConnect(u"Provider=SQLite;Data Source=" + fromUtf8(argv[1]));
    RefPtr<Drug> drug = root->Drug();
    if (!drug->SearchDrug(fromUtf8(argv[2]), fromUtf8(argv[3]), true)) {
      std::printf("not found\n");
      return 3;
    }
    std::printf("%s|%s|%s|%s|%s|%s\n", toUtf8(drug->DrugCode()).c_str(), toUtf8(drug->DrugName()).c_str(),
                toUtf8(drug->Generic()->GenericName()).c_str(),
                drug->Invent()->StockOnHand() > 0 ? "in stock" : "none in stock",
                toUtf8(drug->Invent()->Location()->LocationName()).c_str(), warning.c_str());
    std::printf("header %s library %s\n", QUILLMERE_VERSION_STRING, libraryVersion());
  } catch (const Error& e) {
    std::fprintf(stderr, "lookup: %s\n", toUtf8(e.description()).c_str());
    return 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "lookup: %s\n", e.what());
    return 1;
  }
  return 0;
}
