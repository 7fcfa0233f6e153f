#include "quillmere/clsDrug.h"

#include "errors/ErrorHandling.h"
#include "root/ModuleData.h"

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

}  // namespace quillmere
