#pragma once

#include <windows.h>
#include <objbase.h>

#include <set>

#include "base/com_ptr.h"

// Watches every CoTaskMemAlloc and CoTaskMemFree of the process while it
// lives (through the COM allocator's spy hook): which allocations are still
// live, and how many frees named no live allocation (a double free, or a
// pointer that never came from the allocator).
class AllocationSpy {
 public:
  AllocationSpy();
  AllocationSpy(const AllocationSpy&) = delete;
  AllocationSpy& operator=(const AllocationSpy&) = delete;
  ~AllocationSpy();

  [[nodiscard]] bool registered() const { return registered_; }
  [[nodiscard]] bool is_live(const void* allocation) const;
  [[nodiscard]] size_t live_count() const;
  [[nodiscard]] size_t stray_frees() const;

 private:
  struct Spy;
  UniqueComPtr<Spy> spy_;
  bool registered_ = false;
};
