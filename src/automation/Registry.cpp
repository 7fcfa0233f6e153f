// The type library's identity and its classes in library order.
#include "automation/Registry.h"

#include <array>

#include "automation/Classes.h"

namespace quillmere::automation {

constexpr LibraryInfo kLibrary{u"Quillmere", "{42CDBC10-1767-4579-8997-FEB43FB38D34}"_guid, 5, 0,
                               0x0409};

namespace {

constexpr std::array kCreatable = {
    &kClassificationClass, &kClsDrugClass, &kDrugClass,   &kSupplierClass,   &kUnitOfMeasureClass,
    &kInventClass,         &kLocationClass, &kClinicClass, &kChargeSlipClass, &kGenericClass};

constexpr std::array kResultSets = {&kRecordsetClass, &kFieldsClass, &kFieldClass};

}  // namespace

std::span<const ClassInfo* const> creatableClasses() noexcept { return kCreatable; }
std::span<const ClassInfo* const> resultSetInterfaces() noexcept { return kResultSets; }

const ClassInfo* findClass(TextView progId) noexcept {
  for (const ClassInfo* info : kCreatable) {
    const TextView library = kLibrary.name;
    if (progId.size() == library.size() + 1 + TextView(info->name).size() &&
        equalsIgnoreCase(progId.substr(0, library.size()), library) &&
        progId[library.size()] == u'.' &&
        equalsIgnoreCase(progId.substr(library.size() + 1), info->name))
      return info;
  }
  return nullptr;
}

const ClassInfo* findClass(const Guid& clsid) noexcept {
  for (const ClassInfo* info : kCreatable)
    if (info->clsid == clsid) return info;
  return nullptr;
}

}  // namespace quillmere::automation
