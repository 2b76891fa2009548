// The result of a step of the tool: a value, or the failure that ends the
// work on one input, worded for the user, with the exit status it gives.
#pragma once

#include <string>
#include <utility>
#include <variant>

namespace cli {

enum ExitCode { kOk = 0, kBadInput = 1, kUsage = 2, kIoError = 3 };

struct Failure {
  std::string message;  // "FILE:LINE:COLUMN: what" or "FILE: what"
  int status = kBadInput;
};

template <typename T>
class Outcome {
 public:
  Outcome(T value) : state_(std::move(value)) {}
  Outcome(Failure failure) : state_(std::move(failure)) {}

  explicit operator bool() const { return std::holds_alternative<T>(state_); }
  T &operator*() { return std::get<T>(state_); }
  const T &operator*() const { return std::get<T>(state_); }
  T *operator->() { return &std::get<T>(state_); }
  const T *operator->() const { return &std::get<T>(state_); }
  const Failure &failure() const { return std::get<Failure>(state_); }

 private:
  std::variant<T, Failure> state_;
};

}  // namespace cli
