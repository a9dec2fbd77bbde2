// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// A node's parameter store: declaration from overrides, typed reads and their exceptions.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "rclcpp/exceptions.hpp"
#include "rclcpp/node_interfaces/node_parameters.hpp"

using rclcpp::ParameterValue;
using rclcpp::node_interfaces::NodeParameters;

namespace
{

// Exercises the parameter store directly, without a node around it. This override map feeds most
// tests, and two constructor flags decide how it shows: the first permits reading undeclared
// names, the second declares every override at construction. Reads come in two forms, one that
// throws and one that returns false and fills an output argument. The last test shares one store
// between a writing and a reading thread.
const std::map<std::string, ParameterValue> kOverrides = {
  {"env_stop_threshold", ParameterValue(int64_t{1})},
  {"objects_detect_topics", ParameterValue(std::vector<std::string>{"/a", "/b"})},
  {"arm_stop_topic", ParameterValue("/stop")},
};

// Returns the message so that one comparison checks both the exception type and its wording.
template <typename Exception, typename Call>
std::string what_of(Call call)
{
  try {
    call();
  } catch (const Exception & error) {
    return error.what();
  }
  ADD_FAILURE() << "no exception thrown";
  return "";
}

}  // namespace

TEST(NodeParameters, AutomaticallyDeclaredOverridesAreReadable)
{
  const NodeParameters parameters(kOverrides, false, true);
  EXPECT_TRUE(parameters.has_parameter("objects_detect_topics"));
  EXPECT_EQ(
    parameters.get_parameter("objects_detect_topics").as_string_array(),
    (std::vector<std::string>{"/a", "/b"}));
  EXPECT_EQ(parameters.get_parameter("arm_stop_topic").as_string(), "/stop");
}

TEST(NodeParameters, UndeclaredParameterThrowsWithItsNameOrReportsMissing)
{
  const NodeParameters parameters(kOverrides, false, true);
  // For an undeclared name the message is the bare parameter name, with no sentence around it.
  EXPECT_EQ(
    what_of<rclcpp::exceptions::ParameterNotDeclaredException>(
      [&] { parameters.get_parameter("arm_config_path"); }),
    "arm_config_path");
  // The two-argument read reports absence through its result, and the output keeps its unset type.
  rclcpp::Parameter parameter;
  EXPECT_FALSE(parameters.get_parameter("arm_config_path", parameter));
  EXPECT_EQ(parameter.get_type(), rclcpp::PARAMETER_NOT_SET);
}

TEST(NodeParameters, WrongTypeThroughAccessorAndTypedRead)
{
  const NodeParameters parameters(kOverrides, false, true);
  // The stored value is an integer 1 and is not widened: asking for a double fails even though the
  // number would fit.
  const rclcpp::Parameter threshold = parameters.get_parameter("env_stop_threshold");
  EXPECT_EQ(
    what_of<rclcpp::ParameterTypeException>([&] { threshold.as_double(); }),
    "expected [double] got [integer]");
  // The typed read adds the parameter name to the message, whereas the accessor above reports just
  // the two types.
  EXPECT_EQ(
    what_of<rclcpp::exceptions::InvalidParameterTypeException>(
      [&] { threshold.get_value<double>(); }),
    "parameter 'env_stop_threshold' has invalid type: expected [double] got [integer]");
}

