// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// A named parameter value, as a node declares and reads it.
#ifndef RCLCPP__PARAMETER_HPP_
#define RCLCPP__PARAMETER_HPP_

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "rcl_interfaces/msg/parameter.hpp"
#include "rclcpp/exceptions.hpp"
#include "rclcpp/parameter_value.hpp"

namespace rclcpp
{

class Parameter;

namespace detail
{

template <typename T>
struct parameter_value_reader
{
  static decltype(auto) read(const Parameter & parameter);
};

}  // namespace detail

class Parameter
{
public:
  /// A parameter without name and value (PARAMETER_NOT_SET).
  Parameter();

  explicit Parameter(const std::string & name);

  Parameter(const std::string & name, const ParameterValue & value);

  template <typename ValueTypeT>
  Parameter(const std::string & name, ValueTypeT value) : Parameter(name, ParameterValue(value))
  {
  }

  bool operator==(const Parameter & rhs) const;

  static Parameter from_parameter_msg(const rcl_interfaces::msg::Parameter & parameter);

  rcl_interfaces::msg::Parameter to_parameter_msg() const;

  rcl_interfaces::msg::ParameterValue get_value_message() const;

  bool operator!=(const Parameter & rhs) const;

  ParameterType get_type() const;

  std::string get_type_name() const;

  const std::string & get_name() const;

  const ParameterValue & get_parameter_value() const;

  /// Read by ParameterType; a type mismatch throws rclcpp::ParameterTypeException.
  template <ParameterType ParamT>
  decltype(auto) get_value() const
  {
    return value_.get<ParamT>();
  }

  /// Read by C++ type; a type mismatch throws exceptions::InvalidParameterTypeException, which
  /// names this parameter.
  template <typename T>
  decltype(auto) get_value() const;

  /// All as_*() throw rclcpp::ParameterTypeException on a type mismatch.
  bool as_bool() const;

  int64_t as_int() const;

  double as_double() const;

  const std::string & as_string() const;

  const std::vector<uint8_t> & as_byte_array() const;

  const std::vector<bool> & as_bool_array() const;

  const std::vector<int64_t> & as_integer_array() const;

  const std::vector<double> & as_double_array() const;

  const std::vector<std::string> & as_string_array() const;

  std::string value_to_string() const;

private:
  std::string name_;
  ParameterValue value_;
};

/// {"name": {"type": "...", "value": "..."}} as rclcpp prints parameters in JSON.
std::string _to_json_dict_entry(const Parameter & param);

std::ostream & operator<<(std::ostream & os, const rclcpp::Parameter & pv);

std::ostream & operator<<(std::ostream & os, const std::vector<Parameter> & parameters);

namespace detail
{

template <typename T>
decltype(auto) parameter_value_reader<T>::read(const Parameter & parameter)
{
  return parameter.get_parameter_value().get<T>();
}

template <>
struct parameter_value_reader<ParameterValue>
{
  static const ParameterValue & read(const Parameter & parameter)
  {
    return parameter.get_parameter_value();
  }
};

template <>
struct parameter_value_reader<Parameter>
{
  static const Parameter & read(const Parameter & parameter) { return parameter; }
};

}  // namespace detail

template <typename T>
decltype(auto) Parameter::get_value() const
{
  try {
    return detail::parameter_value_reader<T>::read(*this);
  } catch (const ParameterTypeException & ex) {
    throw exceptions::InvalidParameterTypeException(this->name_, ex.what());
  }
}

}  // namespace rclcpp

#endif  // RCLCPP__PARAMETER_HPP_
