// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: MIT

// The exception types of the library: logic errors for misuse (wrong types,
// bad trees), runtime errors for conditions found while running.
#pragma once

#include <exception>
#include <string>
#include <string_view>

#include "behaviortree_cpp/utils/strcat.hpp"

namespace BT
{

class BehaviorTreeException : public std::exception
{
public:
  explicit BehaviorTreeException(std::string_view message) : message_(message) {}

  template <typename... SV>
  explicit BehaviorTreeException(const SV&... args) : message_(StrCat(args...))
  {}

  const char* what() const noexcept override
  {
    return message_.c_str();
  }

private:
  std::string message_;
};

// The user did something wrong: a type mismatch, a malformed tree, a bad port.
class LogicError : public BehaviorTreeException
{
public:
  using BehaviorTreeException::BehaviorTreeException;
};

// Something went wrong while the tree was built or ran.
class RuntimeError : public BehaviorTreeException
{
public:
  using BehaviorTreeException::BehaviorTreeException;
};

}  // namespace BT
