// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// armctl's command line itself: help for every verb, and every kind of wrong
// input refused with exit code 2 and a message naming it, before any ROS
// communication starts.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "armctl_run.hpp"
#include "process_test_support/child_process.hpp"

namespace vantrelo_arm_tools
{
namespace test
{
namespace
{

using namespace std::chrono_literals;

std::string joined(const ArmctlOutcome & outcome)
{
  std::string text;
  for (const auto & line : outcome.lines) {
    text += line + "\n";
  }
  return text;
}

TEST(ArmctlUsage, HelpOfEveryVerbExitsZeroAndListsItsOptions)
{
  struct Case
  {
    std::vector<std::string> arguments;
    std::vector<std::string> mentioned;
  };
  const std::vector<Case> cases = {
    {{"--help"}, {"send-goal", "objects", "exception-service", "echo", "Exit codes"}},
    {{"send-goal", "--help"},
     {"--action", "/vantrelo_arm_action/arm_task_center", "--file", "--task-mode", "--class-id",
      "--location", "--mainaxis-type", "--transparent", "--map-pose", "--grab-pose", "--obb-pose",
      "--obb-size", "--wait-server", "--timeout", "--cancel-after", "Exit codes"}},
    {{"objects", "--help"},
     {"--topic", "--rate", "--object", "--objects", "--duration", "--count"}},
    {{"exception-service", "--help"},
     {"--service", "/exception_handle", "--answer", "--delay", "--count"}},
    {{"echo", "--help"},
     {"/vantrelo_arm/task_center_status", "--stop-topic", "/robot/stop_topic", "--exception-topic",
      "--no-status", "--duration"}}};
  for (const Case & c : cases) {
    const ArmctlOutcome outcome = run_armctl(c.arguments, 30s);
    EXPECT_EQ(outcome.exit_code, 0) << c.arguments[0] << "\n" << outcome.error_text;
    const std::string help = joined(outcome);
    for (const auto & text : c.mentioned) {
      EXPECT_NE(help.find(text), std::string::npos) << "'" << text << "' missing in:\n" << help;
    }
  }
}

TEST(ArmctlUsage, WrongInputExitsTwoNamingWhatWasWrong)
{
  const std::string bad_yaml =
    ::testing::TempDir() + "armctl_bad_" + std::to_string(::getpid()) + ".yaml";
  {
    std::ofstream file(bad_yaml);
    file << "task_mode: 1\naim_trash_info:\n  class_id: 300\n";
  }
  struct Case
  {
    std::vector<std::string> arguments;
    std::string expected_in_stderr;
  };
  const std::vector<Case> cases = {
    {{},
     "a subcommand is required: send-goal, objects, exception-service, echo, param, status or "
     "tree"},
    {{"fly"}, "The following argument was not expected: fly"},
    {{"send-goal", "--bogus"}, "--bogus"},
    {{"send-goal", "--class-id", "300"}, "--class-id"},
    {{"send-goal", "--task-mode", "x"}, "--task-mode"},
    {{"send-goal", "--map-pose", "1,2"}, "--map-pose: expected 3 or 7 comma-separated numbers"},
    {{"send-goal", "--obb-size", "1,2,z"}, "--obb-size number 3: expected a number, got 'z'"},
    {{"send-goal", "--file", "/nonexistent/goal.yaml"},
     "--file: cannot read goal file '/nonexistent/goal.yaml'"},
    {{"send-goal", "--file", "/dev/zero"},
     "--file: cannot read goal file '/dev/zero': not a regular file"},
    {{"send-goal", "--file", bad_yaml},
     bad_yaml + " line 3: aim_trash_info.class_id: expected an integer in 0..255, got '300'"},
    {{"send-goal", "--timeout", "-1"}, "--timeout"},
    {{"objects"}, "--topic is required"},
    {{"objects", "--topic", "/t", "--rate", "0"}, "--rate"},
    {{"objects", "--topic", "/t", "--objects", "1,2;3"},
     "--objects object 2: expected 2 comma-separated numbers (x,y), got 1"},
    {{"objects", "--topic", "/t", "--object", "a,b"},
     "--object 1 number 1: expected a number, got 'a'"},
    {{"exception-service", "--answer", "perhaps"}, "--answer"},
    {{"echo", "--duration", "soon"}, "--duration"},
    {{"echo", "--ros-args", "-p"}, "bad ROS arguments"}};
  for (const Case & c : cases) {
    const ArmctlOutcome outcome = run_armctl(c.arguments, 30s);
    std::string command = "armctl";
    for (const auto & argument : c.arguments) {
      command += " " + argument;
    }
    EXPECT_EQ(outcome.exit_code, 2) << command << "\n" << outcome.error_text;
    EXPECT_NE(outcome.error_text.find(c.expected_in_stderr), std::string::npos)
      << command << "\nstderr: " << outcome.error_text;
    EXPECT_TRUE(outcome.lines.empty()) << command << "\nstdout: " << joined(outcome);
  }
  std::remove(bad_yaml.c_str());
}

}  // namespace
}  // namespace test
}  // namespace vantrelo_arm_tools
