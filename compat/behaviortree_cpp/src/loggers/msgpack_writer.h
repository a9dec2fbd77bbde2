// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: MIT

// Encodes the JSON subset that Groot2 reads (objects, strings, numbers, null)
// as MessagePack, choosing the shortest form of each value as encoders do.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace BT
{

class MsgpackWriter
{
public:
  void mapHeader(uint32_t size);
  void string(std::string_view value);
  void integer(int64_t value);
  void unsignedInteger(uint64_t value);
  void floating(double value);
  void boolean(bool value);
  void nil();

  const std::string& buffer() const
  {
    return buffer_;
  }

private:
  void byte(uint8_t value);
  void bigEndian(uint64_t value, int bytes);

  std::string buffer_;
};

}  // namespace BT
