// ComPtr: the one owning reference to a COM interface that the glue uses.
#pragma once

#include <unknwn.h>

#include <utility>

namespace quillmere::com {

template <class T>
class ComPtr {
 public:
  ComPtr() noexcept = default;
  // Takes a reference of its own to p.
  explicit ComPtr(T* p) noexcept : p_(p) {
    if (p_) p_->AddRef();
  }
  ComPtr(const ComPtr& o) noexcept : p_(o.p_) {
    if (p_) p_->AddRef();
  }
  ComPtr(ComPtr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
  ~ComPtr() {
    if (p_) p_->Release();
  }
  ComPtr& operator=(ComPtr o) noexcept {
    std::swap(p_, o.p_);
    return *this;
  }

  T* get() const noexcept { return p_; }
  T* operator->() const noexcept { return p_; }
  explicit operator bool() const noexcept { return p_ != nullptr; }
  // For out parameters: releases what is held and hands out the slot.
  T** put() noexcept {
    ComPtr().swap(*this);
    return &p_;
  }
  void swap(ComPtr& o) noexcept { std::swap(p_, o.p_); }

  template <class U>
  ComPtr<U> as(REFIID iid) const noexcept {
    ComPtr<U> out;
    if (p_) p_->QueryInterface(iid, reinterpret_cast<void**>(out.put()));
    return out;
  }

 private:
  T* p_ = nullptr;
};

}  // namespace quillmere::com
