// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: MIT

// A value or an error: the return type of port reads and writes, where a
// missing or unconvertible value is an ordinary outcome, not an exception.
#pragma once

#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace nonstd
{

// Carries either a result or the reason there is none in a single variant, where index 0 is the
// value and index 1 the error. Failing code returns make_unexpected(), whose wrapper converts
// implicitly to an expected of whatever value type the function returns. Callers test has_value()
// before reading, because asking for the side that isn't held throws bad_expected_access.
template <typename E>
class unexpected_type
{
public:
  explicit unexpected_type(E error) : error_(std::move(error)) {}
  const E& value() const
  {
    return error_;
  }
  E& value()
  {
    return error_;
  }

private:
  E error_;
};

template <typename E>
unexpected_type<std::decay_t<E>> make_unexpected(E&& error)
{
  return unexpected_type<std::decay_t<E>>(std::forward<E>(error));
}

// String literals pick this overload over the template, so the error owns its text instead of
// keeping a pointer.
inline unexpected_type<std::string> make_unexpected(const char* error)
{
  return unexpected_type<std::string>(std::string(error));
}

class bad_expected_access : public std::logic_error
{
public:
  explicit bad_expected_access(const std::string& what) : std::logic_error(what) {}
};

template <typename T, typename E>
class expected
{
public:
  using value_type = T;
  using error_type = E;

  // Default construction means success with T{}, not an error. Selecting by index keeps the two
  // sides apart even when T and E are both std::string.
  expected() : storage_(std::in_place_index<0>, T{}) {}
  expected(const T& value) : storage_(std::in_place_index<0>, value) {}
  expected(T&& value) : storage_(std::in_place_index<0>, std::move(value)) {}

  // Excluding expected itself leaves copies of a non-const expected to the copy constructor.
  template <typename U, typename = std::enable_if_t<std::is_constructible_v<T, U&&> &&
                                                    !std::is_same_v<std::decay_t<U>, expected> &&
                                                    !std::is_same_v<std::decay_t<U>, T>>>
  expected(U&& value) : storage_(std::in_place_index<0>, T(std::forward<U>(value)))
  {}

  template <typename G>
  expected(const unexpected_type<G>& error) : storage_(std::in_place_index<1>, E(error.value()))
  {}
  template <typename G>
  expected(unexpected_type<G>&& error)
    : storage_(std::in_place_index<1>, E(std::move(error.value())))
  {}

  bool has_value() const
  {
    return storage_.index() == 0;
  }
  // Tells whether a value is held, not what it is: an Expected<bool> holding false still tests
  // true.
  explicit operator bool() const
  {
    return has_value();
  }

  const T& value() const&
  {
    check();
    return std::get<0>(storage_);
  }
  T& value() &
  {
    check();
    return std::get<0>(storage_);
  }
  T&& value() &&
  {
    check();
    return std::move(std::get<0>(storage_));
  }

  template <typename U>
  T value_or(U&& fallback) const
  {
    return has_value() ? std::get<0>(storage_) : static_cast<T>(std::forward<U>(fallback));
  }

  const E& error() const
  {
    if(has_value())
    {
      throw bad_expected_access("expected::error() called on a value");
    }
    return std::get<1>(storage_);
  }

  // Checked like value(), so dereferencing an error throws.
  const T& operator*() const&
  {
    return value();
  }
  T& operator*() &
  {
    return value();
  }
  const T* operator->() const
  {
    return &value();
  }
  T* operator->()
  {
    return &value();
  }

private:
  // The stored error becomes the exception's message, so E must convert to std::string wherever
  // this is used.
  void check() const
  {
    if(!has_value())
    {
      throw bad_expected_access(std::get<1>(storage_));
    }
  }

  std::variant<T, E> storage_;
};

}  // namespace nonstd

namespace BT
{

template <typename T>
using Expected = nonstd::expected<T, std::string>;

// The outcome of an operation that returns no value.
using Result = Expected<std::monostate>;

}  // namespace BT
