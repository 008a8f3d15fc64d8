/*
 * COM calls the Pre and Post methods around its allocator's operations. A successful allocation
 * enters its address in a set, a free takes it out, and the queries read that set and the count of
 * stray frees.
 */
#include "support/seam/allocation_spy.h"

#include "base/com_implementation.h"

struct AllocationSpy::Spy final : ComImplementation<IMallocSpy> {
  std::set<const void*> live;
  size_t stray_frees = 0;

  SIZE_T STDMETHODCALLTYPE PreAlloc(SIZE_T cbRequest) override { return cbRequest; }
  void* STDMETHODCALLTYPE PostAlloc(void* pActual) override {
    if (pActual != nullptr) {
      live.insert(pActual);
    }
    return pActual;
  }
  void* STDMETHODCALLTYPE PreFree(void* pRequest, BOOL) override {
    // Freeing null is legal and not counted. Memory allocated before the spy was registered is
    // unknown to the set, so freeing it counts as stray.
    if (pRequest != nullptr && live.erase(pRequest) == 0) {
      ++stray_frees;
    }
    return pRequest;
  }
  void STDMETHODCALLTYPE PostFree(BOOL) override {}
  SIZE_T STDMETHODCALLTYPE PreRealloc(void* pRequest, SIZE_T cbRequest, void** ppNewRequest, BOOL) override {
    // The block may move, so its old address leaves the set here and PostRealloc enters the one it
    // ends up at.
    live.erase(pRequest);
    *ppNewRequest = pRequest;
    return cbRequest;
  }
  void* STDMETHODCALLTYPE PostRealloc(void* pActual, BOOL) override { return PostAlloc(pActual); }
  void* STDMETHODCALLTYPE PreGetSize(void* pRequest, BOOL) override { return pRequest; }
  SIZE_T STDMETHODCALLTYPE PostGetSize(SIZE_T cbActual, BOOL) override { return cbActual; }
  void* STDMETHODCALLTYPE PreDidAlloc(void* pRequest, BOOL) override { return pRequest; }
  int STDMETHODCALLTYPE PostDidAlloc(void*, BOOL, int fActual) override { return fActual; }
  void STDMETHODCALLTYPE PreHeapMinimize() override {}
  void STDMETHODCALLTYPE PostHeapMinimize() override {}
};

AllocationSpy::AllocationSpy() : spy_(new Spy) { registered_ = SUCCEEDED(CoRegisterMallocSpy(spy_.get())); }

AllocationSpy::~AllocationSpy() {
  // A process has room for one spy, so revoking after a failed registration could remove somebody
  // else's.
  if (registered_) {
    CoRevokeMallocSpy();
  }
}

bool AllocationSpy::is_live(const void* allocation) const { return spy_->live.count(allocation) > 0; }
size_t AllocationSpy::live_count() const { return spy_->live.size(); }
size_t AllocationSpy::stray_frees() const { return spy_->stray_frees; }
