#include <gtest/gtest.h>

#include <windows.h>

#include <utility>
#include <vector>

#include "base/unique_handle.h"
#include "base/unique_resource.h"

namespace {

// Shared by the tests that use UniqueNumber, so each of them clears it before it creates an owner.
std::vector<int> closed_numbers;

void close_number(int number) { closed_numbers.push_back(number); }

// A kind with two invalid values, the first of them its empty value.
using UniqueNumber = UniqueAny<int, &close_number, ALL_BITS_SET, 0>;

// GetHandleInformation fails for a value that is not an open handle, which shows a close without
// waiting on the handle or changing it.
bool is_open(HANDLE handle) {
  DWORD flags = 0;
  return GetHandleInformation(handle, &flags) != FALSE;
}

// Whether an owner of the kind counts `value` as valid; it is given up
// again unclosed.
template <typename Owner>
bool holds_valid(HANDLE value) {
  Owner owner(value);
  const bool valid = owner.valid();
  static_cast<void>(owner.release());
  return valid;
}

}  // namespace

TEST(UniqueAny, ClosesEachValidValueOnceAndNoInvalidOne) {
  closed_numbers.clear();
  {
    const UniqueNumber empty;
    EXPECT_EQ(empty.get(), -1);
    EXPECT_FALSE(empty);
    // Zero is invalid without being the empty value, so it must not be closed either.
    const UniqueNumber zero(0);
    EXPECT_FALSE(zero);
    UniqueNumber seven(7);
    EXPECT_TRUE(seven);
    UniqueNumber moved(std::move(seven));
    EXPECT_EQ(seven.get(), -1);
    UniqueNumber assigned(8);
    // The old value 8 is closed at the assignment, while 7 only changes its owner.
    assigned = std::move(moved);
    EXPECT_EQ(closed_numbers, std::vector<int>{8});
  }
  // At the end of the scope 7 is closed once, by its last owner; the moved-from owners, -1 and 0
  // add nothing.
  EXPECT_EQ(closed_numbers, (std::vector<int>{8, 7}));
}

TEST(UniqueAny, PutClosesWhatItHeldAndOwnsWhatTheCallWrites) {
  closed_numbers.clear();
  UniqueNumber number(3);
  // After put, the owner is empty and the pointer leads to its own storage, so the 4 written
  // through it is owned like any other value.
  int* const place = number.put();
  EXPECT_EQ(closed_numbers, std::vector<int>{3});
  EXPECT_EQ(*place, -1);
  *place = 4;
  EXPECT_EQ(number.get(), 4);
  number.reset();
  EXPECT_EQ(closed_numbers, (std::vector<int>{3, 4}));
  EXPECT_EQ(number.release(), -1);
}

TEST(UniqueHandleKinds, KeepEachKindsEmptyValueAndValidityRule) {
  struct Case {
    const char* kind;
    HANDLE empty;
    bool null_valid;
    bool invalid_handle_value_valid;
    HANDLE expected_empty;
    bool expected_null_valid;
  };
  // Only the find handle counts null as valid; INVALID_HANDLE_VALUE is invalid for all three
  // kinds.
  const Case cases[] = {
      {"UniqueHandle", UniqueHandle().get(), holds_valid<UniqueHandle>(nullptr),
       holds_valid<UniqueHandle>(INVALID_HANDLE_VALUE), nullptr, false},
      {"UniqueFileHandle", UniqueFileHandle().get(), holds_valid<UniqueFileHandle>(nullptr),
       holds_valid<UniqueFileHandle>(INVALID_HANDLE_VALUE), INVALID_HANDLE_VALUE, false},
      {"UniqueFindHandle", UniqueFindHandle().get(), holds_valid<UniqueFindHandle>(nullptr),
       holds_valid<UniqueFindHandle>(INVALID_HANDLE_VALUE), INVALID_HANDLE_VALUE, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.empty, c.expected_empty) << c.kind;
    EXPECT_EQ(c.null_valid, c.expected_null_valid) << c.kind;
    EXPECT_FALSE(c.invalid_handle_value_valid) << c.kind;
  }
}

TEST(UniqueHandleKinds, CloseTheKernelHandleTheyOwn) {
  HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  ASSERT_NE(event, nullptr);
  {
    const UniqueHandle owner(event);
    EXPECT_TRUE(is_open(event));
  }
  // The value is checked right after the close, before Windows has reason to give it to a new
  // handle.
  EXPECT_FALSE(is_open(event));
}
