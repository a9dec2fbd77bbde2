// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// Type names and text forms of parameter values, spelled as rclcpp prints them.
#include "rclcpp/parameter_value.hpp"

#include <ios>
#include <sstream>
#include <string>
#include <vector>

namespace rclcpp
{

// Builds parameter values from the accepted C++ types and turns types and values into text. The
// constructors store into the variant value_, widening int and float so that each kind of number
// has one stored form. get_type derives the type from the variant's index, and the text conversion
// of a value switches on that type before it calls get with the matching C++ type.
std::string to_string(ParameterType type)
{
  switch (type) {
    case ParameterType::PARAMETER_NOT_SET:
      return "not set";
    case ParameterType::PARAMETER_BOOL:
      return "bool";
    case ParameterType::PARAMETER_INTEGER:
      return "integer";
    case ParameterType::PARAMETER_DOUBLE:
      return "double";
    case ParameterType::PARAMETER_STRING:
      return "string";
    case ParameterType::PARAMETER_BYTE_ARRAY:
      return "byte_array";
    case ParameterType::PARAMETER_BOOL_ARRAY:
      return "bool_array";
    case ParameterType::PARAMETER_INTEGER_ARRAY:
      return "integer_array";
    case ParameterType::PARAMETER_DOUBLE_ARRAY:
      return "double_array";
    case ParameterType::PARAMETER_STRING_ARRAY:
      return "string_array";
  }
  // Reached only by a number outside the enumerators. The switch has no default label, so
  // compilers can still warn when a new enumerator is not handled.
  return "unknown type";
}

std::ostream & operator<<(std::ostream & os, ParameterType type)
{
  return os << rclcpp::to_string(type);
}

// A default-constructed variant holds its first alternative, which therefore has to be the one for
// PARAMETER_NOT_SET.
ParameterValue::ParameterValue() = default;
ParameterValue::ParameterValue(const bool bool_value) : value_(bool_value) {}
ParameterValue::ParameterValue(const int int_value) : value_(static_cast<int64_t>(int_value)) {}
ParameterValue::ParameterValue(const int64_t int_value) : value_(int_value) {}
// Widening keeps the float's rounding: 0.1f is stored as about 0.100000001, which does not equal a
// value built from the double 0.1.
ParameterValue::ParameterValue(const float double_value) : value_(static_cast<double>(double_value))
{
}
ParameterValue::ParameterValue(const double double_value) : value_(double_value) {}
ParameterValue::ParameterValue(const std::string & string_value) : value_(string_value) {}
// Without this overload a string literal would pick the bool constructor, since pointer to bool is
// a built-in conversion and beats the one to std::string. The pointer must not be null.
ParameterValue::ParameterValue(const char * string_value) : value_(std::string(string_value)) {}
ParameterValue::ParameterValue(const std::vector<uint8_t> & byte_array_value)
: value_(byte_array_value)
{
}
ParameterValue::ParameterValue(const std::vector<bool> & bool_array_value)
: value_(bool_array_value)
{
}
// Copies element by element, because a vector of int does not convert to the stored vector of
// int64_t.
ParameterValue::ParameterValue(const std::vector<int> & int_array_value)
: value_(std::vector<int64_t>(int_array_value.begin(), int_array_value.end()))
{
}
ParameterValue::ParameterValue(const std::vector<int64_t> & int_array_value)
: value_(int_array_value)
{
}
ParameterValue::ParameterValue(const std::vector<float> & double_array_value)
: value_(std::vector<double>(double_array_value.begin(), double_array_value.end()))
{
}
ParameterValue::ParameterValue(const std::vector<double> & double_array_value)
: value_(double_array_value)
{
}
ParameterValue::ParameterValue(const std::vector<std::string> & string_array_value)
: value_(string_array_value)
{
}

ParameterType ParameterValue::get_type() const
{
  // Relies on the variant's alternatives standing in the same order as the ParameterType values;
  // changing one without the other would mislabel stored values.
  return static_cast<ParameterType>(value_.index());
}

// The alternatives are compared before the contents, so integer 1 and double 1.0 are different.
bool ParameterValue::operator==(const ParameterValue & rhs) const { return value_ == rhs.value_; }

bool ParameterValue::operator!=(const ParameterValue & rhs) const { return !(*this == rhs); }

namespace
{

// Byte arrays print in hex with a 0x prefix and bools as true/false, as rclcpp does.
template <typename ValueT, typename PrintT = ValueT>
std::string array_to_string(
  const std::vector<ValueT> & values, std::ios::fmtflags flags = std::ios::dec)
{
  std::ostringstream out;
  // The mask clears the old number base first, so hex replaces the default decimal rather than
  // being added to it.
  out.setf(flags, std::ios_base::basefield | std::ios::boolalpha);
  out << std::showbase << "[";
  bool first = true;
  for (const ValueT & value : values) {
    if (!first) {
      out << ", ";
    }
    first = false;
    // PrintT lets bytes print as numbers, since a uint8_t would be streamed as a character. With
    // hex, the bytes 0, 1 and 255 give "[0, 0x1, 0xff]", as showbase adds no prefix to zero.
    out << static_cast<PrintT>(value);
  }
  out << "]";
  return out.str();
}

}  // namespace

std::string to_string(const ParameterValue & value)
{
  switch (value.get_type()) {
    case ParameterType::PARAMETER_NOT_SET:
      return "not set";
    case ParameterType::PARAMETER_BOOL:
      return value.get<bool>() ? "true" : "false";
    case ParameterType::PARAMETER_INTEGER:
      return std::to_string(value.get<int64_t>());
    case ParameterType::PARAMETER_DOUBLE:
      // Prints six decimals, so 0.5 gives "0.500000", while the same number in an array goes
      // through the stream and gives "0.5".
      return std::to_string(value.get<double>());
    case ParameterType::PARAMETER_STRING:
      return value.get<std::string>();
    case ParameterType::PARAMETER_BYTE_ARRAY:
      return array_to_string<uint8_t, int>(value.get<std::vector<uint8_t>>(), std::ios::hex);
    case ParameterType::PARAMETER_BOOL_ARRAY:
      return array_to_string(value.get<std::vector<bool>>(), std::ios::boolalpha);
    case ParameterType::PARAMETER_INTEGER_ARRAY:
      return array_to_string(value.get<std::vector<int64_t>>());
    case ParameterType::PARAMETER_DOUBLE_ARRAY:
      return array_to_string(value.get<std::vector<double>>());
    case ParameterType::PARAMETER_STRING_ARRAY:
      // Elements are neither quoted nor escaped: the single string "a, b" and the two strings "a"
      // and "b" both print as "[a, b]". The text is for reading, not for parsing back.
      return array_to_string(value.get<std::vector<std::string>>());
  }
  return "unknown type";
}

}  // namespace rclcpp
