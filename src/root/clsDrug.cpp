#include "quillmere/clsDrug.h"

#include "automation/Properties.h"
#include "errors/ErrorHandling.h"
#include "root/ModuleData.h"
#include "root/clsDrugMembers.h"

namespace quillmere {

clsDrug::clsDrug() : drug_(makeRef<quillmere::Drug>()) {}

clsDrug::~clsDrug() {
  drug_.reset();
  TearDownModuleData();
}

bool clsDrug::InitConnect(const Text& strConnection) {
  return withReraise(u"Quillwort.clsDrug.InitConnect", [&] {
    Connection& conn = SharedConnection();
    if (conn.State() != adStateClosed) return true;
    conn.Open(strConnection, Text(), Text(), -1);
    return conn.State() == adStateOpen;
  });
}

// The stored properties, as the member list declares them.
#define VALUE(...) QUILLMERE_VALUE_ACCESSORS(clsDrug, __VA_ARGS__)
#define CHILD(...) QUILLMERE_CHILD_ACCESSORS(clsDrug, __VA_ARGS__)
QUILLMERE_CLS_DRUG_MEMBERS(VALUE, CHILD, QUILLMERE_NO_ACCESSORS)
#undef VALUE
#undef CHILD

}  // namespace quillmere
