// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// Parameter values from and to text, in the shapes `ros2 param` uses.
#include "parameter_text.hpp"

#include <yaml-cpp/yaml.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vantrelo_arm_tools
{

namespace
{

// Converts parameter values between ROS types and text in three ways. Typed text is loaded as
// YAML, and kind_of() ranks each scalar so that lists and single values get the narrowest fitting
// type. For get, a value becomes one line in Python's spelling. For dump, dotted names are first
// sorted into a Tree and then emitted recursively as nested maps. Both outputs share
// double_text(), so a double keeps its point or exponent and is not mistaken for an integer.
enum class ScalarKind { kBool, kInteger, kDouble, kString };

// A plain YAML scalar's type as YAML 1.1 (what ros2 param set uses) reads it.
ScalarKind kind_of(const YAML::Node & node)
{
  // yaml-cpp tags a quoted scalar "!", so '3' in quotes stays a string.
  if (!node.IsScalar() || node.Tag() == "!") {
    return ScalarKind::kString;
  }
  // The order of the attempts matters: "3" would also decode as a double, so the integer is tried
  // first.
  bool b;
  if (YAML::convert<bool>::decode(node, b)) {
    return ScalarKind::kBool;
  }
  int64_t i;
  if (YAML::convert<int64_t>::decode(node, i)) {
    return ScalarKind::kInteger;
  }
  double d;
  if (YAML::convert<double>::decode(node, d)) {
    return ScalarKind::kDouble;
  }
  return ScalarKind::kString;
}

// as<T>() throws on an element that does not convert, so callers check the kinds first. Integers
// do convert to double: [1, 2.5] gives 1.0 and 2.5.
template <typename T>
std::vector<T> elements(const YAML::Node & list)
{
  std::vector<T> out;
  for (const auto & element : list) {
    out.push_back(element.as<T>());
  }
  return out;
}

// Picks one array type for the whole list, as a ROS parameter array cannot mix types; a list that
// fits none is kept as the typed text.
rclcpp::ParameterValue list_value(const YAML::Node & list, const std::string & text)
{
  // Each flag starts true and is cleared by the first element that does not fit.
  bool all_bool = true, all_integer = true, all_number = true, all_string = true;
  for (const auto & element : list) {
    const ScalarKind kind = element.IsScalar() ? kind_of(element) : ScalarKind::kString;
    all_bool = all_bool && kind == ScalarKind::kBool;
    all_integer = all_integer && kind == ScalarKind::kInteger;
    all_number = all_number && (kind == ScalarKind::kInteger || kind == ScalarKind::kDouble);
    // A nested list or map was given kString above, so the extra IsScalar() test keeps it from
    // passing as a string.
    all_string = all_string && element.IsScalar() && kind == ScalarKind::kString;
  }
  // An empty list leaves all four flags true and would otherwise be taken for a bool array.
  if (list.size() == 0) {
    return rclcpp::ParameterValue(text);
  }
  if (all_bool) {
    return rclcpp::ParameterValue(elements<bool>(list));
  }
  // Must precede all_number, which an integer list satisfies too: [1, 2] gives integers, [1, 2.5]
  // doubles, and [1, true] falls through to the text.
  if (all_integer) {
    return rclcpp::ParameterValue(elements<int64_t>(list));
  }
  if (all_number) {
    return rclcpp::ParameterValue(elements<double>(list));
  }
  if (all_string) {
    return rclcpp::ParameterValue(elements<std::string>(list));
  }
  return rclcpp::ParameterValue(text);
}

// Python's repr of a float: the shortest text that reads back, with ".0" on whole numbers.
std::string double_text(double value)
{
  // NaN and infinity are handled first, since they hold neither '.' nor 'e' and would end up as
  // "inf.0".
  if (std::isnan(value)) {
    return "nan";
  }
  if (std::isinf(value)) {
    return value > 0 ? "inf" : "-inf";
  }
  char buffer[64];
  // to_chars writes no terminating zero, so the string is built from the end pointer it returns.
  const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
  std::string text(buffer, result.ptr);
  // 2.0 comes out as "2" and gets ".0", while 0.5 and 1e+30 already read as doubles.
  if (text.find_first_of(".e") == std::string::npos) {
    text += ".0";
  }
  return text;
}

std::string bool_text(bool value) { return value ? "True" : "False"; }

// format must return a std::string, as the separator before it is a plain character pointer.
template <typename T, typename Format>
std::string list_text(const std::vector<T> & values, Format format)
{
  std::string text = "[";
  for (size_t i = 0; i < values.size(); ++i) {
    text += (i > 0 ? ", " : "") + format(values[i]);
  }
  return text + "]";
}

std::string quoted(const std::string & value) { return "'" + value + "'"; }

// One part of a dotted name. value points into the caller's parameters and is not owned, so those
// must outlive the tree; null marks a part that just groups others. The map keeps siblings sorted
// by name.
struct Tree
{
  std::map<std::string, std::unique_ptr<Tree>> children;
  const rclcpp::ParameterValue * value = nullptr;
};

void emit_value(YAML::Emitter & out, const rclcpp::ParameterValue & value)
{
  switch (value.get_type()) {
    case rclcpp::PARAMETER_BOOL:
      out << value.get<bool>();
      break;
    case rclcpp::PARAMETER_INTEGER:
      out << value.get<int64_t>();
      break;
    case rclcpp::PARAMETER_DOUBLE:
      // Goes out as text because the emitter would write 2.0 as 2, which reads back as an integer.
      out << double_text(value.get<double>());
      break;
    case rclcpp::PARAMETER_STRING:
      out << value.get<std::string>();
      break;
    case rclcpp::PARAMETER_BYTE_ARRAY: {
      out << YAML::BeginSeq;
      for (const uint8_t byte : value.get<std::vector<uint8_t>>()) {
        // Without the cast the emitter would write the byte as a character.
        out << static_cast<int>(byte);
      }
      out << YAML::EndSeq;
      break;
    }
    case rclcpp::PARAMETER_BOOL_ARRAY:
      out << value.get<std::vector<bool>>();
      break;
    case rclcpp::PARAMETER_INTEGER_ARRAY:
      out << value.get<std::vector<int64_t>>();
      break;
    case rclcpp::PARAMETER_DOUBLE_ARRAY: {
      out << YAML::BeginSeq;
      for (const double number : value.get<std::vector<double>>()) {
        out << double_text(number);
      }
      out << YAML::EndSeq;
      break;
    }
    case rclcpp::PARAMETER_STRING_ARRAY:
      out << value.get<std::vector<std::string>>();
      break;
    case rclcpp::PARAMETER_NOT_SET:
      out << YAML::Null;
      break;
  }
}

// Calls itself for each child without a value, so nesting follows the dots in the names. A tree
// without children still gives a valid, empty map.
void emit_tree(YAML::Emitter & out, const Tree & tree)
{
  out << YAML::BeginMap;
  for (const auto & child : tree.children) {
    out << YAML::Key << child.first << YAML::Value;
    if (child.second->value != nullptr) {
      emit_value(out, *child.second->value);
    } else {
      emit_tree(out, *child.second);
    }
  }
  out << YAML::EndMap;
}

}  // namespace

rclcpp::ParameterValue parameter_value_from_text(const std::string & text)
{
  YAML::Node node;
  try {
    node = YAML::Load(text);
  } catch (const YAML::Exception &) {
    // Text that is not valid YAML, such as "[1, 2", is still a legitimate string value.
    return rclcpp::ParameterValue(text);
  }
  if (node.IsSequence()) {
    return list_value(node, text);
  }
  // Maps end here, and so does null, which yaml-cpp does not count as a scalar; "~" therefore
  // stays the text "~".
  if (!node.IsScalar()) {
    return rclcpp::ParameterValue(text);
  }
  switch (kind_of(node)) {
    case ScalarKind::kBool:
      return rclcpp::ParameterValue(node.as<bool>());
    case ScalarKind::kInteger:
      return rclcpp::ParameterValue(node.as<int64_t>());
    case ScalarKind::kDouble:
      return rclcpp::ParameterValue(node.as<double>());
    case ScalarKind::kString:
      break;
  }
  // Taken from the node and not from text, so a quoted scalar loses its quotes: '3' becomes the
  // one-character string 3.
  return rclcpp::ParameterValue(node.as<std::string>());
}

std::string parameter_value_line(const rclcpp::ParameterValue & value)
{
  switch (value.get_type()) {
    case rclcpp::PARAMETER_BOOL:
      return "Boolean value is: " + bool_text(value.get<bool>());
    case rclcpp::PARAMETER_INTEGER:
      return "Integer value is: " + std::to_string(value.get<int64_t>());
    case rclcpp::PARAMETER_DOUBLE:
      return "Double value is: " + double_text(value.get<double>());
    case rclcpp::PARAMETER_STRING:
      return "String value is: " + value.get<std::string>();
    case rclcpp::PARAMETER_BYTE_ARRAY:
      return "Byte values are: " + list_text(value.get<std::vector<uint8_t>>(), [](uint8_t b) {
               return std::to_string(static_cast<int>(b));
             });
    case rclcpp::PARAMETER_BOOL_ARRAY:
      return "Boolean values are: " + list_text(value.get<std::vector<bool>>(), bool_text);
    case rclcpp::PARAMETER_INTEGER_ARRAY:
      return "Integer values are: " + list_text(value.get<std::vector<int64_t>>(), [](int64_t i) {
               return std::to_string(i);
             });
    case rclcpp::PARAMETER_DOUBLE_ARRAY:
      return "Double values are: " + list_text(value.get<std::vector<double>>(), double_text);
    case rclcpp::PARAMETER_STRING_ARRAY:
      return "String values are: " + list_text(value.get<std::vector<std::string>>(), quoted);
    case rclcpp::PARAMETER_NOT_SET:
      break;
  }
  return "Parameter not set.";
}

// Builds the whole tree before emitting, so that names sharing a prefix land in one map whatever
// order they come in. "a.b" and "a.c" share the node "a", with "b" and "c" below it.
std::string parameters_yaml(
  const std::string & node_name, const std::vector<rclcpp::Parameter> & parameters)
{
  Tree root;
  for (const rclcpp::Parameter & parameter : parameters) {
    Tree * at = &root;
    const std::string & name = parameter.get_name();
    size_t start = 0;
    for (;;) {
      // On the last part dot is npos and the length becomes huge; substr() cuts it to what
      // remains.
      const size_t dot = name.find('.', start);
      // operator[] inserts a null pointer for a new part, which the next lines fill through this
      // reference.
      auto & child = at->children[name.substr(start, dot - start)];
      if (!child) {
        child = std::make_unique<Tree>();
      }
      at = child.get();
      if (dot == std::string::npos) {
        break;
      }
      start = dot + 1;
    }
    // Points into the parameters argument, which lives until the tree has been emitted below.
    at->value = &parameter.get_parameter_value();
  }
  YAML::Emitter out;
  out << YAML::BeginMap << YAML::Key << node_name << YAML::Value << YAML::BeginMap << YAML::Key
      << "ros__parameters" << YAML::Value;
  emit_tree(out, root);
  out << YAML::EndMap << YAML::EndMap;
  return std::string(out.c_str()) + "\n";
}

}  // namespace vantrelo_arm_tools
