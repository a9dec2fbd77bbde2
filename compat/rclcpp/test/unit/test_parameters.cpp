// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// Parameter values and parameters: strict typing and the texts of the type errors.
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "rclcpp/exceptions.hpp"
#include "rclcpp/parameter.hpp"
#include "rclcpp/parameter_value.hpp"

namespace
{

// Checks how parameter values take their type from the C++ argument, refuse to be read as another
// type, and turn into text. The helper what_of runs a callable and returns the message of the
// expected exception, so a test can compare the whole error text and not just the exception type.
// Type mapping is tested on ParameterValue directly, while the accessor tests go through
// rclcpp::Parameter, where the as_ accessors and the typed get_value report a mismatch with
// different exceptions. The tests share no state and can run in any order.
template <typename Exception, typename Call>
std::string what_of(Call call)
{
  try {
    call();
  } catch (const Exception & error) {
    // The text is copied into the returned string before the exception object is destroyed. An
    // exception of an unrelated type is not caught here and leaves the helper.
    return error.what();
  }
  // ADD_FAILURE records the failure and carries on, which a function returning a string needs:
  // FAIL() contains a bare return and would not compile here.
  ADD_FAILURE() << "no exception thrown";
  return "";
}

}  // namespace

TEST(ParameterValue, TypeNamesAreRclcppSpellings)
{
  using rclcpp::ParameterType;
  const std::vector<std::pair<ParameterType, std::string>> names = {
    {ParameterType::PARAMETER_NOT_SET, "not set"},
    {ParameterType::PARAMETER_BOOL, "bool"},
    {ParameterType::PARAMETER_INTEGER, "integer"},
    {ParameterType::PARAMETER_DOUBLE, "double"},
    {ParameterType::PARAMETER_STRING, "string"},
    {ParameterType::PARAMETER_BYTE_ARRAY, "byte_array"},
    {ParameterType::PARAMETER_BOOL_ARRAY, "bool_array"},
    {ParameterType::PARAMETER_INTEGER_ARRAY, "integer_array"},
    {ParameterType::PARAMETER_DOUBLE_ARRAY, "double_array"},
    {ParameterType::PARAMETER_STRING_ARRAY, "string_array"},
  };
  for (const auto & [type, name] : names) {
    EXPECT_EQ(rclcpp::to_string(type), name);
  }
}

TEST(ParameterValue, CppTypesMapToParameterTypesWithoutCoercion)
{
  // Narrow C++ types widen to the one parameter type of their kind: int becomes integer and float
  // becomes double, and vector elements follow the same rule.
  EXPECT_EQ(rclcpp::ParameterValue(3).get_type(), rclcpp::PARAMETER_INTEGER);
  EXPECT_EQ(rclcpp::ParameterValue(3.0f).get_type(), rclcpp::PARAMETER_DOUBLE);
  EXPECT_EQ(rclcpp::ParameterValue("x").get_type(), rclcpp::PARAMETER_STRING);
  EXPECT_EQ(
    rclcpp::ParameterValue(std::vector<int>{1}).get_type(), rclcpp::PARAMETER_INTEGER_ARRAY);
  EXPECT_EQ(
    rclcpp::ParameterValue(std::vector<float>{1}).get_type(), rclcpp::PARAMETER_DOUBLE_ARRAY);
  EXPECT_EQ(rclcpp::ParameterValue().get_type(), rclcpp::PARAMETER_NOT_SET);

  const rclcpp::ParameterValue integer(int64_t{1});
  // Reading as a different integer width is allowed. Crossing between integer, double and bool
  // throws even when the number would fit, as with 1.0 read as int64_t.
  EXPECT_EQ(integer.get<int>(), 1);
  EXPECT_EQ(integer.get<uint8_t>(), 1);
  EXPECT_THROW(integer.get<double>(), rclcpp::ParameterTypeException);
  EXPECT_THROW(rclcpp::ParameterValue(1.0).get<int64_t>(), rclcpp::ParameterTypeException);
  EXPECT_THROW(rclcpp::ParameterValue(true).get<int>(), rclcpp::ParameterTypeException);
}

