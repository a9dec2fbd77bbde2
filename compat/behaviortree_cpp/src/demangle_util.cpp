// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: MIT

#include "behaviortree_cpp/utils/demangle_util.h"

#include <chrono>
#include <cstdlib>
#include <cxxabi.h>
#include <memory>
#include <string_view>

namespace BT
{

std::string demangle(const std::type_index& index)
{
  // The standard library's spelled-out names are unreadable in messages.
  if(index == typeid(std::string))
  {
    return "std::string";
  }
  if(index == typeid(std::string_view))
  {
    return "std::string_view";
  }
  if(index == typeid(std::chrono::seconds))
  {
    return "std::chrono::seconds";
  }
  if(index == typeid(std::chrono::milliseconds))
  {
    return "std::chrono::milliseconds";
  }
  if(index == typeid(std::chrono::microseconds))
  {
    return "std::chrono::microseconds";
  }
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> name(
      abi::__cxa_demangle(index.name(), nullptr, nullptr, &status), std::free);
  if(status != 0 || !name)
  {
    return index.name();
  }
  return name.get();
}

}  // namespace BT
