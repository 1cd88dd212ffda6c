#pragma once
// Result<T>: either a value or an Error, for operations on outside data (files, PNG
// bytes, JSON text) that can fail without it being a programming fault.
#include <optional>
#include <utility>

#include "platform/engine/error.h"

namespace khela {

template <typename T>
class Result {
 public:
  Result(T value) : value_(std::move(value)) {}
  Result(Error error) : error_(std::move(error)) {}

  bool ok() const { return value_.has_value(); }
  explicit operator bool() const { return ok(); }
  // Only on success.
  const T& value() const& { return *value_; }
  T& value() & { return *value_; }
  T&& value() && { return std::move(*value_); }
  const T* operator->() const { return &*value_; }
  const T& operator*() const { return *value_; }
  // Only on failure.
  const Error& error() const { return error_; }
  T value_or(T fallback) const { return ok() ? *value_ : std::move(fallback); }

 private:
  std::optional<T> value_;
  Error error_;
};

}  // namespace khela