TEST(Parameter, AsAccessorOnWrongTypeThrowsBareParameterTypeException)
{
  const rclcpp::Parameter parameter("env_stop_threshold", int64_t{1});
  EXPECT_EQ(
    what_of<rclcpp::ParameterTypeException>([&] { parameter.as_double(); }),
    "expected [double] got [integer]");
  EXPECT_EQ(
    what_of<rclcpp::ParameterTypeException>([&] { parameter.as_string_array(); }),
    "expected [string_array] got [integer]");
  // A parameter built from a name alone holds no value, so a read fails with the same text
  // pattern, with "not set" as the actual type.
  const rclcpp::Parameter unset("missing");
  EXPECT_EQ(
    what_of<rclcpp::ParameterTypeException>([&] { unset.as_string(); }),
    "expected [string] got [not set]");
}

TEST(Parameter, TypedGetValueNamesTheParameter)
{
  const rclcpp::Parameter parameter("objects_detect_topics", std::string("/a"));
  // Here the bare "expected ... got ..." text is prefixed with the parameter name. A single string
  // is not promoted to an array of one element.
  EXPECT_EQ(
    what_of<rclcpp::exceptions::InvalidParameterTypeException>(
      [&] { parameter.get_value<std::vector<std::string>>(); }),
    "parameter 'objects_detect_topics' has invalid type: expected [string_array] got [string]");
  EXPECT_EQ(parameter.get_value<std::string>(), "/a");
  EXPECT_EQ(parameter.get_value<rclcpp::ParameterValue>().get_type(), rclcpp::PARAMETER_STRING);
  EXPECT_EQ(parameter.get_type_name(), "string");
}

TEST(Parameter, ValuesPrintAsRclcppPrintsThem)
{
  EXPECT_EQ(rclcpp::Parameter("b", true).value_to_string(), "true");
  EXPECT_EQ(rclcpp::Parameter("i", 42).value_to_string(), "42");
  // Doubles print with six decimals, so 1.5 becomes 1.500000.
  EXPECT_EQ(rclcpp::Parameter("d", 1.5).value_to_string(), "1.500000");
  EXPECT_EQ(rclcpp::Parameter("s", "text").value_to_string(), "text");
  EXPECT_EQ(rclcpp::Parameter("n").value_to_string(), "not set");
  EXPECT_EQ(rclcpp::Parameter("ia", std::vector<int64_t>{1, 2, 3}).value_to_string(), "[1, 2, 3]");
  EXPECT_EQ(
    rclcpp::Parameter("ba", std::vector<bool>{true, false}).value_to_string(), "[true, false]");
  // Bytes print in hexadecimal without zero padding, 1 as 0x1 and 255 as 0xff, unlike the decimal
  // integer array above.
  EXPECT_EQ(rclcpp::Parameter("by", std::vector<uint8_t>{1, 255}).value_to_string(), "[0x1, 0xff]");
  EXPECT_EQ(
    rclcpp::Parameter("sa", std::vector<std::string>{"a", "b"}).value_to_string(), "[a, b]");

  std::ostringstream printed;
  // The stream form puts the value in quotes whatever its type, so the integer 1 appears as "1".
  printed << rclcpp::Parameter("x", 1);
  EXPECT_EQ(printed.str(), "{\"x\": {\"type\": \"integer\", \"value\": \"1\"}}");
}

TEST(ParameterExceptions, TextsAreRclcpps)
{
  // This exception's text is the bare name, while the two below wrap the name in a sentence.
  EXPECT_STREQ(rclcpp::exceptions::ParameterNotDeclaredException("robot_ip").what(), "robot_ip");
  EXPECT_STREQ(
    rclcpp::exceptions::ParameterUninitializedException("x").what(),
    "parameter 'x' is not initialized");
  EXPECT_STREQ(
    rclcpp::exceptions::InvalidParameterTypeException("x", "expected [a] got [b]").what(),
    "parameter 'x' has invalid type: expected [a] got [b]");
}
