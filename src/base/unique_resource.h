#pragma once

#include <utility>

// One owner for one system resource: a move-only value that releases what it
// holds in its destructor. `Traits` names the empty value and the release call.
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

  // Gives up ownership without releasing.
  [[nodiscard]] Value release() noexcept { return std::exchange(value_, Traits::empty()); }

  void reset(Value value = Traits::empty()) noexcept {
    Value old = std::exchange(value_, value);
    if (Traits::is_valid(old)) {
      Traits::close(old);
    }
  }

 private:
  Value value_;
};
