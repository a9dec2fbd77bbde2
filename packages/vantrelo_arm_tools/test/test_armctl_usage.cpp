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

// Runs armctl through run_armctl with tables of argument lists and compares exit code, stdout and
// stderr with what each row expects. Help output is taken from stdout, whose lines joined() puts
// back into one text so a search can cover it. Refused input must leave stdout empty and put its
// message on stderr. The checks look for substrings, so wording around the expected text may
// change freely. They are EXPECTs inside loops, so one failing row does not hide the rows after
// it.
std::string joined(const ArmctlOutcome & outcome)
{
  std::string text;
  for (const auto & line : outcome.lines) {
    text += line + "\n";
  }
  return text;
}

// Compares help by the names it mentions, not by its full text, so rewording a description passes
// while dropping or renaming a listed option fails. Default names such as /exception_handle are in
// the table too, so changing a default means changing this test.
TEST(ArmctlUsage, HelpOfEveryVerbExitsZeroAndListsItsOptions)
{
  struct Case
  {
    // Must hold at least one argument, because the failure message below reads arguments[0].
    std::vector<std::string> arguments;
    std::vector<std::string> mentioned;
  };
  // The first row covers the top-level help, the others one subcommand each. A new option is not
  // noticed by itself: it needs its own entry here.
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
    // Joined once per run, then searched for each expected text. The full help is printed on
    // failure, since the missing name alone would not show what was printed instead.
    const std::string help = joined(outcome);
    for (const auto & text : c.mentioned) {
      EXPECT_NE(help.find(text), std::string::npos) << "'" << text << "' missing in:\n" << help;
    }
  }
}

