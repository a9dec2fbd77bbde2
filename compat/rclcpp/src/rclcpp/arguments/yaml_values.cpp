// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// rcl's YAML typing on top of yaml-cpp: yaml-cpp tags plain scalars "?" and quoted ones "!",
// which is the distinction rcl makes between typed values and strings.
#include "rclcpp/arguments/yaml_values.hpp"

#include <yaml-cpp/yaml.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <unordered_set>
#include <vector>

#include "rclcpp/arguments/argument_error.hpp"

namespace rclcpp
{
namespace detail
{

namespace
{

constexpr const char kParametersKey[] = "ros__parameters";

// An alias names a node written once, so a small file can repeat a map in a
// map in a map... and stand for millions of values. Values reached again
// through an alias are counted, and a file whose aliases expand to more than
// this many is refused.
constexpr size_t kMaxAliasedValues = 100000;
// Map and sequence levels the reader descends, each one a call frame.
constexpr int kMaxNesting = 100;

bool is_one_of(const std::string & text, std::initializer_list<const char *> spellings)
{
  for (const char * spelling : spellings) {
    if (text == spelling) {
      return true;
    }
  }
  return false;
}

bool parse_integer(const std::string & text, int64_t & value)
{
  if (text.empty()) {
    return false;
  }
  errno = 0;
  char * end = nullptr;
  const long long parsed = std::strtoll(text.c_str(), &end, 0);  // NOLINT(runtime/int)
  if (errno != 0 || end == text.c_str() || *end != '\0') {
    return false;
  }
  value = static_cast<int64_t>(parsed);
  return true;
}

bool parse_double(const std::string & text, double & value)
{
  if (is_one_of(text, {".nan", ".NaN", ".NAN"})) {
    value = std::numeric_limits<double>::quiet_NaN();
    return true;
  }
  if (is_one_of(text, {".inf", ".Inf", ".INF", "+.inf", "+.Inf", "+.INF"})) {
    value = std::numeric_limits<double>::infinity();
    return true;
  }
  if (is_one_of(text, {"-.inf", "-.Inf", "-.INF"})) {
    value = -std::numeric_limits<double>::infinity();
    return true;
  }
  if (text.empty()) {
    return false;
  }
  errno = 0;
  char * end = nullptr;
  const double parsed = std::strtod(text.c_str(), &end);
  if (errno != 0 || end == text.c_str() || *end != '\0') {
    return false;
  }
  value = parsed;
  return true;
}

int line_of(const YAML::Node & node)
{
  // An empty document has no position.
  return std::max(node.Mark().line, 0) + 1;
}

// yaml-cpp turns the plain scalars "~", "null", "Null" and "NULL" and a missing value alike into
// a null node. rcl sees the first four as the strings they are and rejects a missing value, so
// the source text at the node decides.
std::string null_literal(const YAML::Node & node, const std::string & source)
{
  const YAML::Mark mark = node.Mark();
  if (mark.pos < 0 || static_cast<size_t>(mark.pos) >= source.size()) {
    return "";
  }
  for (const char * literal : {"null", "Null", "NULL", "~"}) {
    const std::string candidate(literal);
    if (source.compare(static_cast<size_t>(mark.pos), candidate.size(), candidate) != 0) {
      continue;
    }
    const size_t after = static_cast<size_t>(mark.pos) + candidate.size();
    if (
      after == source.size() ||
      std::string(" \t\r\n,]}#").find(source[after]) != std::string::npos) {
      return candidate;
    }
  }
  return "";
}

class ExpansionBudget
{
public:
  // While one lives, the map or sequence it was made for is being read; if
  // that node was read before (an alias names it again), everything below it
  // is counted. A node is known by its place in the source: an alias shares
  // the node of its anchor, and with it the anchor's place.
  class Collection
  {
  public:
    Collection(ExpansionBudget & budget, const YAML::Node & node) : budget_(budget)
    {
      // Each level is a call frame of the reader: an alias inside its own
      // anchor (a cycle) or a deep nest would otherwise exhaust the stack.
      if (budget_.depth_ >= kMaxNesting) {
        throw RCLCPP_ARGUMENT_ERROR(
          "Maps and sequences nest deeper than " + std::to_string(kMaxNesting) +
          " levels at line " + std::to_string(line_of(node)));
      }
      ++budget_.depth_;
      const int position = node.Mark().pos;
      const bool seen = position >= 0 && !budget_.read_.insert(position).second;
      repeated_ = budget_.repeats_ > 0 || seen;
      if (repeated_) {
        ++budget_.repeats_;
      }
    }
    ~Collection()
    {
      --budget_.depth_;
      if (repeated_) {
        --budget_.repeats_;
      }
    }
    Collection(const Collection &) = delete;
    Collection & operator=(const Collection &) = delete;

