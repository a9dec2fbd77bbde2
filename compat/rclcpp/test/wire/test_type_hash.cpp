// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// Type hashes and endpoint user data against what genuine ROS 2 Jazzy gives
// the same definitions: the expected RIHS01 values are those rosidl's type
// description generator (Jazzy) writes for these packages' interface files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "builtin_interfaces/msg/time.hpp"
#include "compat_test_interfaces/msg/arrays.hpp"
#include "compat_test_interfaces/msg/nested.hpp"
#include "compat_test_interfaces/msg/primitives.hpp"
#include "compat_test_interfaces/srv/echo.hpp"
#include "diagnostic_msgs/msg/diagnostic_array.hpp"
#include "rcl_interfaces/msg/log.hpp"
#include "rcl_interfaces/msg/parameter_descriptor.hpp"
#include "rcl_interfaces/msg/parameter_event.hpp"
#include "rcl_interfaces/srv/describe_parameters.hpp"
#include "rcl_interfaces/srv/list_parameters.hpp"
#include "rcl_interfaces/srv/set_parameters.hpp"
#include "rclcpp/dds/sha256.hpp"
#include "rclcpp/dds/type_hash.hpp"
#include "rclcpp/dds/wire_distro.hpp"
#include "rmw_dds_common/msg/participant_entities_info.hpp"
#include "rosidl_typesupport_introspection_cpp/message_type_support_decl.hpp"
#include "rosidl_typesupport_introspection_cpp/service_introspection.hpp"
#include "rosidl_typesupport_introspection_cpp/service_type_support_decl.hpp"
#include "std_msgs/msg/empty.hpp"
#include "std_msgs/msg/float64_multi_array.hpp"
#include "std_msgs/msg/header.hpp"
#include "std_msgs/msg/string.hpp"

