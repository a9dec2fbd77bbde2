// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: MIT

// A pointer that holds a mutex for as long as it lives: access to a
// blackboard value while its entry is locked against other threads.
#pragma once

#include <mutex>
#include <utility>

namespace BT
{

template <typename T>
class LockedPtr
{
public:
  LockedPtr() = default;

  LockedPtr(T* obj, std::mutex* obj_mutex) : ref_(obj), lock_(*obj_mutex) {}

  LockedPtr(const LockedPtr&) = delete;
  LockedPtr& operator=(const LockedPtr&) = delete;
  LockedPtr(LockedPtr&& other) noexcept = default;
  LockedPtr& operator=(LockedPtr&& other) noexcept = default;

  ~LockedPtr() = default;

  operator bool() const
  {
    return ref_ != nullptr;
  }

  const T* get() const
  {
    return ref_;
  }
  const T* operator->() const
  {
    return ref_;
  }
  T* operator->()
  {
    return ref_;
  }

  template <typename OtherT>
  void assign(const OtherT& other)
  {
    *ref_ = T(other);
  }

private:
  T* ref_ = nullptr;
  std::unique_lock<std::mutex> lock_;
};

}  // namespace BT
