// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// Whether a command line leaves the node's lines on /rosout, by rcl's rules.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rosout_arguments.hpp"

namespace
{

struct ArgumentsCase
{
  std::vector<std::string> arguments;
  bool enabled;
};

TEST(RosoutArguments, OnlyFlagsInsideRosArgsCountAndTheLastOneWins)
{
  const std::vector<ArgumentsCase> cases = {
    {{}, true},
    {{"--ros-args"}, true},
    {{"--ros-args", "--disable-rosout-logs"}, false},
    {{"--ros-args", "--disable-rosout-logs", "--enable-rosout-logs"}, true},
    {{"--ros-args", "--enable-rosout-logs", "--ros-args", "--disable-rosout-logs"}, false},
    {{"--ros-args", "--params-file", "p.yaml", "-r", "a:=b", "--disable-rosout-logs"}, false},
    // Outside a --ros-args section the flag is the program's own argument.
    {{"--disable-rosout-logs"}, true},
    {{"--ros-args", "--", "--disable-rosout-logs"}, true},
    {{"--ros-args", "--", "x", "--ros-args", "--disable-rosout-logs"}, false},
    // The value of a flag that takes one is not a flag.
    {{"--ros-args", "--params-file", "--disable-rosout-logs"}, true},
    {{"--ros-args", "-p", "--disable-rosout-logs"}, true},
    {{"--ros-args", "--log-level", "--disable-rosout-logs"}, true},
    {{"--ros-args", "-e", "--disable-rosout-logs"}, true},
    // Other logging flags leave it alone.
    {{"--ros-args", "--disable-stdout-logs", "--disable-external-lib-logs"}, true},
  };
  for (const ArgumentsCase & c : cases) {
    std::vector<const char *> argv{"arm_task_center_process"};
    std::string shown;
    for (const std::string & argument : c.arguments) {
      argv.push_back(argument.c_str());
      shown += " " + argument;
    }
    EXPECT_EQ(
      vantrelo_arm::RosoutLogsEnabled(static_cast<int>(argv.size()), argv.data()), c.enabled)
      << shown;
  }
}

}  // namespace
