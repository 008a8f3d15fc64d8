#pragma once

#include <cstdint>
#include <type_traits>
#include <utility>

// "All bits set" as a template argument: INVALID_HANDLE_VALUE, INVALID_SOCKET.
// Pointer-like invalid values cannot be template arguments, so the owners
// below take every invalid value as an integer.
inline constexpr std::intptr_t ALL_BITS_SET = -1;

// The owner of one system resource in one line, e.g.
// UniqueAny<HANDLE, &FindClose, ALL_BITS_SET> for a directory search: a
// move-only value that releases what it holds through CLOSE in its
// destructor. EMPTY is the value it holds when it holds nothing; a value
// equal to neither EMPTY nor any of ALSO_INVALID is valid, and only a valid
// value is released.
template <typename Value, auto CLOSE, std::intptr_t EMPTY, std::intptr_t... ALSO_INVALID>
class UniqueAny {
 public:
  UniqueAny() noexcept : value_(empty()) {}
  explicit UniqueAny(Value value) noexcept : value_(value) {}
  UniqueAny(UniqueAny&& other) noexcept : value_(other.release()) {}
  UniqueAny& operator=(UniqueAny&& other) noexcept {
    if (this != &other) {
      reset(other.release());
    }
    return *this;
  }
  UniqueAny(const UniqueAny&) = delete;
  UniqueAny& operator=(const UniqueAny&) = delete;
  ~UniqueAny() { reset(); }

  [[nodiscard]] Value get() const noexcept { return value_; }
  [[nodiscard]] bool valid() const noexcept { return is_valid(value_); }
  explicit operator bool() const noexcept { return valid(); }

  // Releases what it holds and gives the place for an out parameter.
  [[nodiscard]] Value* put() noexcept {
    reset();
    return &value_;
  }

  // Gives up ownership without releasing.
  [[nodiscard]] Value release() noexcept { return std::exchange(value_, empty()); }

  void reset(Value value = empty()) noexcept {
    Value old = std::exchange(value_, value);
    if (is_valid(old)) {
      static_cast<void>(CLOSE(old));
    }
  }

 private:
  static Value from_integer(std::intptr_t integer) noexcept {
    if constexpr (std::is_pointer_v<Value>) {
      return reinterpret_cast<Value>(integer);
    } else {
      return static_cast<Value>(integer);
    }
  }
  static Value empty() noexcept { return from_integer(EMPTY); }
  static bool is_valid(Value value) noexcept {
    return value != empty() && ((value != from_integer(ALSO_INVALID)) && ...);
  }

  Value value_;
};
