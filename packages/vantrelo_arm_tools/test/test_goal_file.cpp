// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// Goal files: the message's own field names fill an ArmTaskDecision goal, and
// every kind of mistake is refused with the file, line and key in the error.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "goal_file.hpp"
#include "usage_error.hpp"

namespace vantrelo_arm_tools
{
namespace
{

// Checks goal files at two levels: goal_from_yaml gets YAML text and a name to use in its
// messages, and load_goal_file gets a path and must also refuse what it cannot or should not read.
// Accepted input is checked through the fields of the returned goal. Refused input must throw
// UsageError, whose text is searched for the expected part. usage_error_of turns that exception
// into a string, empty when the text was accepted, so a mistake that slips through fails the
// search; an exception of another type fails the test.
std::string usage_error_of(const std::string & yaml)
{
  try {
    goal_from_yaml(yaml, "goal.yaml");
  } catch (const UsageError & error) {
    return error.what();
  }
  return "";
}

// Gives the three poses in the three accepted forms: nested mappings, a list of three numbers and
// a list of seven.
TEST(GoalFile, FillsEveryFieldFromTheMessageKeys)
{
  // In the seven-number form the quaternion follows the position as qx, qy, qz, qw, so [1, 2, 3,
  // 0, 1, 0, 0] has y = 1 and w = 0. The 255 for class_id is the largest value its range allows.
  const ArmTaskGoal goal = goal_from_yaml(
    "goal_seq: 7\n"
    "task_mode: 2\n"
    "aim_trash_info:\n"
    "  class_id: 255\n"
    "  location: 4\n"
    "  mainaxis_type: 1\n"
    "  is_transparent: true\n"
    "  map_pose:\n"
    "    position: {x: 1.5, y: -2, z: 0.25}\n"
    "    orientation: {x: 0, y: 0, z: 0.6, w: 0.8}\n"
    "  grab_pose: [0.1, 0.2, 0.3]\n"
    "  obb_pose: [1, 2, 3, 0, 1, 0, 0]\n"
    "  obb_size: {x: 0.05, y: 0.06, z: 0.2}\n",
    "goal.yaml");
  EXPECT_EQ(goal.goal_seq, 7u);
  EXPECT_EQ(goal.task_mode, 2);
  const auto & trash = goal.aim_trash_info;
  EXPECT_EQ(trash.class_id, 255);
  EXPECT_EQ(trash.location, 4);
  EXPECT_EQ(trash.mainaxis_type, 1);
  EXPECT_TRUE(trash.is_transparent);
  // Exact comparison of floating-point values works here because the text and the literal name the
  // same decimal number and nothing is computed in between.
  EXPECT_EQ(trash.map_pose.position.x, 1.5);
  EXPECT_EQ(trash.map_pose.position.y, -2.0);
  EXPECT_EQ(trash.map_pose.position.z, 0.25);
  EXPECT_EQ(trash.map_pose.orientation.z, 0.6);
  EXPECT_EQ(trash.map_pose.orientation.w, 0.8);
  EXPECT_EQ(trash.grab_pose.position.z, 0.3);
  // grab_pose gave a position alone, so its orientation must be the identity rotation with w = 1,
  // not all zeros, which is no rotation at all.
  EXPECT_EQ(trash.grab_pose.orientation.w, 1.0);
  EXPECT_EQ(trash.obb_pose.position.x, 1.0);
  EXPECT_EQ(trash.obb_pose.orientation.y, 1.0);
  // Differs from the default of 1, which proves the seventh number was read and not skipped.
  EXPECT_EQ(trash.obb_pose.orientation.w, 0.0);
  EXPECT_EQ(trash.obb_size.x, 0.05);
  EXPECT_EQ(trash.obb_size.z, 0.2);
}

TEST(GoalFile, KeysLeftOutKeepTheMessageDefaults)
{
  // The list holds string literals; each becomes a std::string of its own for the loop. An empty
  // document and an empty mapping both count as a goal with nothing set.
  for (const std::string yaml :
       {"", "{}", "task_mode: 3\n", "aim_trash_info: {map_pose: {position: {y: 2}}}\n"}) {
    const ArmTaskGoal goal = goal_from_yaml(yaml, "goal.yaml");
    // Fields compared with this follow the message definition if its defaults change. task_mode is
    // left out of the loop because one of the texts sets it, and position.y for the same reason;
    // both are checked after it.
    const ArmTaskGoal defaults;
    EXPECT_EQ(goal.goal_seq, defaults.goal_seq) << yaml;
    EXPECT_EQ(goal.aim_trash_info.class_id, defaults.aim_trash_info.class_id) << yaml;
    EXPECT_FALSE(goal.aim_trash_info.is_transparent) << yaml;
    EXPECT_EQ(goal.aim_trash_info.map_pose.position.x, 0.0) << yaml;
    // The last text opens map_pose but gives no orientation, so filling part of a pose must not
    // clear the rest of it.
    EXPECT_EQ(goal.aim_trash_info.map_pose.orientation.w, 1.0) << yaml;
    EXPECT_EQ(goal.aim_trash_info.obb_size.z, 0.0) << yaml;
  }
  EXPECT_EQ(goal_from_yaml("task_mode: 3\n", "goal.yaml").task_mode, 3);
  EXPECT_EQ(
    goal_from_yaml("aim_trash_info: {map_pose: {position: {y: 2}}}\n", "goal.yaml")
      .aim_trash_info.map_pose.position.y,
    2.0);
}

// Keys are named by their full path from the top level, so the two x keys of a pose can be told
// apart.
TEST(GoalFile, RefusesMistakesNamingLineAndKey)
{
  struct Case
  {
    std::string yaml;
    std::string expected_in_error;
  };
  const std::vector<Case> cases = {
    {"task_mode: 1\ntask_mod: 2\n",
     "goal.yaml line 2: task_mod: unknown key (expected one of aim_trash_info, goal_seq, "
     "task_mode)"},
    {"aim_trash_info:\n  class_id: 300\n",
     "goal.yaml line 2: aim_trash_info.class_id: expected an integer in 0..255, got '300'"},
    {"aim_trash_info:\n  location: -1\n",
     "aim_trash_info.location: expected an integer in 0..255, got '-1'"},
    {"task_mode: 1.5\n",
     "goal.yaml line 1: task_mode: expected an integer in -2147483648..2147483647, got '1.5'"},
    {"goal_seq: -1\n", "goal_seq: expected an integer in 0..4294967295, got '-1'"},
    {"aim_trash_info: {is_transparent: maybe}\n",
     "aim_trash_info.is_transparent: expected true or false, got 'maybe'"},
    {"aim_trash_info:\n  map_pose: [1, 2, 3, 4, 5]\n",
     "goal.yaml line 2: aim_trash_info.map_pose: expected a list [x, y, z(, qx, qy, qz, qw)], got "
     "5 numbers"},
    {"aim_trash_info:\n  map_pose:\n    position: {x: abc}\n",
     "goal.yaml line 3: aim_trash_info.map_pose.position.x: expected a number, got 'abc'"},
    {"aim_trash_info:\n  map_pose:\n    orientation: {q: 1}\n",
     "aim_trash_info.map_pose.orientation.q: unknown key (expected one of w, x, y, z)"},
    {"aim_trash_info: {obb_size: [1, 2]}\n",
     "aim_trash_info.obb_size: expected a list [x, y, z], got 2 numbers"},
    {"aim_trash_info: {grab_pose: [1, 2, .nan]}\n",
     "aim_trash_info.grab_pose[2]: expected a number, got '.nan'"},
    {"task_mode: 1\ntask_mode: 2\n", "goal.yaml line 2: task_mode: key given twice"},
    {"task_mode: [1, 2]\n", "task_mode: expected a single value, got a list or a mapping"},
    {"- task_mode: 1\n", "goal.yaml line 1: top level: expected a mapping of keys"},
    {"aim_trash_info: 3\n", "aim_trash_info: expected a mapping of keys"},
    {"task_mode: [1\n", "goal.yaml: not valid YAML"}};
  for (const Case & c : cases) {
    const std::string error = usage_error_of(c.yaml);
    EXPECT_NE(error.find(c.expected_in_error), std::string::npos) << "yaml:\n"
                                                                  << c.yaml << "error: " << error;
  }
}

TEST(GoalFile, ReadsAFileAndRefusesOneThatCannotBeRead)
{
  // Named after the process id so that parallel test processes do not share the file.
  const std::string path =
    ::testing::TempDir() + "armctl_goal_" + std::to_string(::getpid()) + ".yaml";
  {
    std::ofstream file(path);
    file << "task_mode: 5\naim_trash_info: {class_id: 9}\n";
  }
  const ArmTaskGoal goal = load_goal_file(path);
  EXPECT_EQ(goal.task_mode, 5);
  EXPECT_EQ(goal.aim_trash_info.class_id, 9);
  // Removed here on purpose, not just to clean up: the loop below uses the same path as its
  // example of a missing file.
  std::remove(path.c_str());

  // A missing file and a directory must both be reported as unreadable. The search stops at the
  // quoted path, so the reason after it is left open.
  for (const std::string & unreadable : {path, ::testing::TempDir()}) {
    try {
      load_goal_file(unreadable);
      // ADD_FAILURE records the failure and goes on, so the other path is still tried; FAIL would
      // leave the test.
      ADD_FAILURE() << "no error for " << unreadable;
    } catch (const UsageError & error) {
      EXPECT_NE(
        std::string(error.what()).find("--file: cannot read goal file '" + unreadable + "'"),
        std::string::npos)
        << error.what();
    }
  }
}

TEST(GoalFile, RefusesFilesNoGoalFileIsWithoutReadingThem)
{
  const std::string base = ::testing::TempDir() + "armctl_goal_" + std::to_string(::getpid());
  const std::string fifo = base + ".fifo";
  // ASSERT, because the FIFO row means nothing if the FIFO was not created. Nobody opens it for
  // writing, which is what makes a plain open for reading block.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string large = base + "_large.yaml";
  {
    // Valid YAML (one comment), just too much of it.
    std::ofstream file(large);
    // 14 bytes before the filler, 1048576 of filler and a newline make 1048591 bytes, 15 above the
    // limit.
    file << "task_mode: 1\n#" << std::string(1024 * 1024, 'x') << "\n";
  }
  struct Case
  {
    std::string path;
    std::string expected_in_error;
  };
  // /dev/zero never ends and a FIFO without a writer blocks the open: both
  // used to hang (the first while growing without bound).
  const std::vector<Case> cases{
    {"/dev/zero", "--file: cannot read goal file '/dev/zero': not a regular file"},
    {fifo, "--file: cannot read goal file '" + fifo + "': not a regular file"},
    {::testing::TempDir(),
     "--file: cannot read goal file '" + ::testing::TempDir() + "': not a regular file"},
    {large, "--file: cannot read goal file '" + large + "': larger than 1048576 bytes"},
  };
  // Every row must end in a UsageError. If the loader opened the FIFO with a plain blocking open,
  // the test would hang here instead of failing.
  for (const Case & c : cases) {
    try {
      load_goal_file(c.path);
      ADD_FAILURE() << "no error for " << c.path;
    } catch (const UsageError & error) {
      EXPECT_NE(std::string(error.what()).find(c.expected_in_error), std::string::npos)
        << error.what();
    }
  }
  std::remove(fifo.c_str());
  std::remove(large.c_str());
}

// Ties the example to the code: a renamed key or a tightened range that breaks it shows up here.
// Editing these values in the example means editing them here too.
TEST(GoalFile, ShippedExampleIsAValidGoal)
{
  const ArmTaskGoal goal = load_goal_file(EXAMPLE_GOAL_FILE);
  EXPECT_EQ(goal.task_mode, 1);
  EXPECT_EQ(goal.aim_trash_info.class_id, 3);
  EXPECT_EQ(goal.aim_trash_info.grab_pose.position.x, 0.5);
  EXPECT_EQ(goal.aim_trash_info.obb_size.z, 0.2);
}

}  // namespace
}  // namespace vantrelo_arm_tools