  private:
    ExpansionBudget & budget_;
    bool repeated_;
  };

  // One map entry or sequence element read at `node`.
  void spend(const YAML::Node & node)
  {
    if (repeats_ > 0 && ++aliased_ > kMaxAliasedValues) {
      throw RCLCPP_ARGUMENT_ERROR(
        "The file's aliases expand to more than " + std::to_string(kMaxAliasedValues) +
        " values, refused at line " + std::to_string(line_of(node)));
    }
  }

private:
  std::unordered_set<int> read_;
  int depth_ = 0;
  int repeats_ = 0;
  size_t aliased_ = 0;
};

// A scalar node's value, or a string for a null literal; false for anything else.
bool scalar_of(const YAML::Node & node, const std::string & source, ParameterValue & value)
{
  if (node.IsScalar()) {
    value = typed_scalar(node.Scalar(), node.Tag() == "!");
    return true;
  }
  if (node.IsNull()) {
    const std::string literal = null_literal(node, source);
    if (literal.empty()) {
      throw RCLCPP_ARGUMENT_ERROR("No value at line " + std::to_string(line_of(node)));
    }
    value = ParameterValue(literal);
    return true;
  }
  return false;
}

template <typename T>
std::vector<T> collect(const std::vector<ParameterValue> & items)
{
  std::vector<T> values;
  values.reserve(items.size());
  for (const ParameterValue & item : items) {
    values.push_back(item.get<T>());
  }
  return values;
}

ParameterValue sequence_of(
  const YAML::Node & node, const std::string & source, ExpansionBudget & budget)
{
  const ExpansionBudget::Collection collection(budget, node);
  std::vector<ParameterValue> items;
  for (const YAML::Node & element : node) {
    budget.spend(element);
    ParameterValue item;
    if (!scalar_of(element, source, item)) {
      throw RCLCPP_ARGUMENT_ERROR(
        "Sequences can only hold scalar values, not sequences or maps, at line " +
        std::to_string(line_of(element)));
    }
    if (!items.empty() && item.get_type() != items.front().get_type()) {
      throw RCLCPP_ARGUMENT_ERROR(
        "Sequence should be of same type. Value type '" + to_string(item.get_type()) +
        "' do not belong at line_num " + std::to_string(line_of(element)));
    }
    items.push_back(item);
  }
  if (items.empty()) {
    return ParameterValue();
  }
  switch (items.front().get_type()) {
    case ParameterType::PARAMETER_BOOL:
      return ParameterValue(collect<bool>(items));
    case ParameterType::PARAMETER_INTEGER:
      return ParameterValue(collect<int64_t>(items));
    case ParameterType::PARAMETER_DOUBLE:
      return ParameterValue(collect<double>(items));
    default:
      return ParameterValue(collect<std::string>(items));
  }
}

// A parameter's value: a scalar or a sequence of scalars.
ParameterValue value_of(
  const YAML::Node & node, const std::string & source, ExpansionBudget & budget)
{
  if (node.IsSequence()) {
    return sequence_of(node, source, budget);
  }
  ParameterValue value;
  if (!scalar_of(node, source, value)) {
    throw RCLCPP_ARGUMENT_ERROR(
      "Maps are not allowed as parameter values at line " + std::to_string(line_of(node)));
  }
  return value;
}

YAML::Node load_yaml(const std::string & source)
{
  try {
    return YAML::Load(source);
  } catch (const YAML::Exception & ex) {
    throw RCLCPP_ARGUMENT_ERROR(
      "Error parsing a event near line " + std::to_string(ex.mark.line + 1) + ": " + ex.msg);
  }
}

// Below ros__parameters: maps nest parameter names with '.', everything else is a value.
void load_parameters(
  const YAML::Node & map, const std::string & prefix, const std::string & node_pattern,
  const std::string & source, ParameterRules & rules, ExpansionBudget & budget)
{
  const ExpansionBudget::Collection collection(budget, map);
  for (const auto & entry : map) {
    budget.spend(entry.first);
    const std::string key = entry.first.Scalar();
    if (key.empty()) {
      throw RCLCPP_ARGUMENT_ERROR("No key at line " + std::to_string(line_of(entry.first)));
    }
    const std::string name = prefix.empty() ? key : prefix + "." + key;
    if (entry.second.IsMap()) {
      load_parameters(entry.second, name, node_pattern, source, rules, budget);
    } else {
      rules.set(node_pattern, name, value_of(entry.second, source, budget));
    }
  }
}

// Above ros__parameters: each map level adds one part of the node's name ("/ns:" then "node:"
// names /ns/node).
void load_nodes(
  const YAML::Node & map, const std::string & node_name, const std::string & source,
  ParameterRules & rules, ExpansionBudget & budget)
{
  const ExpansionBudget::Collection collection(budget, map);
  for (const auto & entry : map) {
    budget.spend(entry.first);
    const std::string key = entry.first.Scalar();
    const int line = line_of(entry.first);
    if (key.empty()) {
      throw RCLCPP_ARGUMENT_ERROR("No key at line " + std::to_string(line));
    }
    if (key.rfind(kParametersKey, 0) == 0) {
      if (node_name.empty()) {
        throw RCLCPP_ARGUMENT_ERROR(
          std::string("There are no node names before ") + kParametersKey + " at line " +
          std::to_string(line));
      }
      if (entry.second.IsMap()) {
        load_parameters(entry.second, "", node_name, source, rules, budget);
      } else if (!entry.second.IsNull()) {
        throw RCLCPP_ARGUMENT_ERROR(
          std::string("Expected a map of parameters below ") + kParametersKey + " at line " +
          std::to_string(line));
      }
      continue;
    }
    if (!entry.second.IsMap()) {
      throw RCLCPP_ARGUMENT_ERROR(
        std::string("Cannot have a value before ") + kParametersKey + " at line " +
        std::to_string(line_of(entry.second)));
    }
    std::string nested = node_name;
    if (!nested.empty() && nested.back() != '/') {
      nested += "/";
    }
    load_nodes(entry.second, nested + key, source, rules, budget);
  }
}

}  // namespace

ParameterValue typed_scalar(const std::string & text, bool quoted)
{
  if (quoted) {
    return ParameterValue(text);
  }
  if (is_one_of(text, {"Y", "y", "yes", "Yes", "YES", "true", "True", "TRUE", "on", "On", "ON"})) {
    return ParameterValue(true);
  }
  if (is_one_of(
        text, {"N", "n", "no", "No", "NO", "false", "False", "FALSE", "off", "Off", "OFF"})) {
    return ParameterValue(false);
  }
  int64_t integer = 0;
  if (parse_integer(text, integer)) {
    return ParameterValue(integer);
  }
  double real = 0.0;
  if (parse_double(text, real)) {
    return ParameterValue(real);
  }
  return ParameterValue(text);
}

ParameterValue parse_yaml_value(const std::string & text)
{
  const YAML::Node node = load_yaml(text);
  ExpansionBudget budget;
  return value_of(node, text, budget);
}

void load_parameter_file(const std::string & path, ParameterRules & rules)
{
  std::error_code ignored;
  std::ifstream file(path);
  if (!file || std::filesystem::is_directory(path, ignored)) {
    throw RCLCPP_ARGUMENT_ERROR("Error opening YAML file");
  }
  std::ostringstream contents;
  contents << file.rdbuf();
  const std::string source = contents.str();
  const YAML::Node document = load_yaml(source);
  if (document.IsNull()) {
    return;
  }
  if (!document.IsMap()) {
    throw RCLCPP_ARGUMENT_ERROR(
      "Expected a map of node names at line " + std::to_string(line_of(document)));
  }
  ExpansionBudget budget;
  load_nodes(document, "", source, rules, budget);
}

}  // namespace detail
}  // namespace rclcpp
