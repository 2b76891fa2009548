// The result of a reading step: a value, or the reason there is none.
#pragma once

#include <string>
#include <utility>
#include <variant>

namespace wsio {

// What went wrong, worded for the user, and whose fault it is: the data,
// an option that does not fit the file (a column it does not have), or the
// system (a file that cannot be read).
struct Failure {
  enum class Kind { bad_input, option, io };
  std::string message;  // "FILE:LINE:COLUMN: what" or "FILE: what"
  Kind kind = Kind::bad_input;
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

}  // namespace wsio
