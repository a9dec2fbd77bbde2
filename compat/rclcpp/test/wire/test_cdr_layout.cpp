// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// Our CDR bytes against the layouts rmw_cyclonedds produces (XCDR1, little
// endian, alignment from the byte after the header, size padded to 4).
#include <gtest/gtest.h>

#include <vector>

#include "compat_test_interfaces/msg/arrays.hpp"
#include "compat_test_interfaces/srv/echo.hpp"
#include "rcl_interfaces/srv/set_parameters.hpp"
#include "rclcpp/dds/cdr.hpp"
#include "rosidl_typesupport_introspection_cpp/message_type_support_decl.hpp"
#include "rosidl_typesupport_introspection_cpp/service_introspection.hpp"
#include "rosidl_typesupport_introspection_cpp/service_type_support_decl.hpp"
#include "std_msgs/msg/bool.hpp"
#include "std_msgs/msg/float64_multi_array.hpp"
#include "std_msgs/msg/string.hpp"

namespace
{

using Bytes = std::vector<unsigned char>;

// The handle's data is an untyped pointer. The cast holds because the handle comes from the
// introspection type support, whose data is the member description that the serializer walks.
template <typename T>
const rclcpp::dds::MessageMembers * members()
{
  return static_cast<const rclcpp::dds::MessageMembers *>(
    rosidl_typesupport_introspection_cpp::get_message_type_support_handle<T>()->data);
}

// The result starts with the four-byte encapsulation header, so payload offset n is at index n +
// 4.
template <typename T>
Bytes encode(const T & message)
{
  return rclcpp::dds::serialize_message(members<T>(), &message);
}

// A decoding error leaves as an exception, so callers never receive a partly filled message.
template <typename T>
T decode(const Bytes & bytes)
{
  T message;
  rclcpp::dds::deserialize_message(members<T>(), bytes.data(), bytes.size(), &message);
  return message;
}

// The length counts the NUL: "hi" gives 3, and 4 + 3 payload bytes are padded to 8. An empty
// string still gives length 1 and its NUL, 5 bytes padded to 8.
TEST(CdrLayout, StringHasCountedLengthWithNulAndPadding)
{
  std_msgs::msg::String hi;
  hi.data = "hi";
  EXPECT_EQ(encode(hi), (Bytes{0, 1, 0, 0, 3, 0, 0, 0, 'h', 'i', 0, 0}));
  std_msgs::msg::String empty;
  EXPECT_EQ(encode(empty), (Bytes{0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(CdrLayout, BoolIsOneBytePaddedToFour)
{
  std_msgs::msg::Bool on;
  on.data = true;
  EXPECT_EQ(encode(on), (Bytes{0, 1, 0, 0, 1, 0, 0, 0}));
}

TEST(CdrLayout, DoublesAlignToEightAfterTheHeaderButEmptySequencesAddNothing)
{
  std_msgs::msg::Float64MultiArray m;
  m.layout.data_offset = 7;
  m.data = {1.0};
  // dim count 0 @0, data_offset @4, data count @8, padding to 16, double @16.
  Bytes expected{0, 1, 0, 0, 0, 0, 0, 0, 7, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0};
  const double one = 1.0;
  const auto * p = reinterpret_cast<const unsigned char *>(&one);
  // Copies the double in the host's byte order, which matches the little-endian sample on a
  // little-endian host.
  expected.insert(expected.end(), p, p + 8);
  EXPECT_EQ(encode(m), expected);
  // The padding belongs to the first double, not to the count. Without elements the payload ends
  // right after the count, at offset 12.
  m.data.clear();
  EXPECT_EQ(encode(m), (Bytes{0, 1, 0, 0, 0, 0, 0, 0, 7, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(CdrLayout, ServiceSamplesCarryGuidAndSequenceBeforeTheFields)
{
  using Echo = compat_test_interfaces::srv::Echo;
  const auto * service = static_cast<const rosidl_typesupport_introspection_cpp::ServiceMembers *>(
    rosidl_typesupport_introspection_cpp::get_service_type_support_handle<Echo>()->data);
  Echo::Request request;
  request.caller = 1;
  const Bytes bytes = rclcpp::dds::serialize_service_message(
    service->request_members_, rclcpp::dds::RequestHeader{0x0102030405060708ull, 9}, &request);
  // Stops the test if the sample is too short, because the range built below reads up to index 28.
  ASSERT_GE(bytes.size(), 4u + 16u + 8u);
  // The guid's bytes all differ, so a wrong byte order would show. Guid and sequence number take
  // 16 bytes, which leaves the caller field at payload offset 16, already aligned to 8.
  EXPECT_EQ(
    Bytes(bytes.begin() + 4, bytes.begin() + 28),
    (Bytes{8, 7, 6, 5, 4, 3, 2, 1, 9, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0}));
  Echo::Request back;
  const auto header = rclcpp::dds::deserialize_service_message(
    service->request_members_, bytes.data(), bytes.size(), &back);
  EXPECT_EQ(header.guid, 0x0102030405060708ull);
  EXPECT_EQ(header.sequence_number, 9);
  // Comparing the whole request also covers fields beyond the 24 payload bytes checked above.
  EXPECT_EQ(back, request);
}

TEST(CdrLayout, BigEndianSamplesAreDecoded)
{
  // encapsulation 0x0000: CDR_BE.
  const Bytes big{0, 0, 0, 0, 0, 0, 0, 3, 'h', 'i', 0, 0};
  // The length 3 is stored as 0, 0, 0, 3. Read as little endian it would be 50331648, far beyond
  // the sample, so decoding succeeds only if the header selects the byte order.
  EXPECT_EQ(decode<std_msgs::msg::String>(big).data, "hi");
}

// A length of 0 leaves out even the NUL that the encoder always counts; the decoder accepts it
// anyway.
TEST(CdrLayout, ZeroStringLengthReadsAsEmpty)
{
  EXPECT_EQ(decode<std_msgs::msg::String>(Bytes{0, 1, 0, 0, 0, 0, 0, 0}).data, "");
}

TEST(CdrLayout, BadSamplesFailWithTheFieldNamed)
{
  struct Case
  {
    const char * what;
    Bytes bytes;
    const char * expected;
  };
  // The second case announces 9 bytes with only 2 left. In the third, the last counted byte is
  // 'b'; the zeros after it are padding and do not count as the terminator.
  const Case cases[] = {
    {"shorter than the header", Bytes{0, 1}, "encapsulation header"},
    {"string beyond the sample", Bytes{0, 1, 0, 0, 9, 0, 0, 0, 'a', 0}, "'data'"},
    {"string without NUL", Bytes{0, 1, 0, 0, 2, 0, 0, 0, 'a', 'b', 0, 0}, "NUL"},
  };
  for (const auto & c : cases) {
    try {
      decode<std_msgs::msg::String>(c.bytes);
      // Reached only if decoding did not throw. ADD_FAILURE records the failure without leaving
      // the test, so the remaining cases still run.
      ADD_FAILURE() << c.what << ": decoded";
    } catch (const rclcpp::dds::CdrError & e) {
      EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos)
        << c.what << ": " << e.what();
    }
  }
}

TEST(CdrLayout, SequenceLongerThanItsElementsCouldFillIsRefusedBeforeAllocating)
{
  // 10 dimensions announced, 20 bytes left: each dimension takes at least 12
  // (label length, size, stride), so the count cannot be true.
  Bytes bytes{0, 1, 0, 0, 10, 0, 0, 0};
  // Leaves 20 bytes after the count, where 10 dimensions would need at least 120.
  bytes.resize(bytes.size() + 20, 0);
  try {
    decode<std_msgs::msg::Float64MultiArray>(bytes);
    FAIL() << "decoded";
  } catch (const rclcpp::dds::CdrError & e) {
    EXPECT_NE(std::string(e.what()).find("layout.dim"), std::string::npos) << e.what();
    // This wording tells a refusal of the count itself from an error met later, while reading
    // elements.
    EXPECT_NE(std::string(e.what()).find("does not fit"), std::string::npos) << e.what();
  }
}

TEST(CdrLayout, ParameterRequestClaimingAGigaElementIsRefusedBeforeAllocating)
{
  // A 100-byte set_parameters request whose counts claim 10^9 elements: allocating them
  // first would ask for hundreds of GB (a Parameter takes about 200 bytes in memory).
  const unsigned char giga[] = {0x00, 0xca, 0x9a, 0x3b};
  struct Case
  {
    const char * what;
    Bytes bytes;
    const char * field;
  };
  // Here the very first count of the request, the number of parameters, is the false one.
  Bytes parameters{0, 1, 0, 0};
  parameters.insert(parameters.end(), giga, giga + 4);
  // One parameter "p" holding a string array that claims 10^9 strings.
  Bytes strings{0, 1, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 'p', 0, 0, 0, 9, 0, 0, 0};
  // These zeros keep the later fields at their aligned payload offsets: integer at 16, double at
  // 24, string at 32, four empty array counts from 40 to 52. The string array's count then lands
  // at 56.
  strings.insert(strings.end(), {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});  // int, double
  strings.insert(strings.end(), {1, 0, 0, 0, 0, 0, 0, 0});                          // string ""
  strings.insert(strings.end(), {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});  // 4 arrays
  strings.insert(strings.end(), giga, giga + 4);
  const Case cases[] = {
    {"parameters", parameters, "field 'parameters'"},
    {"string_array_value", strings, "parameters.value.string_array_value"},
  };
  for (const auto & c : cases) {
    Bytes bytes = c.bytes;
    // Pads each sample to 100 bytes, leaving 92 bytes after the count in the first case and 36 in
    // the second.
    bytes.resize(100, 0);
    try {
      decode<rcl_interfaces::srv::SetParameters_Request>(bytes);
      ADD_FAILURE() << c.what << ": decoded";
    } catch (const rclcpp::dds::CdrError & e) {
      EXPECT_NE(std::string(e.what()).find(c.field), std::string::npos)
        << c.what << ": " << e.what();
      EXPECT_NE(std::string(e.what()).find("does not fit"), std::string::npos)
        << c.what << ": " << e.what();
    }
  }
}

TEST(CdrLayout, BoundsAreEnforcedOnDecode)
{
  compat_test_interfaces::msg::Arrays a;
  // Ten characters exactly fill the bound, so this value encodes and the sample is valid until it
  // is altered.
  a.bounded_string = "0123456789";
  Bytes bytes = encode(a);
  // Lengthen the bounded string by one character in place of its NUL: the
  // decoder must refuse 11 characters for a string<=10.
  const Bytes needle{11, 0, 0, 0, '0', '1', '2', '3', '4', '5', '6', '7', '8', '9', 0};
  // Searching for the length together with the text finds the string without relying on the
  // offsets of the fields before it.
  auto at = std::search(bytes.begin(), bytes.end(), needle.begin(), needle.end());
  ASSERT_NE(at, bytes.end());
  *at = 12;
  // Offset 14 is 4 length bytes plus 10 characters, so 'X' goes in just before the NUL. Length 12
  // then matches 11 characters and a terminator, which leaves the string well formed but over its
  // bound.
  bytes.insert(at + 14, 'X');
  EXPECT_THROW(decode<compat_test_interfaces::msg::Arrays>(bytes), rclcpp::dds::CdrError);
}

}  // namespace
