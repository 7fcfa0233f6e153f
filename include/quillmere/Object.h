// SPDX-License-Identifier: MIT
//
// Object and RefPtr: the component's ownership model.
//
// Every object of the component is reference-counted: a child lives while
// any reference to it remains, whether held by its parent or by a client.
// This is also what a COM object needs, so the same objects serve the
// portable library and the Windows server without a second scheme. The
// process-wide count of live objects is what DllCanUnloadNow answers.
#pragma once

#include <atomic>
#include <cstddef>
#include <utility>

#include "quillmere/Export.h"

namespace quillmere {

namespace automation {
struct ClassInfo;
}

class QUILLMERE_API Object {
 public:
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  void addRef() const noexcept { refs_.fetch_add(1, std::memory_order_relaxed); }
  void release() const noexcept {
    if (refs_.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
  }
  long refCount() const noexcept { return refs_.load(std::memory_order_relaxed); }

  // The automation description of the object's class (member table, CLSID,
  // ProgID); null for objects that are not automation-visible.
  virtual const automation::ClassInfo* classInfo() const noexcept { return nullptr; }

  // Objects of the component alive in this process.
  static long liveObjects() noexcept;

 protected:
  Object() noexcept;
  virtual ~Object();

 private:
  mutable std::atomic<long> refs_{0};
};

// Intrusive counted reference. A null RefPtr is "nothing".
template <class T>
class RefPtr {
 public:
  RefPtr() noexcept = default;
  RefPtr(std::nullptr_t) noexcept {}
  explicit RefPtr(T* p) noexcept : p_(p) {
    if (p_) p_->addRef();
  }
  RefPtr(const RefPtr& o) noexcept : RefPtr(o.p_) {}
  RefPtr(RefPtr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
  template <class U>
  RefPtr(const RefPtr<U>& o) noexcept : RefPtr(o.get()) {}
  template <class U>
  RefPtr(RefPtr<U>&& o) noexcept : p_(o.detach()) {}
  ~RefPtr() {
    if (p_) p_->release();
  }

  RefPtr& operator=(RefPtr o) noexcept {
    std::swap(p_, o.p_);
    return *this;
  }

  T* get() const noexcept { return p_; }
  T* operator->() const noexcept { return p_; }
  T& operator*() const noexcept { return *p_; }
  explicit operator bool() const noexcept { return p_ != nullptr; }
  T* detach() noexcept { return std::exchange(p_, nullptr); }
  void reset() noexcept { RefPtr().swap(*this); }
  void swap(RefPtr& o) noexcept { std::swap(p_, o.p_); }

  friend bool operator==(const RefPtr& a, const RefPtr& b) noexcept { return a.p_ == b.p_; }
  friend bool operator==(const RefPtr& a, std::nullptr_t) noexcept { return a.p_ == nullptr; }

 private:
  T* p_ = nullptr;
};

template <class T, class... Args>
RefPtr<T> makeRef(Args&&... args) {
  return RefPtr<T>(new T(std::forward<Args>(args)...));
}

// Object reference cast; null when the object is not a T.
template <class T, class U>
RefPtr<T> refCast(const RefPtr<U>& p) noexcept {
  return RefPtr<T>(dynamic_cast<T*>(p.get()));
}

}  // namespace quillmere
