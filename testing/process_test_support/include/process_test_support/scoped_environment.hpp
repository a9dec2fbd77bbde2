// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// Variables of this process's environment changed for the length of a scope,
// e.g. for what a library under test reads at start-up.
#ifndef PROCESS_TEST_SUPPORT__SCOPED_ENVIRONMENT_HPP_
#define PROCESS_TEST_SUPPORT__SCOPED_ENVIRONMENT_HPP_

#include <map>
#include <optional>
#include <string>

namespace test_support
{

// Sets (or, with nullopt, unsets) variables; restores the old values on exit.
// Not thread-safe, as setenv is not: use it before the threads that read the
// environment start.
class ScopedEnvironment
{
public:
  explicit ScopedEnvironment(const std::map<std::string, std::optional<std::string>> & values);
  ~ScopedEnvironment();
  ScopedEnvironment(const ScopedEnvironment &) = delete;
  ScopedEnvironment & operator=(const ScopedEnvironment &) = delete;

private:
  std::map<std::string, std::optional<std::string>> saved_;
};

}  // namespace test_support

#endif  // PROCESS_TEST_SUPPORT__SCOPED_ENVIRONMENT_HPP_
