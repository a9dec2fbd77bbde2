// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// The error armctl raises for anything the operator typed or wrote wrongly
// (an option value, a goal file); the entry point turns it into exit code 2.
#ifndef USAGE_ERROR_HPP_
#define USAGE_ERROR_HPP_

#include <stdexcept>
#include <string>

namespace vantrelo_arm_tools
{

class UsageError : public std::runtime_error
{
public:
  explicit UsageError(const std::string & message) : std::runtime_error(message) {}
};

}  // namespace vantrelo_arm_tools

#endif  // USAGE_ERROR_HPP_