namespace
{

namespace rti = rosidl_typesupport_introspection_cpp;
using rclcpp::dds::WireDistro;

// The introspection type support keeps its description behind an untyped data pointer. The cast is
// valid because the handle is requested from the introspection namespace, whose message handles
// point at MessageMembers; a handle of another type support would not fit.
template <typename T>
const rti::MessageMembers * members()
{
  return static_cast<const rti::MessageMembers *>(rti::get_message_type_support_handle<T>()->data);
}

// The same lookup for a service. Its ServiceMembers lead to the request and response descriptions,
// which the hash table below uses as ordinary messages.
template <typename S>
const rti::ServiceMembers * service()
{
  return static_cast<const rti::ServiceMembers *>(rti::get_service_type_support_handle<S>()->data);
}

// Gives the digest as hexadecimal text, so that it can be compared directly with the published
// vectors.
std::string hex_sha256(const std::string & text)
{
  return rclcpp::dds::to_hex(rclcpp::dds::sha256(text));
}

TEST(Sha256, MatchesTheStandardsTestVectorsAcrossBlockBoundaries)
{
  // FIPS 180-4 examples; 55, 56 and 64 bytes are where the padding needs one
  // or two extra blocks.
  const struct
  {
    // SHA-256 appends one marker byte and an 8-byte length, then fills up to a multiple of 64. So
    // 55 bytes make exactly 64 and stay in one block, 56 make 65 and spill into a second, and 64
    // fill one block and leave the padding a block of its own. The 1000-byte input takes 16
    // blocks, which exercises the state carried from block to block.
    std::string input;
    std::string digest;
  } cases[] = {
    {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
    {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
    {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
     "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
    {std::string(55, 'a'), "9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318"},
    {std::string(64, 'a'), "ffe054fe7ae0cb6dc65c3af9b61d5209f439851db43d0ba5997337df154668eb"},
    {std::string(1000, 'a'), "41edece42d63e8d9bf515a9ba6932e1c20cbc9f5a5d134645adb5db1b9737ea3"},
  };
  for (const auto & c : cases) {
    // The input lengths differ from row to row, so the length alone identifies a failing row
    // without printing up to 1000 characters.
    SCOPED_TRACE(c.input.size());
    EXPECT_EQ(hex_sha256(c.input), c.digest);
  }
}

TEST(TypeHash, HashesTheDescriptionTextRosidlWrites)
{
  // The text is compared byte for byte because a hash depends on every byte: the order of the keys
  // and the spaces after colons and commas count as much as the values. When a hash below is
  // wrong, this check helps to tell a formatting error from a digest error. String has one field
  // and no nested type, so both its nested type name and the list of referenced types are empty.
  EXPECT_EQ(
    rclcpp::dds::hashable_type_description(members<std_msgs::msg::String>()),
    "{\"type_description\": {\"type_name\": \"std_msgs/msg/String\", \"fields\": "
    "[{\"name\": \"data\", \"type\": {\"type_id\": 17, \"capacity\": 0, \"string_capacity\": 0, "
    "\"nested_type_name\": \"\"}}]}, \"referenced_type_descriptions\": []}");
}

TEST(TypeHash, MatchesJazzysHashesForEveryKindOfField)
{
  const struct
  {
    // A service half fits here as well, because its request and its response are each described by
    // their own MessageMembers and hashed separately.
    const rti::MessageMembers * type;
    // The prefix RIHS01_ followed by 64 hexadecimal digits, which is the 32-byte SHA-256 digest.
    const char * hash;
  } cases[] = {
    {members<std_msgs::msg::String>(),
     "RIHS01_df668c740482bbd48fb39d76a70dfd4bd59db1288021743503259e948f6b1a18"},
    // An empty message has rosidl's one placeholder member.
    {members<std_msgs::msg::Empty>(),
     "RIHS01_20b625256f32d5dbc0d04fee44f43c41e51c70d3502f84b4a08e7a9c26a96312"},
    {members<std_msgs::msg::Header>(),
     "RIHS01_f49fb3ae2cf070f793645ff749683ac6b06203e41c891e17701b1cb597ce6a01"},
    // Referenced types two levels down, listed by name.
    {members<std_msgs::msg::Float64MultiArray>(),
     "RIHS01_1025ddc6b9552d191f89ef1a8d2f60f3d373e28b283d8891ddcc974e8c55397f"},
    {members<builtin_interfaces::msg::Time>(),
     "RIHS01_b106235e25a4c5ed35098aa0a61a3ee9c9b18d197f398b0e4206cea9acf9c197"},
    // Every primitive, wstring, byte and char among them.
    {members<compat_test_interfaces::msg::Primitives>(),
     "RIHS01_2d68b59b3205d747464d171d260f70079566ac8c0969fdc67de0146137fbacda"},
    // Fixed arrays, unbounded and bounded sequences, bounded strings in a sequence.
    {members<compat_test_interfaces::msg::Arrays>(),
     "RIHS01_8e527be18e023687362eb3add0145287906cb93a25dc4effea5bbc6e4c7bb733"},
    {members<compat_test_interfaces::msg::Nested>(),
     "RIHS01_ea10453b15bacba977ae440b86aa76cd827071d37e69303373ae27aacea2a353"},
    {service<compat_test_interfaces::srv::Echo>()->request_members_,
     "RIHS01_0bc52e358f1bef4f99365c7d4e6b539c3169ad07dd6a8adb7ae4ffb7b223a813"},
    {service<compat_test_interfaces::srv::Echo>()->response_members_,
     "RIHS01_5714a77aef672f4afa095652e5bb1f0ab6dd96d99afe8a1d6a1c15a94d614e53"},
    // What every node's built-in endpoints carry.
    {members<rcl_interfaces::msg::Log>(),
     "RIHS01_e28ce254ca8abc06abf92773b74602cdbf116ed34fbaf294fb9f81da9f318eac"},
    {members<rcl_interfaces::msg::ParameterEvent>(),
     "RIHS01_043e627780fcad87a22d225bc2a037361dba713fca6a6b9f4b869a5aa0393204"},
    {members<rcl_interfaces::msg::ParameterDescriptor>(),
     "RIHS01_52175dbfda6c51153101d33d2a9da05743f66f02d5ab2ca9ec4709b46b73d704"},
    {service<rcl_interfaces::srv::ListParameters>()->request_members_,
     "RIHS01_a1b0b5d6b967a5b8ac5bc8563c3ea678f349e312a6a4967227c5a96bc5ce38df"},
    {service<rcl_interfaces::srv::ListParameters>()->response_members_,
     "RIHS01_31b937b82de3612426be79f231e386259f97e8dc843e3f2845288b4bfa296bdd"},
    {service<rcl_interfaces::srv::SetParameters>()->request_members_,
     "RIHS01_130d46386b7e84ea9ecf60608a4d83cbe5e5cb7c6cc5b712b7a4e3a6c254e932"},
    {service<rcl_interfaces::srv::SetParameters>()->response_members_,
     "RIHS01_7a0e8140a0b8d98308fa81a5403a766e610af29a239caf54b7553227906fc266"},
    {service<rcl_interfaces::srv::DescribeParameters>()->response_members_,
     "RIHS01_ad6747319613c6131589e062e095b469a46cc764f7d0f12a001a49e6cd893995"},
    // /diagnostics, which aggregators on Jazzy match by this hash; the
    // constants of DiagnosticStatus do not enter it.
    {members<diagnostic_msgs::msg::DiagnosticArray>(),
     "RIHS01_5a8a36efb05fb25070fa0fb3810290c0e6cd4862b54a8fb975a1ee8dc55a333e"},
    {members<diagnostic_msgs::msg::DiagnosticStatus>(),
     "RIHS01_b0e3e692ea2d54a8af2f4ef1930e81556a2db55216b771f8a7d2724ed47bf0e4"},
    {members<diagnostic_msgs::msg::KeyValue>(),
     "RIHS01_d68081eaa540288c5440753baecef0c4e16e81a5f78ad68902ded5100413bb42"},
  };
  for (const auto & c : cases) {
    // Names the type in a failure, since two differing hashes alone would not show which row they
    // belong to.
    SCOPED_TRACE(rclcpp::dds::type_description_name(c.type));
    // A non-fatal check, so one mismatch does not hide the others. Which rows fail together is a
    // useful hint: a fault in one kind of field shows up only in the types that contain it,
    // directly or through a nested type.
    EXPECT_EQ(rclcpp::dds::rihs01_type_hash(c.type), c.hash);
  }
}

// The length of a fixed array is part of the type description, so changing the gid from 16 to 24
// bytes changes the hash although the field names stay the same. The expected value therefore
// follows kWireDistro, and one build checks only the hash that belongs to its own setting.
TEST(TypeHash, DiscoveryInfoHashFollowsTheGidSizeOfTheBuild)
{
  // Jazzy's 16-byte gid and Humble's 24-byte one give different descriptions.
  const std::string expected =
    rclcpp::dds::kWireDistro == WireDistro::jazzy
      ? "RIHS01_91a0593bacdcc50ea9bdcf849a938b128412cc1ea821245c663bcd26f83c295e"
      : "RIHS01_a8ade1e13aeb0a06dfed30a0b315c682811598508f6fa4015aa543f00360ff7d";
  EXPECT_EQ(
    rclcpp::dds::rihs01_type_hash(members<rmw_dds_common::msg::ParticipantEntitiesInfo>()),
    expected);
}

// Here the distro is an argument rather than the build's setting, so both formats are checked
// whichever distro the build is for.
TEST(EndpointUserData, JazzyAppendsTheTypeHashAndHumbleWritesOnlyTheId)
{
  const rti::MessageMembers * type = members<std_msgs::msg::String>();
  // The same value as in the String row of the hash table above; if the hash of String is wrong,
  // both tests fail.
  const std::string hash =
    "RIHS01_df668c740482bbd48fb39d76a70dfd4bd59db1288021743503259e948f6b1a18";
  // The id already ends in a semicolon, which is why the type hash can follow it without any extra
  // separator.
  const std::string id = "clientid=1.2.3.4.5.6.7.8.9.a.b.c.0.0.0.1;";
  // With no id there is nothing to write for Humble: the result is empty even though a type is
  // given.
  EXPECT_EQ(rclcpp::dds::endpoint_user_data(WireDistro::humble, "", type), "");
  EXPECT_EQ(rclcpp::dds::endpoint_user_data(WireDistro::humble, id, type), id);
  // On Jazzy the type hash is written even without an id, and then the user data starts directly
  // with its key.
  EXPECT_EQ(rclcpp::dds::endpoint_user_data(WireDistro::jazzy, "", type), "typehash=" + hash + ";");
  // The order is fixed: the id comes first and unchanged, then the type hash entry with its own
  // closing semicolon.
  EXPECT_EQ(
    rclcpp::dds::endpoint_user_data(WireDistro::jazzy, id, type), id + "typehash=" + hash + ";");
}

}  // namespace
