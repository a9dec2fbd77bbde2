// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// Bytes as lower-case hex digits, two per byte: goal UUIDs and the monitor's tree ids.
#ifndef HEX_TEXT_HPP_
#define HEX_TEXT_HPP_

#include <string>

namespace vantrelo_arm_tools
{

// `bytes` is any range of char-sized values (a std::string, a std::array<uint8_t, N>).
template <typename Bytes>
std::string hex_text(const Bytes & bytes)
{
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  for (const auto value : bytes) {
    const auto byte = static_cast<unsigned char>(value);
    text += kDigits[byte >> 4];
    text += kDigits[byte & 0x0f];
  }
  return text;
}

}  // namespace vantrelo_arm_tools

#endif  // HEX_TEXT_HPP_
