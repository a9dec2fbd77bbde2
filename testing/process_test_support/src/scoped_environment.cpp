// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

#include "process_test_support/scoped_environment.hpp"

#include <cstdlib>

namespace test_support
{
namespace
{

// Sets or unsets one variable, which serves both ways: the constructor saves each old value and
// applies the new one, and the destructor applies the saved ones.
void Apply(const std::string & name, const std::optional<std::string> & value)
{
  if (value) {
    setenv(name.c_str(), value->c_str(), 1);
  } else {
    unsetenv(name.c_str());
  }
}

}  // namespace

ScopedEnvironment::ScopedEnvironment(
  const std::map<std::string, std::optional<std::string>> & values)
{
  for (const auto & [name, value] : values) {
    const char * old = std::getenv(name.c_str());
    // Copied before the change, which may invalidate `old`. nullopt records "was unset", as
    // distinct from empty.
    saved_[name] = old != nullptr ? std::optional<std::string>(old) : std::nullopt;
    Apply(name, value);
  }
}

ScopedEnvironment::~ScopedEnvironment()
{
  for (const auto & [name, value] : saved_) {
    Apply(name, value);
  }
}

}  // namespace test_support