TEST(NodeParameters, OverridesAreOnlyDeclaredWhenAskedTo)
{
  // With automatic declaration off, an override stays invisible until its name is declared; it
  // then replaces the default passed in.
  NodeParameters parameters(kOverrides, false, false);
  EXPECT_FALSE(parameters.has_parameter("arm_stop_topic"));
  EXPECT_EQ(
    parameters.declare_parameter("arm_stop_topic", ParameterValue("/default")),
    ParameterValue("/stop"));
  EXPECT_EQ(
    parameters.declare_parameter("other", ParameterValue("/default")), ParameterValue("/default"));
  // The trailing true ignores the override. Without it the string array would meet a string
  // default, a clash of types like the one for the threshold below.
  EXPECT_EQ(
    parameters.declare_parameter(
      "objects_detect_topics", ParameterValue("x"), rcl_interfaces::msg::ParameterDescriptor(),
      true),
    ParameterValue("x"));
  EXPECT_EQ(
    what_of<rclcpp::exceptions::ParameterAlreadyDeclaredException>(
      [&] { parameters.declare_parameter("other", ParameterValue(1)); }),
    "parameter 'other' has already been declared");
  // The default 1.2 fixes the type as double, then the override, integer 1, is refused against it.
  EXPECT_EQ(
    what_of<rclcpp::exceptions::InvalidParameterTypeException>(
      [&] { parameters.declare_parameter("env_stop_threshold", ParameterValue(1.2)); }),
    "parameter 'env_stop_threshold' has invalid type: Wrong parameter type, parameter "
    "{env_stop_threshold} is of type {double}, setting it to {integer} is not allowed.");
  EXPECT_THROW(
    parameters.declare_parameter("", ParameterValue(1)),
    rclcpp::exceptions::InvalidParametersException);
}

TEST(NodeParameters, TypedDeclarationWithoutValueIsUninitialized)
{
  NodeParameters parameters({}, false, false);
  // Declaring by type alone leaves the name known but without a value, since there is neither a
  // default nor an override.
  parameters.declare_parameter("count", rclcpp::PARAMETER_INTEGER);
  EXPECT_EQ(
    what_of<rclcpp::exceptions::ParameterUninitializedException>(
      [&] { parameters.get_parameter("count"); }),
    "parameter 'count' is not initialized");
  rclcpp::Parameter parameter;
  // The non-throwing read returns false here too, so false does not tell an undeclared name from
  // an uninitialized one.
  EXPECT_FALSE(parameters.get_parameter("count", parameter));
  // As in rclcpp, only dynamically typed parameters can be undeclared.
  EXPECT_EQ(
    what_of<rclcpp::exceptions::InvalidParameterTypeException>(
      [&] { parameters.undeclare_parameter("count"); }),
    "parameter 'count' has invalid type: cannot undeclare an statically typed parameter");
  // Dynamic typing allows both a declaration with an empty value and a later undeclaration.
  rcl_interfaces::msg::ParameterDescriptor dynamic;
  dynamic.dynamic_typing = true;
  parameters.declare_parameter("any", ParameterValue(), dynamic);
  parameters.undeclare_parameter("any");
  EXPECT_FALSE(parameters.has_parameter("any"));
  // Undeclaring twice is an error, not a silent success.
  EXPECT_EQ(
    what_of<rclcpp::exceptions::ParameterNotDeclaredException>(
      [&] { parameters.undeclare_parameter("any"); }),
    "cannot undeclare parameter 'any' which has not yet been declared");
}

TEST(NodeParameters, UndeclaredAllowedGivesTheNameWithoutValue)
{
  const NodeParameters parameters(kOverrides, true, false);
  // The override "/stop" is not returned, because permission to read undeclared names does not
  // declare them.
  const rclcpp::Parameter parameter = parameters.get_parameter("arm_stop_topic");
  EXPECT_EQ(parameter.get_type(), rclcpp::PARAMETER_NOT_SET);
  EXPECT_EQ(parameter.get_name(), "arm_stop_topic");
}

TEST(NodeParameters, ConcurrentDeclareAndReadAreSafe)
{
  NodeParameters parameters({}, false, false);
  std::thread writer([&parameters] {
    for (int i = 0; i < 500; ++i) {
      parameters.declare_parameter("p" + std::to_string(i), ParameterValue(i));
    }
  });
  int seen = 0;
  for (int i = 0; i < 500; ++i) {
    rclcpp::Parameter parameter;
    // False means the writer has not declared this name yet, so the reader yields and retries. The
    // throwing read would end the test at the first name not yet there.
    while (!parameters.get_parameter("p" + std::to_string(i), parameter)) {
      std::this_thread::yield();
    }
    // Adds one only when the value equals its index, for example 7 for "p7", so a total of 500
    // means every read got its own value.
    seen += parameter.as_int() == i;
  }
  // The thread uses the store by reference, so it must be joined before the store goes out of
  // scope.
  writer.join();
  EXPECT_EQ(seen, 500);
}
