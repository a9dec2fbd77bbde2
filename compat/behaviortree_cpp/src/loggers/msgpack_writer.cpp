// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: MIT

#include "msgpack_writer.h"

#include <cstring>

namespace BT
{

// Appends each value to buffer_ as a type tag followed by its bytes, with no step that goes back
// to change what was written. The public methods pick the tag from the size or sign of the value
// and leave the output to byte() and bigEndian(). Call order is therefore the document's
// structure: after mapHeader(2) the caller has to write two keys, each followed by its value.
void MsgpackWriter::byte(uint8_t value)
{
  buffer_.push_back(static_cast<char>(value));
}

// Sends the low bytes of value, highest first: bigEndian(300, 2) appends 0x01, then 0x2c. Higher
// bytes are dropped, so the caller picks a width that holds the value.
void MsgpackWriter::bigEndian(uint64_t value, int bytes)
{
  for(int i = bytes - 1; i >= 0; i--)
  {
    byte(static_cast<uint8_t>(value >> (8 * i)));
  }
}

void MsgpackWriter::mapHeader(uint32_t size)
{
  if(size <= 15)
  {
    byte(0x80 | static_cast<uint8_t>(size));
  }
  else if(size <= 0xFFFF)
  {
    byte(0xde);
    bigEndian(size, 2);
  }
  else
  {
    byte(0xdf);
    bigEndian(size, 4);
  }
}

void MsgpackWriter::string(std::string_view value)
{
  const size_t size = value.size();
  if(size <= 31)
  {
    byte(0xa0 | static_cast<uint8_t>(size));
  }
  else if(size <= 0xFF)
  {
    byte(0xd9);
    bigEndian(size, 1);
  }
  else if(size <= 0xFFFF)
  {
    byte(0xda);
    bigEndian(size, 2);
  }
  else
  {
    byte(0xdb);
    bigEndian(size, 4);
  }
  buffer_.append(value.data(), size);
}

void MsgpackWriter::integer(int64_t value)
{
  if(value >= 0)
  {
    // Sharing the unsigned forms keeps 200 at two bytes (cc c8), where a signed 16-bit form would
    // take three.
    unsignedInteger(static_cast<uint64_t>(value));
  }
  else if(value >= -32)
  {
    // Tag and value share one byte here: -5 becomes 0xfb.
    byte(static_cast<uint8_t>(static_cast<int8_t>(value)));
  }
  else if(value >= INT8_MIN)
  {
    byte(0xd0);
    bigEndian(static_cast<uint8_t>(static_cast<int8_t>(value)), 1);
  }
  else if(value >= INT16_MIN)
  {
    byte(0xd1);
    bigEndian(static_cast<uint16_t>(static_cast<int16_t>(value)), 2);
  }
  else if(value >= INT32_MIN)
  {
    byte(0xd2);
    bigEndian(static_cast<uint32_t>(static_cast<int32_t>(value)), 4);
  }
  else
  {
    byte(0xd3);
    bigEndian(static_cast<uint64_t>(value), 8);
  }
}

void MsgpackWriter::unsignedInteger(uint64_t value)
{
  if(value <= 0x7F)
  {
    byte(static_cast<uint8_t>(value));
  }
  else if(value <= 0xFF)
  {
    byte(0xcc);
    bigEndian(value, 1);
  }
  else if(value <= 0xFFFF)
  {
    byte(0xcd);
    bigEndian(value, 2);
  }
  else if(value <= 0xFFFFFFFFull)
  {
    byte(0xce);
    bigEndian(value, 4);
  }
  else
  {
    byte(0xcf);
    bigEndian(value, 8);
  }
}

void MsgpackWriter::floating(double value)
{
  uint64_t bits = 0;
  // Copies the bit pattern unchanged; the shifts in bigEndian() then give the same output on hosts
  // of either byte order.
  std::memcpy(&bits, &value, sizeof(bits));
  byte(0xcb);
  bigEndian(bits, 8);
}

void MsgpackWriter::boolean(bool value)
{
  byte(value ? 0xc3 : 0xc2);
}

void MsgpackWriter::nil()
{
  byte(0xc0);
}

}  // namespace BT
