// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// CDR (XCDR1, little-endian on write) encoding of rosidl C++ messages, driven by
// their introspection tables: one generic walker for every generated type.
#ifndef RCLCPP__DDS__CDR_HPP_
#define RCLCPP__DDS__CDR_HPP_

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "rosidl_typesupport_introspection_cpp/message_introspection.hpp"

namespace rclcpp::dds
{

using MessageMembers = rosidl_typesupport_introspection_cpp::MessageMembers;

// A sample that cannot be encoded or decoded; what() names the field and the value seen.
class CdrError : public std::runtime_error
{
public:
  using std::runtime_error::runtime_error;
};

// Appends to a buffer that already holds the 4-byte encapsulation header;
// alignment counts from the byte after it.
class CdrWriter
{
public:
  explicit CdrWriter(std::vector<unsigned char> & out);

  // Starts a sample: writes the little-endian XCDR1 encapsulation header.
  static void begin(std::vector<unsigned char> & out);
  // Rounds the sample up to a multiple of 4 bytes, as rmw_cyclonedds does.
  static void finish(std::vector<unsigned char> & out);

  void write_message(const MessageMembers * members, const void * message);
  void write_u64(uint64_t value);
  void write_i64(int64_t value);

private:
  void align(size_t n);
  void put(const void * data, size_t size, size_t alignment);
  void write_u32(uint32_t value);
  void write_string(const std::string & value);
  void write_wstring(const std::u16string & value);
  void write_member(
    const rosidl_typesupport_introspection_cpp::MessageMember & member, const void * field);
  void write_elements(
    const rosidl_typesupport_introspection_cpp::MessageMember & member, const void * field,
    size_t count);
  std::vector<unsigned char> & out_;
};

// Decodes one sample (encapsulation header included); every length is checked
// against the bytes that remain, so a malformed sample fails with CdrError.
class CdrReader
{
public:
  CdrReader(const unsigned char * data, size_t size);

  // `message` must be a constructed instance of the type `members` describes.
  void read_message(const MessageMembers * members, void * message);
  uint64_t read_u64();
  int64_t read_i64();

private:
  void align(size_t n);
  void need(size_t n, const char * what);
  void get(void * data, size_t size, size_t alignment);
  uint32_t read_u32(const char * what);
  void read_member(
    const rosidl_typesupport_introspection_cpp::MessageMember & member, void * field);
  void read_elements(
    const rosidl_typesupport_introspection_cpp::MessageMember & member, void * field, size_t count);
  std::string read_string(const rosidl_typesupport_introspection_cpp::MessageMember & member);
  std::u16string read_wstring(const rosidl_typesupport_introspection_cpp::MessageMember & member);

  const unsigned char * data_;
  size_t size_;
  size_t pos_;
  bool swap_;
  std::string path_;
};

// A whole sample to bytes and back: the encapsulation header, then the message.
std::vector<unsigned char> serialize_message(const MessageMembers * members, const void * message);
void deserialize_message(
  const MessageMembers * members, const unsigned char * data, size_t size, void * message);

// Service samples: rmw_cyclonedds' in-band header (writer guid, sequence number)
// sits between the encapsulation header and the request or response fields.
struct RequestHeader
{
  uint64_t guid;
  int64_t sequence_number;
};
std::vector<unsigned char> serialize_service_message(
  const MessageMembers * members, const RequestHeader & header, const void * message);
// Only the header, for replies that are not for this client.
RequestHeader deserialize_request_header(const unsigned char * data, size_t size);
RequestHeader deserialize_service_message(
  const MessageMembers * members, const unsigned char * data, size_t size, void * message);

}  // namespace rclcpp::dds

#endif  // RCLCPP__DDS__CDR_HPP_
