/*
 * Checks, with two nested scoped variables, that the inner one sets its value and puts back what
 * the outer one had set.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "support/system/environment.h"

TEST(ScopedEnvironmentVariable, SetsOrRemovesTheVariableAndPutsBackWhatItReplaced) {
  constexpr wchar_t NAME[] = L"LUMATROVE_SCOPED_VARIABLE_TEST";
  struct Case {
    const char* name;
    std::optional<std::wstring> earlier;
    std::optional<std::wstring> value;
  };
  // A variable that is empty and one that does not exist are separate states, so both occur as the
  // earlier state and as the new one.
  const Case cases[] = {
      {"a value over a value", L"earlier", L"scoped"},
      {"removed over a value", L"earlier", std::nullopt},
      {"a value where there was none", std::nullopt, L"scoped"},
      {"a value over an empty one", L"", L"scoped"},
      {"an empty value where there was none", std::nullopt, L""},
      {"removed over an empty one", L"", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ScopedEnvironmentVariable earlier(NAME, c.earlier);
    EXPECT_EQ(environment_variable(NAME), c.earlier);
    {
      const ScopedEnvironmentVariable scoped(NAME, c.value);
      EXPECT_EQ(environment_variable(NAME), c.value);
    }
    EXPECT_EQ(environment_variable(NAME), c.earlier);
  }
  // The outer variable has gone too, so the name must be as unset as it was before the test.
  EXPECT_EQ(environment_variable(NAME), std::nullopt);
}
