// A panic ends one derive call with a message, as a Rust panic would.
// It is thrown as a C++ exception and caught only at the C ABI door, which
// hands the message to the bridge to raise with `panic!`.
#pragma once

#include <exception>

#include "lang/string.hpp"

namespace quenzel::lang {

class Panic : public std::exception {
 public:
  explicit Panic(String message) : message_(std::move(message)) {}
  const char* what() const noexcept override { return message_.c_str(); }
  const String& message() const { return message_; }

 private:
  String message_;
};

[[noreturn]] inline void panic(String message) { throw Panic(std::move(message)); }

}  // namespace quenzel::lang