// Covers three kinds of refusal: arguments the parser does not know, values outside their range or
// syntax, and options missing from an otherwise valid command. A new check in armctl gets a row
// here with the smallest command that triggers it.
TEST(ArmctlUsage, WrongInputExitsTwoNamingWhatWasWrong)
{
  // The process id keeps test processes that run at the same time from writing to the same file.
  const std::string bad_yaml =
    ::testing::TempDir() + "armctl_bad_" + std::to_string(::getpid()) + ".yaml";
  {
    std::ofstream file(bad_yaml);
    file << "task_mode: 1\naim_trash_info:\n  class_id: 300\n";
  }
  struct Case
  {
    std::vector<std::string> arguments;
    // A part of stderr, not all of it. Some rows give just the option name, which leaves the rest
    // of the wording open.
    std::string expected_in_stderr;
  };
  // Carets are checked by column: two spaces of indent and the opening quote come before the
  // value, so the caret follows 3 + index spaces. The blank in '/robot/stop topic' has index 11,
  // hence 14 spaces; the second slash of 'bad//name' has index 4, hence 7. Several send-goal rows
  // give neither --task-mode nor --file and still expect the complaint about their bad value, so
  // that complaint must not be replaced by the one about the missing goal. Objects and numbers in
  // list options are counted from 1.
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
    {{"send-goal"}, "send-goal needs --task-mode N or --file GOAL.yaml"},
    {{"send-goal", "--timeout", "-1"}, "--timeout: must be ≥ 0, got '-1'"},
    {{"send-goal", "--cancel-after", "0"}, "--cancel-after: must be > 0, got '0'"},
    {{"send-goal", "--class-id", "256"}, "--class-id: must be from 0 to 255, got '256'"},
    {{"send-goal", "--goal-seq", "-1"}, "--goal-seq: must be from 0 to 4294967295, got '-1'"},
    {{"send-goal", "--task-mode", "1", "--action", "bad//name"},
     "--action: Invalid action name: must not contain '//':\n  'bad//name'\n       ^"},
    {{"send-goal", "--task-mode", "1", "--action", "/arm/"},
     "Invalid action name: must not end with '/':\n  '/arm/'\n       ^"},
    {{"echo", "--stop-topic", "/robot/stop topic"},
     "--stop-topic: Invalid topic name: may hold only letters, digits, '_', '/', a leading '~' and "
     "{substitutions}:\n  '/robot/stop topic'\n" +
       std::string(14, ' ') + "^"},
    {{"echo", "--exception-topic", "/a/~b"}, "'~' is allowed only as the first character"},
    {{"objects", "--topic", "/detector/1st"},
     "--topic: Invalid topic name: a part of the name must not start with a digit"},
    {{"exception-service", "--service", "/x{y"}, "Invalid service name: '{' without a '}'"},
    {{"param", "list", "/bad//node"}, "Invalid node name: must not contain '//'"},
    {{"status", "--node", "/arm~"},
     "Invalid node name: may hold only letters, digits, '_' and '/'"},
    {{"status", "--window", "0.1"}, "--window: must be from 0.5 to 60, got '0.1'"},
    {{"status", "--monitor-port", "0"}, "--monitor-port: must be from 1 to 65535, got '0'"},
    {{"tree", "--port", "70000"}, "--port: must be from 1 to 65535, got '70000'"},
    {{"tree", "--timeout", "0"}, "--timeout: must be > 0, got '0'"},
    {{"tree", "--listen", "127.0.0.1:8668"}, "tree: --listen sets where --serve serves the page"},
    {{"param", "list", "/n", "--timeout", "-2"}, "--timeout: must be > 0, got '-2'"},
    {{"objects"}, "--topic is required"},
    {{"objects", "--topic", "/t", "--rate", "0"}, "--rate: must be > 0, got '0'"},
    {{"objects", "--topic", "/t", "--count", "-3"}, "--count: must be ≥ 0, got '-3'"},
    {{"objects", "--topic", "/t", "--count", "1.5"}, "--count: must be a whole number ≥ 0"},
    {{"objects", "--topic", "/t", "--wait-subscribers", "-1"}, "--wait-subscribers: must be ≥ 0"},
    {{"objects", "--topic", "/t", "--duration", "-1"}, "--duration: must be ≥ 0, got '-1'"},
    {{"objects", "--topic", "/t", "--objects", "1,2;3"},
     "--objects object 2: expected 2 comma-separated numbers (x,y), got 1"},
    {{"objects", "--topic", "/t", "--object", "a,b"},
     "--object 1 number 1: expected a number, got 'a'"},
    {{"exception-service", "--answer", "perhaps"}, "--answer"},
    {{"exception-service", "--count", "-1"}, "--count: must be ≥ 0, got '-1'"},
    {{"exception-service", "--delay", "-0.5"}, "--delay: must be ≥ 0, got '-0.5'"},
    {{"echo", "--duration", "soon"}, "--duration: must be a number ≥ 0, got 'soon'"},
    {{"echo", "--ros-args", "-p"}, "bad ROS arguments"}};
  for (const Case & c : cases) {
    const ArmctlOutcome outcome = run_armctl(c.arguments, 30s);
    // Rebuilt as a readable command line for the failure messages. The row without arguments gives
    // plain "armctl", so nothing here may index into the arguments.
    std::string command = "armctl";
    for (const auto & argument : c.arguments) {
      command += " " + argument;
    }
    // Exit code and message are checked separately: a crash or another error code fails here even
    // if the expected text was printed.
    EXPECT_EQ(outcome.exit_code, 2) << command << "\n" << outcome.error_text;
    EXPECT_NE(outcome.error_text.find(c.expected_in_stderr), std::string::npos)
      << command << "\nstderr: " << outcome.error_text;
    // A script reading armctl's stdout must not get part of an answer from a command that was
    // refused.
    EXPECT_TRUE(outcome.lines.empty()) << command << "\nstdout: " << joined(outcome);
    // CLI11's own range checks print a double's limit with all its 309 digits.
    EXPECT_EQ(outcome.error_text.find("1797693"), std::string::npos) << command;
  }
  // Removed after the loop because one of the rows makes armctl read it.
  std::remove(bad_yaml.c_str());
}

}  // namespace
}  // namespace test
}  // namespace vantrelo_arm_tools
