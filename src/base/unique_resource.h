#pragma once

#include <cstdint>
#include <type_traits>
#include <utility>

// One owner for one system resource: a move-only value that releases what it
// holds in its destructor. `Traits` names the empty value, the validity rule
// and the release call; most kinds take them from UniqueAny below.
template <typename Traits>
class UniqueResource {
 public:
  using Value = typename Traits::Value;

  UniqueResource() noexcept : value_(Traits::empty()) {}
  explicit UniqueResource(Value value) noexcept : value_(value) {}
  UniqueResource(UniqueResource&& other) noexcept : value_(other.release()) {}
  UniqueResource& operator=(UniqueResource&& other) noexcept {
    if (this != &other) {
      reset(other.release());
    }
    return *this;
  }
  UniqueResource(const UniqueResource&) = delete;
  UniqueResource& operator=(const UniqueResource&) = delete;
  ~UniqueResource() { reset(); }

  [[nodiscard]] Value get() const noexcept { return value_; }
  [[nodiscard]] bool valid() const noexcept { return Traits::is_valid(value_); }
  explicit operator bool() const noexcept { return valid(); }

  // Releases what it holds and gives the place for an out parameter.
  [[nodiscard]] Value* put() noexcept {
    reset();
    return &value_;
  }

  // Gives up ownership without releasing.
  [[nodiscard]] Value release() noexcept { return std::exchange(value_, Traits::empty()); }

  void reset(Value value = Traits::empty()) noexcept {
    Value old = std::exchange(value_, value);
    if (Traits::is_valid(old)) {
      static_cast<void>(Traits::close(old));
    }
  }

 private:
  Value value_;
};

// The traits of a kind of resource given as its value type, its release call
// and its invalid values written as integers (pointer-like values such as
// INVALID_HANDLE_VALUE cannot be template arguments). The first invalid value
// is the empty one; a value equal to none of them is valid.
template <typename Value_, auto CLOSE, std::intptr_t EMPTY, std::intptr_t... ALSO_INVALID>
struct ResourceKind {
  using Value = Value_;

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
  static auto close(Value value) noexcept { return CLOSE(value); }
};

// The owner of one kind of resource in one line, e.g.
// UniqueAny<HANDLE, &FindClose, -1> for a directory search.
template <typename Value, auto CLOSE, std::intptr_t EMPTY, std::intptr_t... ALSO_INVALID>
using UniqueAny = UniqueResource<ResourceKind<Value, CLOSE, EMPTY, ALSO_INVALID...>>;
