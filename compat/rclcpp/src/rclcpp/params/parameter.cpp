// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// Named parameter values and their printed forms.
#include "rclcpp/parameter.hpp"

#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace rclcpp
{

// Pairs a name with a ParameterValue and gives the pair back typed, compared or printed. The typed
// readers all go through get_value, each with the ParameterType it expects, while type queries and
// the text form are delegated to the value and rclcpp::to_string. Both stream operators build on
// _to_json_dict_entry, which joins name, type name and value text, and add only the outer braces
// and separators.
Parameter::Parameter() = default;

// The value is default-constructed here, so the parameter has a name but its type reads as not
// set.
Parameter::Parameter(const std::string & name) : name_(name) {}

Parameter::Parameter(const std::string & name, const ParameterValue & value)
: name_(name), value_(value)
{
}

bool Parameter::operator==(const Parameter & rhs) const
{
  return name_ == rhs.name_ && value_ == rhs.value_;
}

bool Parameter::operator!=(const Parameter & rhs) const { return !(*this == rhs); }

ParameterType Parameter::get_type() const { return value_.get_type(); }

std::string Parameter::get_type_name() const { return rclcpp::to_string(get_type()); }

const std::string & Parameter::get_name() const { return name_; }

const ParameterValue & Parameter::get_parameter_value() const { return value_; }

bool Parameter::as_bool() const { return get_value<ParameterType::PARAMETER_BOOL>(); }

int64_t Parameter::as_int() const { return get_value<ParameterType::PARAMETER_INTEGER>(); }

double Parameter::as_double() const { return get_value<ParameterType::PARAMETER_DOUBLE>(); }

// This and the array readers return a reference into the stored value, so the result must not be
// used after this Parameter is gone.
const std::string & Parameter::as_string() const
{
  return get_value<ParameterType::PARAMETER_STRING>();
}

const std::vector<uint8_t> & Parameter::as_byte_array() const
{
  return get_value<ParameterType::PARAMETER_BYTE_ARRAY>();
}

const std::vector<bool> & Parameter::as_bool_array() const
{
  return get_value<ParameterType::PARAMETER_BOOL_ARRAY>();
}

const std::vector<int64_t> & Parameter::as_integer_array() const
{
  return get_value<ParameterType::PARAMETER_INTEGER_ARRAY>();
}

const std::vector<double> & Parameter::as_double_array() const
{
  return get_value<ParameterType::PARAMETER_DOUBLE_ARRAY>();
}

const std::vector<std::string> & Parameter::as_string_array() const
{
  return get_value<ParameterType::PARAMETER_STRING_ARRAY>();
}

std::string Parameter::value_to_string() const { return rclcpp::to_string(value_); }

// Yields one entry without outer braces, so callers can join several. An integer parameter "depth"
// holding 5 gives "depth": {"type": "integer", "value": "5"}; the value is quoted whatever its
// type.
std::string _to_json_dict_entry(const Parameter & param)
{
  std::ostringstream out;
  out << "\"" << param.get_name() << "\": {\"type\": \"" << param.get_type_name()
      << "\", \"value\": \"" << param.value_to_string() << "\"}";
  return out.str();
}

std::ostream & operator<<(std::ostream & os, const rclcpp::Parameter & pv)
{
  return os << "{" << _to_json_dict_entry(pv) << "}";
}

std::ostream & operator<<(std::ostream & os, const std::vector<Parameter> & parameters)
{
  os << "{";
  // The separator goes before each entry except the first, so there is no trailing comma and an
  // empty vector prints as {}.
  bool first = true;
  for (const Parameter & parameter : parameters) {
    if (!first) {
      os << ", ";
    }
    first = false;
    os << _to_json_dict_entry(parameter);
  }
  return os << "}";
}

}  // namespace rclcpp
