// The launcher-level tests run the launcher through the vendor's WebView2
// loader. A build without the vendor's SDK skips them all, each with the
// one line that says what is missing and how to supply it.
#include <gtest/gtest.h>

#include <cstdio>

#include "support/launcher/installation.h"

namespace {

class VendorLoaderRequired final : public ::testing::Environment {
 public:
  void SetUp() override {
    if (vendor_webview2_loader().empty()) {
      // gtest reports a run whose environment skipped as passed; ctest takes
      // this line for gtest's own mark of a skipped test.
      std::printf("[  SKIPPED ] %s\n", LUMATROVE_WEBVIEW2_SDK_MISSING);
      GTEST_SKIP() << LUMATROVE_WEBVIEW2_SDK_MISSING;
    }
  }
};

// gtest owns the environment.
[[maybe_unused]] const ::testing::Environment* const REGISTERED =
    ::testing::AddGlobalTestEnvironment(new VendorLoaderRequired);

}  // namespace
