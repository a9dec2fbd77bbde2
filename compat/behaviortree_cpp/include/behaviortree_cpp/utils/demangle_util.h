// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: MIT

// Human-readable names of C++ types, for error messages and Groot2 models.
#pragma once

#include <string>
#include <typeindex>
#include <typeinfo>

namespace BT
{

std::string demangle(const std::type_index& index);

inline std::string demangle(const std::type_info& info)
{
  return demangle(std::type_index(info));
}

}  // namespace BT
