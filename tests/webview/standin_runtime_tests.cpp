// The stand-in runtime behaves as the host must expect of the real one.
#include <gtest/gtest.h>

#include <thread>

#include "support/test_window.h"
#include "window/web_view/web_view_handlers.h"

TEST(StandInRuntime, CompletesOnlyThroughTheCallersMessageQueue) {
  // The creation call needs its thread in a single-threaded apartment; the next test covers the
  // refusals.
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  const UniqueComPtr<EnvironmentCompletion> completion(new EnvironmentCompletion);
  ASSERT_EQ(CreateCoreWebView2EnvironmentWithOptions(nullptr, L"", nullptr, completion.get()), S_OK);
  EXPECT_FALSE(completion->arrived) << "not during the call";
  // Sleep dispatches no messages, so a completion queued to this thread stays pending, while one
  // invoked directly from a worker thread would set arrived within the 300 ms.
  Sleep(300);
  EXPECT_FALSE(completion->arrived) << "not from another thread";
  EXPECT_TRUE(dispatch_until([&] { return completion->arrived; }, 10000)) << "when its messages are dispatched";
  EXPECT_EQ(completion->error, S_OK);
  EXPECT_TRUE(completion->object);
}

TEST(StandInRuntime, RefusesThreadsOutsideASingleThreadedApartment) {
  struct Case {
    const char* name;
    bool initialise;
    HRESULT result;
  };
  const Case cases[] = {{"no COM", false, CO_E_NOTINITIALIZED}, {"multithreaded", true, RPC_E_CHANGED_MODE}};
  for (const Case& c : cases) {
    HRESULT result = S_OK;
    // Apartment membership belongs to a thread, so each case gets a fresh one that no earlier
    // CoInitializeEx has touched.
    std::thread caller([&] {
      if (c.initialise) {
        CoInitializeEx(nullptr, COINIT_MULTITHREADED);
      }
      const UniqueComPtr<EnvironmentCompletion> completion(new EnvironmentCompletion);
      result = CreateCoreWebView2EnvironmentWithOptions(nullptr, L"", nullptr, completion.get());
      if (c.initialise) {
        CoUninitialize();
      }
    });
    // The lambda writes result by reference, so joining first makes the read below race-free and
    // keeps the captured locals alive long enough.
    caller.join();
    EXPECT_EQ(result, c.result) << c.name;
  }
}
