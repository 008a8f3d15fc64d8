#include <gtest/gtest.h>

#include <windows.h>

#include <optional>

#include "base/text.h"
#include "launcher/runtime_selection.h"
#include "support/system/current_directory.h"
#include "support/system/environment.h"
#include "support/system/files.h"
#include "support/system/system_description.h"
#include "support/system/temp_dir.h"

namespace {

// The variable the runtime's loader reads, by the name it knows.
constexpr wchar_t RUNTIME_VARIABLE_NAME[] = L"WEBVIEW2_BROWSER_EXECUTABLE_FOLDER";

std::optional<std::wstring> runtime_variable() { return environment_variable(RUNTIME_VARIABLE_NAME); }

class RuntimeSelection : public testing::Test {
 protected:
  // An inherited value, and the test's own put back afterwards.
  const ScopedEnvironmentVariable inherited_{RUNTIME_VARIABLE_NAME, L"Z:\\inherited"};
  TempDir install_;
};

}  // namespace

TEST_F(RuntimeSelection, SetsTheVariableToTheRuntimeDirAsBuilt) {
  ASSERT_TRUE(make_directory(install_ / L"webview2"));
  const std::wstring expected = install_.path() + L"\\webview2";
  ASSERT_EQ(runtime_dir(install_.path()), expected);
  select_private_runtime(runtime_dir(install_.path()));
  EXPECT_EQ(runtime_variable(), expected);
}

TEST_F(RuntimeSelection, KeepsAnInheritedValueWhenThereIsNoRuntimeDirectory) {
  // Two ways to have no directory: "as-file" holds a plain file named webview2, "absent" holds
  // nothing.
  ASSERT_TRUE(make_directory(install_ / L"as-file"));
  ASSERT_TRUE(write_file(install_ / L"as-file\\webview2", "not a folder"));
  ASSERT_TRUE(make_directory(install_ / L"absent"));
  for (const wchar_t* layout : {L"as-file", L"absent"}) {
    select_private_runtime(runtime_dir(install_ / layout));
    EXPECT_EQ(runtime_variable(), L"Z:\\inherited") << layout;
  }
}

TEST_F(RuntimeSelection, UsesTheLinkPathOfALinkedRuntime) {
  ASSERT_TRUE(make_directory(install_ / L"elsewhere"));
  // The unprivileged flag lets the link be made without elevation where Windows runs in developer
  // mode.
  const DWORD directory_link = SYMBOLIC_LINK_FLAG_DIRECTORY | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE;
  if (!CreateSymbolicLinkW((install_ / L"webview2").c_str(), (install_ / L"elsewhere").c_str(), directory_link) ||
      !exists(install_ / L"webview2")) {
    GTEST_SKIP() << "this system makes no symbolic links";
  }
  select_private_runtime(runtime_dir(install_.path()));
  // The value names the link itself, not the "elsewhere" directory it points to.
  EXPECT_EQ(runtime_variable(), install_.path() + L"\\webview2");
}

TEST_F(RuntimeSelection, RelativeInstallDirGivesARelativeValue) {
  ASSERT_TRUE(make_directory(install_ / L"webview2"));
  {
    const ScopedCurrentDirectory in_installation(install_.path());
    ASSERT_TRUE(in_installation.entered());
    select_private_runtime(runtime_dir(L"."));
  }
  // The dot is kept rather than resolved, so the value depends on the current directory of whoever
  // reads it.
  EXPECT_EQ(runtime_variable(), L".\\webview2");
}

TEST(RuntimeVariableFailure, QuotesNameAndValueAndNamesTheOsError) {
  const std::string message = runtime_variable_failure(L"C:\\Apps\\L \"x\"\\webview2", ERROR_INVALID_PARAMETER);
  const std::string expected_start =
      "failed to set environment variable `\"WEBVIEW2_BROWSER_EXECUTABLE_FOLDER\"` to "
      "`\"C:\\\\Apps\\\\L \\\"x\\\"\\\\webview2\"`: ";
  EXPECT_TRUE(message.starts_with(expected_start)) << message;
  EXPECT_EQ(message.substr(expected_start.size()), expected_os_error_text(ERROR_INVALID_PARAMETER));
  EXPECT_TRUE(message.ends_with(" (os error 87)")) << message;
}
