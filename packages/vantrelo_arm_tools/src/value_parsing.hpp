// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// Strict conversions of operator-typed text (option values, goal-file scalars)
// into numbers, flags, poses and objects. Every function takes `what`, the
// option or key the text came from, and throws UsageError naming it and the
// text seen; nothing is silently truncated, wrapped or defaulted.
#ifndef VALUE_PARSING_HPP_
#define VALUE_PARSING_HPP_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "geometry_msgs/msg/pose.hpp"
#include "geometry_msgs/msg/vector3.hpp"
#include "vantrelo_protocol/msg/object.hpp"

namespace vantrelo_arm_tools
{

// A finite decimal number ("1", "-0.5", "2e-3"); "nan", "inf" and trailing
// characters are refused.
double parse_number(const std::string & text, const std::string & what);

// A decimal integer within [min, max] ("42", "-7", "+3"); fractions, hex and
// values out of range are refused.
std::int64_t parse_integer(
  const std::string & text, std::int64_t min, std::int64_t max, const std::string & what);

// "true"/"false" (any case) or "1"/"0".
bool parse_bool(const std::string & text, const std::string & what);

// Comma-separated numbers whose count is one of `counts`; `form` describes the
// expected shape for the error ("x,y,z[,qx,qy,qz,qw]").
std::vector<double> parse_tuple(
  const std::string & text, const std::vector<std::size_t> & counts, const std::string & form,
  const std::string & what);

// A pose from 3 numbers (position; identity orientation) or 7 (position and
// quaternion x, y, z, w), in the order the numbers are given.
geometry_msgs::msg::Pose pose_from_numbers(const std::vector<double> & numbers);

// "x,y,z" or "x,y,z,qx,qy,qz,qw".
geometry_msgs::msg::Pose parse_pose(const std::string & text, const std::string & what);

// "x,y,z".
geometry_msgs::msg::Vector3 parse_vector3(const std::string & text, const std::string & what);

// One detected object as its planar position "x,y"; the other fields keep
// their defaults.
vantrelo_protocol::msg::Object parse_object(const std::string & text, const std::string & what);

// Objects separated by ';' ("0.6,0.8;2,0"); an empty or blank text is an
// empty list.
std::vector<vantrelo_protocol::msg::Object> parse_object_list(
  const std::string & text, const std::string & what);

}  // namespace vantrelo_arm_tools

#endif  // VALUE_PARSING_HPP_
