// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// Parameters to and from their rcl_interfaces messages, as the parameter services and events
// carry them.
#include <stdexcept>
#include <string>

#include "rclcpp/parameter.hpp"
#include "rclcpp/parameter_value.hpp"

namespace rclcpp
{

// The message's type constants; rclcpp::ParameterType (the enum) has the same
// names and values.
using ParameterTypeMsg = rcl_interfaces::msg::ParameterType;

// The type tag alone decides which field is read; whatever the other fields contain is ignored.
// Together with to_value_msg it carries a value of each known type there and back unchanged.
ParameterValue::ParameterValue(const rcl_interfaces::msg::ParameterValue & value)
{
  switch (value.type) {
    case ParameterTypeMsg::PARAMETER_NOT_SET:
      // value_ keeps its initial state, which stands for a parameter without a value.
      break;
    case ParameterTypeMsg::PARAMETER_BOOL:
      value_ = value.bool_value;
      break;
    case ParameterTypeMsg::PARAMETER_INTEGER:
      value_ = value.integer_value;
      break;
    case ParameterTypeMsg::PARAMETER_DOUBLE:
      value_ = value.double_value;
      break;
    case ParameterTypeMsg::PARAMETER_STRING:
      value_ = value.string_value;
      break;
    case ParameterTypeMsg::PARAMETER_BYTE_ARRAY:
      value_ = value.byte_array_value;
      break;
    case ParameterTypeMsg::PARAMETER_BOOL_ARRAY:
      value_ = value.bool_array_value;
      break;
    case ParameterTypeMsg::PARAMETER_INTEGER_ARRAY:
      value_ = value.integer_array_value;
      break;
    case ParameterTypeMsg::PARAMETER_DOUBLE_ARRAY:
      value_ = value.double_array_value;
      break;
    case ParameterTypeMsg::PARAMETER_STRING_ARRAY:
      value_ = value.string_array_value;
      break;
    default:
      // The tag comes from outside and can be any byte, so an unknown one is refused instead of
      // being taken as unset. A tag of 200 gives "Unknown type: 200".
      throw std::runtime_error("Unknown type: " + std::to_string(value.type));
  }
}

// Fills the tag and the one field that belongs to it; the others keep their message defaults, so a
// reader must look at the tag first.
rcl_interfaces::msg::ParameterValue ParameterValue::to_value_msg() const
{
  rcl_interfaces::msg::ParameterValue message;
  message.type = static_cast<uint8_t>(get_type());
  // Each case must ask get for exactly the type its tag stands for. A new parameter type needs a
  // case here and in the constructor above; without one here, the message would carry the tag but
  // no value.
  switch (get_type()) {
    case PARAMETER_NOT_SET:
      break;
    case PARAMETER_BOOL:
      message.bool_value = get<bool>();
      break;
    case PARAMETER_INTEGER:
      message.integer_value = get<int64_t>();
      break;
    case PARAMETER_DOUBLE:
      message.double_value = get<double>();
      break;
    case PARAMETER_STRING:
      message.string_value = get<std::string>();
      break;
    case PARAMETER_BYTE_ARRAY:
      message.byte_array_value = get<std::vector<uint8_t>>();
      break;
    case PARAMETER_BOOL_ARRAY:
      message.bool_array_value = get<std::vector<bool>>();
      break;
    case PARAMETER_INTEGER_ARRAY:
      message.integer_array_value = get<std::vector<int64_t>>();
      break;
    case PARAMETER_DOUBLE_ARRAY:
      message.double_array_value = get<std::vector<double>>();
      break;
    case PARAMETER_STRING_ARRAY:
      message.string_array_value = get<std::vector<std::string>>();
      break;
  }
  return message;
}

// An unknown type tag in the message throws from the ParameterValue constructor, so no half-filled
// Parameter comes out.
Parameter Parameter::from_parameter_msg(const rcl_interfaces::msg::Parameter & parameter)
{
  return Parameter(parameter.name, ParameterValue(parameter.value));
}

// Used for the entries of parameter events and for the requests of the parameters client. A
// parameter without a value is sent with its name and the unset tag.
rcl_interfaces::msg::Parameter Parameter::to_parameter_msg() const
{
  rcl_interfaces::msg::Parameter message;
  message.name = name_;
  message.value = value_.to_value_msg();
  return message;
}

// Gives the value without its name, for messages where the position tells which parameter is
// meant, as in the answer to a GetParameters request.
rcl_interfaces::msg::ParameterValue Parameter::get_value_message() const
{
  return value_.to_value_msg();
}

}  // namespace rclcpp
