// SPDX-License-Identifier: MIT
//
// clsDrug: the component's entry object.
//
// A client creates one, opens the thread's shared connection through
// InitConnect and works through the Drug it hands out. Its teardown closes
// and releases the thread's module data (the shared connection and the list
// result sets), also under objects that clients still hold.
#pragma once

#include "quillmere/Drug.h"
#include "quillmere/Object.h"
#include "quillmere/Text.h"
#include "quillmere/Export.h"

namespace quillmere {

class QUILLMERE_API clsDrug : public Object {
 public:
  clsDrug();
  ~clsDrug() override;

  // True when the shared connection is open. An open connection is left as
  // it is, whatever the string; a failure re-raises under
  // "Quillwort.clsDrug.InitConnect" with the platform's number and text.
  bool InitConnect(const Text& strConnection);

  // The Drug this root hands out: one is created with the root. Setting
  // another (or nothing) replaces it without copying.
  RefPtr<quillmere::Drug> Drug() const;
  void setDrug(RefPtr<quillmere::Drug> drug);

  const automation::ClassInfo* classInfo() const noexcept override;

 private:
  RefPtr<quillmere::Drug> drug_;
};

}  // namespace quillmere
