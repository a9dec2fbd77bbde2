// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: MIT

// String concatenation used to compose error messages and log lines.
#pragma once

#include <string>
#include <string_view>

namespace BT
{

template <typename... SV>
inline std::string StrCat(const SV&... args)
{
  std::string out;
  (out.append(std::string_view(args)), ...);
  return out;
}

template <typename... SV>
inline void StrAppend(std::string& destination, const SV&... args)
{
  (destination.append(std::string_view(args)), ...);
}

}  // namespace BT
