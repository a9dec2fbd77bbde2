// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// The conversions behind every armctl option: good text gives exactly the value
// typed, bad text gives a UsageError that names the option and the text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ros_name_check.hpp"
#include "usage_error.hpp"
#include "value_parsing.hpp"

namespace vantrelo_arm_tools
{
namespace
{

// Runs `parse` and returns the UsageError text, or "" when it did not throw.
template <typename ParseT>
std::string usage_error_of(ParseT parse)
{
  // Only UsageError is caught here. An exception of another type leaves the helper, and GoogleTest
  // reports it as a failure of the running test.
  try {
    parse();
  } catch (const UsageError & error) {
    return error.what();
  }
  // The empty result also catches a missing throw: searching "" for a non-empty text gives npos,
  // so the callers' EXPECT_NE checks fail when bad input is accepted.
  return "";
}

TEST(ValueParsing, NumbersAcceptPlainDecimalsOnly)
{
  EXPECT_DOUBLE_EQ(parse_number("1", "--x"), 1.0);
  // Blanks around the number are ignored, while a text of blanks alone is refused below.
  EXPECT_DOUBLE_EQ(parse_number(" -0.5 ", "--x"), -0.5);
  EXPECT_DOUBLE_EQ(parse_number("2e-3", "--x"), 0.002);
  EXPECT_DOUBLE_EQ(parse_number("+.25", "--x"), 0.25);

  // strtod would read "nan", "inf" and "0x10" in full, and "1.2.3", "1,2" and "1e" up to a valid
  // prefix, so a bare call to it is not enough. "1e999" is well formed but overflows a double.
  for (const std::string bad :
       {"", " ", "abc", "1.2.3", "nan", "inf", "-inf", "0x10", "1e999", "1,2", "1e"}) {
    const std::string error = usage_error_of([&] { parse_number(bad, "--rate"); });
    EXPECT_NE(error.find("--rate: expected"), std::string::npos)
      << "text '" << bad << "': " << error;
    // The text must be quoted as it was typed, blanks included: for " " the message has to contain
    // "' '", not "''".
    EXPECT_NE(error.find("'" + bad + "'"), std::string::npos) << error;
  }
}

TEST(ValueParsing, IntegersAreDecimalAndWithinTheirRange)
{
  EXPECT_EQ(parse_integer("42", 0, 255, "--class-id"), 42);
  EXPECT_EQ(parse_integer("255", 0, 255, "--class-id"), 255);
  EXPECT_EQ(parse_integer("+3", -10, 10, "--x"), 3);
  // Both ends of the range are inclusive: 255 passes for 0..255 above, and the smallest 32-bit
  // value passes here.
  EXPECT_EQ(parse_integer(" -2147483648 ", INT32_MIN, INT32_MAX, "--task-mode"), INT32_MIN);

  struct Case
  {
    std::string text;
    std::int64_t min;
    std::int64_t max;
  };
  // The last two rows overflow in different ways. 99999999999999999999 does not fit even 64 bits,
  // while 2147483648 fits the 64-bit limits used here and is just one above INT32_MAX, so it must
  // be refused by the range and not wrapped.
  const std::vector<Case> bad = {
    {"256", 0, 255},
    {"-1", 0, 255},
    {"3.0", 0, 255},
    {"0x1F", 0, 255},
    {"", 0, 255},
    {"+", 0, 255},
    {"1 2", 0, 255},
    {"99999999999999999999", INT32_MIN, INT32_MAX},
    {"2147483648", INT32_MIN, INT32_MAX}};
  for (const Case & c : bad) {
    const std::string error =
      usage_error_of([&] { parse_integer(c.text, c.min, c.max, "--class-id"); });
    // The whole message is compared, so it must show the limits of this call. "256" gives
    // "--class-id: expected an integer in 0..255, got '256'".
    EXPECT_NE(
      error.find(
        "--class-id: expected an integer in " + std::to_string(c.min) + ".." +
        std::to_string(c.max) + ", got '" + c.text + "'"),
      std::string::npos)
      << "text '" << c.text << "': " << error;
  }
}

TEST(ValueParsing, BooleansAreTrueFalseOrOneZero)
{
  for (const std::string yes : {"true", "TRUE", "True", "1", " true "}) {
    EXPECT_TRUE(parse_bool(yes, "--answer")) << yes;
  }
  for (const std::string no : {"false", "False", "0"}) {
    EXPECT_FALSE(parse_bool(no, "--answer")) << no;
  }
  // "truee" makes sure that the whole word is compared and not just its beginning.
  for (const std::string bad : {"", "yes", "2", "truee"}) {
    EXPECT_NE(
      usage_error_of([&] { parse_bool(bad, "--answer"); }).find("--answer: expected true or false"),
      std::string::npos)
      << bad;
  }
}

TEST(ValueParsing, PosesTakeAPositionAndAnOptionalQuaternion)
{
  // Without a quaternion the orientation is the identity, w = 1, and not four zeros, which would
  // be no rotation at all.
  const auto position_only = parse_pose("1,2,3", "--map-pose");
  EXPECT_EQ(position_only.position.x, 1.0);
  EXPECT_EQ(position_only.position.y, 2.0);
  EXPECT_EQ(position_only.position.z, 3.0);
  EXPECT_EQ(position_only.orientation.x, 0.0);
  EXPECT_EQ(position_only.orientation.w, 1.0);

  // Seven numbers fill the position and then x, y, z, w of the orientation. The quaternion has
  // unit length, 0.36 + 0.64 = 1, and its values are expected back exactly as typed.
  const auto full = parse_pose(" 0.5, -1 ,0,0,0,0.6,0.8", "--map-pose");
  EXPECT_EQ(full.position.x, 0.5);
  EXPECT_EQ(full.position.y, -1.0);
  EXPECT_EQ(full.orientation.z, 0.6);
  EXPECT_EQ(full.orientation.w, 0.8);

  struct Case
  {
    std::string text;
    std::string expected_in_error;
  };
  // The count is judged on the pieces between commas, empty ones included: "1,,3" has the right
  // count of 3 and fails on its second number, and "" counts as 1 piece. Numbers in the messages
  // count from 1.
  const std::vector<Case> bad = {
    {"1,2", "--grab-pose: expected 3 or 7 comma-separated numbers (x,y,z[,qx,qy,qz,qw]), got 2"},
    {"1,2,3,4,5", "got 5 in '1,2,3,4,5'"},
    {"1,,3", "--grab-pose: number 2 of '1,,3' is empty"},
    {"1,2,x", "--grab-pose number 3: expected a number, got 'x'"},
    {"1,2,nan", "--grab-pose number 3: expected a number, got 'nan'"},
    {"", "got 1 in ''"}};
  for (const Case & c : bad) {
    const std::string error = usage_error_of([&] { parse_pose(c.text, "--grab-pose"); });
    EXPECT_NE(error.find(c.expected_in_error), std::string::npos)
      << "text '" << c.text << "': " << error;
  }
}

TEST(ValueParsing, Vector3TakesExactlyThreeNumbers)
{
  const auto size = parse_vector3("0.1,0.2,0.3", "--obb-size");
  EXPECT_EQ(size.x, 0.1);
  EXPECT_EQ(size.y, 0.2);
  EXPECT_EQ(size.z, 0.3);
  // Two of these have a wrong count and "a,b,c" has the right count with bad numbers. Only the
  // option's name is required in the message.
  for (const std::string bad : {"1,2", "1,2,3,4", "a,b,c"}) {
    EXPECT_NE(
      usage_error_of([&] { parse_vector3(bad, "--obb-size"); }).find("--obb-size"),
      std::string::npos)
      << bad;
  }
}

TEST(ValueParsing, ObjectListsArePlanarPairsSeparatedBySemicolons)
{
  const auto two = parse_object_list("0.6,0.8;2,0", "--objects");
  ASSERT_EQ(two.size(), 2u);
  EXPECT_EQ(two[0].x, 0.6);
  EXPECT_EQ(two[0].y, 0.8);
  EXPECT_EQ(two[0].z, 0.0);
  EXPECT_EQ(two[1].x, 2.0);
  EXPECT_EQ(two[1].y, 0.0);
  // A blank list is valid and means no objects, unlike a blank pose, which is an error.
  EXPECT_TRUE(parse_object_list("", "--objects").empty());
  EXPECT_TRUE(parse_object_list("  ", "--objects").empty());

  struct Case
  {
    std::string text;
    std::string expected_in_error;
  };
  // A semicolon at the end is not ignored: "1,2;" has an empty second object and is refused. The
  // message names the object and, for a bad number, its place within that object, so 'a' in
  // "1,2;a,4" is object 2 number 1.
  const std::vector<Case> bad = {
    {"0.6", "--objects object 1: expected 2 comma-separated numbers (x,y), got 1"},
    {"1,2;", "--objects object 2: expected 2"},
    {"1,2;3,4,5", "--objects object 2: expected 2 comma-separated numbers (x,y), got 3"},
    {"1,2;a,4", "--objects object 2 number 1: expected a number, got 'a'"}};
  for (const Case & c : bad) {
    const std::string error = usage_error_of([&] { parse_object_list(c.text, "--objects"); });
    EXPECT_NE(error.find(c.expected_in_error), std::string::npos)
      << "text '" << c.text << "': " << error;
  }
}

TEST(RosNames, ValidNamesOfEveryFormPassAndWrongOnesPointAtTheirFault)
{
  struct Case
  {
    RosNameKind kind;
    std::string name;
    // Empty: valid; else the reason and the caret's index in the name.
    std::string reason;
    // Counted from 0, and not looked at when the reason is empty.
    std::size_t index;
  };
  // The index marks the character that breaks the rule: in "bad//name" the second slash, 4, and in
  // "/x/{y" the brace left open, 3. The kind matters too: "~/objects" is a valid topic, while
  // "~/node" is refused as a node name at its first character.
  const std::vector<Case> cases = {
    {RosNameKind::kTopic, "/detector/objects", "", 0},
    {RosNameKind::kTopic, "detector_2/objects", "", 0},
    {RosNameKind::kTopic, "~/objects", "", 0},
    {RosNameKind::kTopic, "~", "", 0},
    {RosNameKind::kService, "{node}/exception_handle", "", 0},
    {RosNameKind::kAction, "/vantrelo_arm_action/arm_task_center", "", 0},
    {RosNameKind::kNode, "/vantrelo_arm_task_center", "", 0},
    {RosNameKind::kNode, "robot1/arm_2", "", 0},
    {RosNameKind::kTopic, "", "must not be empty", 0},
    {RosNameKind::kAction, "bad//name", "must not contain '//'", 4},
    {RosNameKind::kAction, "/arm/", "must not end with '/'", 4},
    {RosNameKind::kTopic, "/a b", "may hold only letters", 2},
    {RosNameKind::kTopic, "/a/2b", "must not start with a digit", 3},
    {RosNameKind::kTopic, "x~", "'~' is allowed only as the first character", 1},
    {RosNameKind::kTopic, "~x", "'~' must be followed by '/'", 1},
    {RosNameKind::kService, "/{a-b}", "a substitution may hold only", 3},
    {RosNameKind::kService, "/{}", "must not be empty", 2},
    {RosNameKind::kService, "/a}", "'}' without a '{'", 2},
    {RosNameKind::kService, "/x/{y", "'{' without a '}'", 3},
    {RosNameKind::kNode, "~/node", "may hold only letters, digits, '_' and '/'", 0},
    {RosNameKind::kNode, "/ns/", "must not end with '/'", 3}};
  for (const Case & c : cases) {
    const std::string problem = ros_name_problem(c.kind, c.name);
    // Valid names are finished here, because an empty reason would be found in any text and no
    // caret is expected for them.
    if (c.reason.empty()) {
      EXPECT_EQ(problem, "") << c.name;
      continue;
    }
    EXPECT_NE(problem.find(c.reason), std::string::npos) << c.name << ": " << problem;
    // Three spaces stand for the two of indentation and the opening quote. For "/a/2b" with index
    // 3 that makes six spaces, which puts the caret right under the '2'. For an empty name it
    // lands under the closing quote.
    const std::string caret_line = "\n   " + std::string(c.index, ' ') + "^";
    // Name and caret line are searched as one text, so the caret must come directly below the
    // quoted name to line up with it.
    EXPECT_NE(problem.find("  '" + c.name + "'" + caret_line), std::string::npos) << c.name << ":\n"
                                                                                  << problem;
  }
}

}  // namespace
}  // namespace vantrelo_arm_tools
