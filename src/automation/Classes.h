// The ClassInfo of every automation-visible class, each defined next to its
// class (src/<folder>/<Class>Members.cpp). Tables name each other here where a
// property or result holds another class's interface.
#pragma once

#include "automation/ClassInfo.h"

namespace quillmere::automation {

extern const ClassInfo kClassificationClass;
extern const ClassInfo kClsDrugClass;
extern const ClassInfo kDrugClass;
extern const ClassInfo kSupplierClass;
extern const ClassInfo kUnitOfMeasureClass;
extern const ClassInfo kInventClass;
extern const ClassInfo kLocationClass;
extern const ClassInfo kClinicClass;
extern const ClassInfo kChargeSlipClass;
extern const ClassInfo kGenericClass;

extern const ClassInfo kRecordsetClass;
extern const ClassInfo kFieldsClass;
extern const ClassInfo kFieldClass;

}  // namespace quillmere::automation
