// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

#include "value_parsing.hpp"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "usage_error.hpp"

namespace vantrelo_arm_tools
{
namespace
{

// Turns text typed by the operator into numbers, booleans, poses, vectors and object lists, or
// throws a UsageError that names the value and quotes the text. The compound forms are built from
// the simple ones: a list is split at ';' into objects, an object at ',' into numbers, and each
// number goes through parse_number(). The `what` label grows on the way down, so an error points
// to the exact object and number. No state is kept between calls apart from errno, which the
// number parsers clear before each conversion.
std::string trimmed(const std::string & text)
{
  const auto is_space = [](unsigned char c) { return std::isspace(c) != 0; };
  auto begin = std::find_if_not(text.begin(), text.end(), is_space);
  auto end = std::find_if_not(text.rbegin(), text.rend(), is_space).base();
  // For blank text the two searches cross over, begin at the end and end at the beginning, hence
  // the comparison.
  return begin < end ? std::string(begin, end) : std::string();
}

// Empty parts are kept, so n separators give n + 1 parts: "1,,2" yields "1", "" and "2", and an
// empty text yields one empty part.
std::vector<std::string> split(const std::string & text, char separator)
{
  std::vector<std::string> parts;
  std::string::size_type start = 0;
  while (true) {
    const auto end = text.find(separator, start);
    // For the last part `end` is npos; the length is then huge and substr cuts it at the end of
    // the text.
    parts.push_back(text.substr(start, end - start));
    if (end == std::string::npos) {
      return parts;
    }
    start = end + 1;
  }
}

// Being noreturn, it lets parse_bool() end without a return value. Callers pass the text as typed,
// not the trimmed one.
[[noreturn]] void refuse(
  const std::string & what, const std::string & expected, const std::string & text)
{
  throw UsageError(what + ": expected " + expected + ", got '" + text + "'");
}

// {3} gives "3", {3, 7} gives "3 or 7" and {1, 2, 3} gives "1, 2 or 3".
std::string counts_text(const std::vector<std::size_t> & counts)
{
  std::ostringstream out;
  for (std::size_t i = 0; i < counts.size(); ++i) {
    if (i > 0) {
      out << (i + 1 == counts.size() ? " or " : ", ");
    }
    out << counts[i];
  }
  return out.str();
}

}  // namespace

double parse_number(const std::string & text, const std::string & what)
{
  const std::string value = trimmed(text);
  // strtod also reads hex floats, "inf" and "nan"; an operator means none of those.
  const bool plain =
    !value.empty() && value.find_first_not_of("0123456789+-.eE") == std::string::npos;
  if (!plain) {
    refuse(what, "a number", text);
  }
  // strtod sets errno on a range error but does not clear it, so an old ERANGE would refuse a good
  // number.
  errno = 0;
  char * end = nullptr;
  const double number = std::strtod(value.c_str(), &end);
  // The character check lets texts like "1e" or "1-2" through; strtod stops partway in them, short
  // of the end.
  if (end != value.c_str() + value.size()) {
    refuse(what, "a number", text);
  }
  // "1e999" comes back as infinity with ERANGE. A number too close to zero may set ERANGE as well
  // and is then refused too.
  if (errno == ERANGE || !std::isfinite(number)) {
    refuse(what, "a finite number", text);
  }
  return number;
}

std::int64_t parse_integer(
  const std::string & text, std::int64_t min, std::int64_t max, const std::string & what)
{
  const std::string value = trimmed(text);
  const std::string expected = "an integer in " + std::to_string(min) + ".." + std::to_string(max);
  const std::size_t digits_from = (!value.empty() && (value[0] == '+' || value[0] == '-')) ? 1 : 0;
  // The first test catches an empty text and a lone sign, the second anything but digits behind
  // the sign, such as "1.5" or "+-5".
  if (
    value.size() == digits_from ||
    value.find_first_not_of("0123456789", digits_from) != std::string::npos) {
    refuse(what, expected, text);
  }
  errno = 0;
  char * end = nullptr;
  const auto number = std::strtoll(value.c_str(), &end, 10);
  // On overflow strtoll returns the nearest limit, which would pass as valid if `max` were the
  // largest 64-bit value; errno tells the two apart.
  if (errno == ERANGE || number < min || number > max) {
    refuse(what, expected, text);
  }
  return static_cast<std::int64_t>(number);
}

bool parse_bool(const std::string & text, const std::string & what)
{
  std::string value = trimmed(text);
  std::transform(value.begin(), value.end(), value.begin(), [](unsigned char c) {
    return static_cast<char>(std::tolower(c));
  });
  if (value == "true" || value == "1") {
    return true;
  }
  if (value == "false" || value == "0") {
    return false;
  }
  refuse(what, "true or false", text);
}

std::vector<double> parse_tuple(
  const std::string & text, const std::vector<std::size_t> & counts, const std::string & form,
  const std::string & what)
{
  const std::vector<std::string> parts = split(text, ',');
  // The count is checked before any number is parsed, so callers may index the result up to the
  // smallest count they allow.
  if (std::find(counts.begin(), counts.end(), parts.size()) == counts.end()) {
    throw UsageError(
      what + ": expected " + counts_text(counts) + " comma-separated numbers (" + form + "), got " +
      std::to_string(parts.size()) + " in '" + text + "'");
  }
  std::vector<double> numbers;
  numbers.reserve(parts.size());
  for (std::size_t i = 0; i < parts.size(); ++i) {
    // Caught here to say which place is empty: "1,,3" reports number 2.
    if (trimmed(parts[i]).empty()) {
      throw UsageError(
        what + ": number " + std::to_string(i + 1) + " of '" + text + "' is empty (" + form + ")");
    }
    numbers.push_back(parse_number(parts[i], what + " number " + std::to_string(i + 1)));
  }
  return numbers;
}

// Fewer than three numbers make at() throw std::out_of_range. With any count but seven the
// orientation keeps the message's default, the identity rotation. A given quaternion is taken over
// without normalising it.
geometry_msgs::msg::Pose pose_from_numbers(const std::vector<double> & numbers)
{
  geometry_msgs::msg::Pose pose;
  pose.position.x = numbers.at(0);
  pose.position.y = numbers.at(1);
  pose.position.z = numbers.at(2);
  if (numbers.size() == 7) {
    pose.orientation.x = numbers[3];
    pose.orientation.y = numbers[4];
    pose.orientation.z = numbers[5];
    pose.orientation.w = numbers[6];
  }
  return pose;
}

geometry_msgs::msg::Pose parse_pose(const std::string & text, const std::string & what)
{
  return pose_from_numbers(parse_tuple(text, {3, 7}, "x,y,z[,qx,qy,qz,qw]", what));
}

geometry_msgs::msg::Vector3 parse_vector3(const std::string & text, const std::string & what)
{
  const std::vector<double> numbers = parse_tuple(text, {3}, "x,y,z", what);
  geometry_msgs::msg::Vector3 vector;
  vector.x = numbers[0];
  vector.y = numbers[1];
  vector.z = numbers[2];
  return vector;
}

vantrelo_protocol::msg::Object parse_object(const std::string & text, const std::string & what)
{
  const std::vector<double> numbers = parse_tuple(text, {2}, "x,y", what);
  vantrelo_protocol::msg::Object object;
  object.x = numbers[0];
  object.y = numbers[1];
  return object;
}

std::vector<vantrelo_protocol::msg::Object> parse_object_list(
  const std::string & text, const std::string & what)
{
  std::vector<vantrelo_protocol::msg::Object> objects;
  // Blank text means an empty list. Without this check split() would return one empty part and
  // parse_object() would refuse it.
  if (trimmed(text).empty()) {
    return objects;
  }
  const std::vector<std::string> entries = split(text, ';');
  for (std::size_t i = 0; i < entries.size(); ++i) {
    // Objects are counted from 1 in messages. A trailing ';', as in "1,2;", leaves an empty second
    // entry, which is refused because it holds one part instead of two.
    objects.push_back(parse_object(entries[i], what + " object " + std::to_string(i + 1)));
  }
  return objects;
}

}  // namespace vantrelo_arm_tools
