// A variable set for a test's scope, such as a time-out a test raises; its value is restored
// however the scope is left, a failed assertion included.
#pragma once

#include <utility>

namespace platform::testing_support {

template <typename T>
class ScopedValue {
 public:
  ScopedValue(T& variable, T value)
      : variable_(variable), kept_(std::exchange(variable, std::move(value))) {}
  ~ScopedValue() { variable_ = std::move(kept_); }
  ScopedValue(const ScopedValue&) = delete;
  ScopedValue& operator=(const ScopedValue&) = delete;

 private:
  T& variable_;
  T kept_;
};

}  // namespace platform::testing_support
