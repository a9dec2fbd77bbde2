// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// The node's own lines on /rosout, as rqt_console gets them: the
// arm_task_center executable runs a task, a subscriber in this process
// compares /rosout with the node's standard output.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "rosout_listener.hpp"
#include "vantrelo_arm_test_support/node_process_test.hpp"

using namespace std::chrono_literals;
using test_support::ExpectedLine;
using test_support::Log;
using test_support::TestTaskMode;

namespace
{

constexpr char kNodeName[] = "vantrelo_arm_task_center";

class RosoutLines : public test_support::NodeProcessTest
{
protected:
  // As StartNode, with more ROS arguments and another facility level.
  void StartNodeWith(const std::vector<std::string> & ros_arguments, const std::string & level)
  {
    auto environment = setup_.Environment();
    environment["SPDLOG_LEVEL"] = level;
    node_ = std::make_unique<test_support::ChildProcess>(
      NODE_EXECUTABLE, setup_.NodeArguments(ros_arguments), environment);
    // Above info, "load BehaviorTree success!" is not shown: the action
    // server tells that the node is up.
    ASSERT_TRUE(peer_.WaitForActionServer(15s)) << node_->Stderr();
  }

  // A task whose run logs at INFO, WARN and ERROR: a listed status code and
  // an exception service that answers false. Returns once the run's last
  // line at `level` or above is on stdout.
  void RunTask(const std::string & level)
  {
    peer_.ServeExceptionHandling(false, 0ms);
    const auto outcome = peer_.SendGoal(TestTaskMode::kSucceedsWith555, 4, 20s);
    ASSERT_TRUE(outcome.result_received);
    ASSERT_TRUE(node_->WaitForLineContaining("[ERROR] ExceptionHandleSrv failed.", 5s));
    if (level == "debug" || level == "info") {
      const std::string closing = "[INFO] " + std::string(65, '=');
      ASSERT_TRUE(node_->WaitForLine(
        [&closing](const std::string & line) {
          return line.size() >= closing.size() &&
                 line.compare(line.size() - closing.size(), closing.size(), closing) == 0;
        },
        5s));
    }
  }

  std::vector<ExpectedLine> FacilityLinesOnStdout() const
  {
    std::vector<ExpectedLine> lines;
    for (const std::string & line : node_->StdoutLines()) {
      if (auto expected = test_support::ExpectedOnRosout(line)) {
        lines.push_back(*expected);
      }
    }
    return lines;
  }

  test_support::RosoutListener listener_{kNodeName};
};

struct LevelCase
{
  const char * name;
  const char * spdlog_level;
  std::uint8_t lowest_sent;
};

class RosoutAtLevel : public RosoutLines, public ::testing::WithParamInterface<LevelCase>
{
};

TEST_P(RosoutAtLevel, TaskLinesArriveInOrderWithLevelsAndCallSites)
{
  const auto started = std::chrono::system_clock::now();
  StartNodeWith({}, GetParam().spdlog_level);
  RunTask(GetParam().spdlog_level);

  const std::vector<ExpectedLine> expected = FacilityLinesOnStdout();
  ASSERT_FALSE(expected.empty());
  for (const ExpectedLine & line : expected) {
    ASSERT_GE(line.level, GetParam().lowest_sent) << line.text;
  }
  EXPECT_TRUE(listener_.WaitForFacilityLines(expected.size(), 5s));
  const std::vector<Log> received = listener_.FacilityLines();
  ASSERT_GE(received.size(), expected.size());

  // The detector callbacks and the proximity worker log beside the task, in
  // threads of their own and on after the snapshot of stdout: their lines are
  // compared by text, those of the task's road in order.
  const auto is_proximity = [](const std::string & file) {
    return file.find("proximity_monitor.cpp") != std::string::npos;
  };
  std::vector<ExpectedLine> task_expected;
  std::vector<std::string> proximity_texts;
  for (const ExpectedLine & line : expected) {
    if (
      line.text.rfind("Index: ", 0) == 0 || line.text.rfind("env_detect_stop_ = ", 0) == 0 ||
      line.text == "Obejects in area detected !") {
      proximity_texts.push_back(line.text);
    } else {
      task_expected.push_back(line);
    }
  }
  std::vector<Log> task_received;
  for (const Log & line : received) {
    if (is_proximity(line.file)) {
      EXPECT_EQ(line.level, Log::DEBUG) << line.msg;
      EXPECT_NE(
        std::find(proximity_texts.begin(), proximity_texts.end(), line.msg), proximity_texts.end())
        << line.msg;
    } else {
      task_received.push_back(line);
    }
  }
  if (task_received.size() != task_expected.size()) {
    for (const Log & line : task_received) {
      std::cerr << "received: " << line.msg << "\n";
    }
  }
  ASSERT_EQ(task_received.size(), task_expected.size());
  for (std::size_t i = 0; i < task_expected.size(); ++i) {
    SCOPED_TRACE("line " + std::to_string(i) + ": " + task_expected[i].text);
    EXPECT_EQ(task_received[i].msg, task_expected[i].text);
    EXPECT_EQ(task_received[i].level, task_expected[i].level);
  }
  const auto now = std::chrono::system_clock::now();
  for (const Log & line : received) {
    SCOPED_TRACE(line.msg);
    EXPECT_TRUE(std::filesystem::is_regular_file(line.file)) << line.file;
    EXPECT_FALSE(line.function.empty());
    EXPECT_GT(line.line, 0U);
    const auto stamp = std::chrono::system_clock::time_point(
      std::chrono::seconds(line.stamp.sec) + std::chrono::nanoseconds(line.stamp.nanosec));
    EXPECT_GE(stamp, started - 1s);
    EXPECT_LE(stamp, now + 1s);
  }

  // Each level of the run, with the function and file that logged it.
  struct Site
  {
    const char * text;
    std::uint8_t level;
    const char * function;
    const char * file;
  };
  const std::vector<Site> sites = {
    {"Received goal request: task_mode: 3", Log::INFO, "handle_goal", "goal_admission.cpp"},
    {"Arm task succeed to compelte.", Log::INFO, "execute", "task_run.cpp"},
    {"Waiting ExceptionHandleSrv to complete.", Log::WARN, "WaitForExceptionHandling",
     "task_run.cpp"},
    {"ExceptionHandleSrv failed.", Log::ERROR, "ReqExceptionHandleCallback", "task_run.cpp"},
  };
  for (const Site & site : sites) {
    std::size_t found = 0;
    for (const Log & line : task_received) {
      if (line.msg == site.text) {
        ++found;
        EXPECT_EQ(line.level, site.level) << site.text;
        EXPECT_EQ(line.function, site.function) << site.text;
        EXPECT_TRUE(
          line.file.size() >= std::string(site.file).size() &&
          line.file.compare(
            line.file.size() - std::string(site.file).size(), std::string::npos, site.file) == 0)
          << site.text << ": " << line.file;
      }
    }
    EXPECT_EQ(found, site.level >= GetParam().lowest_sent ? 1U : 0U) << site.text;
  }
}

INSTANTIATE_TEST_SUITE_P(
  Levels, RosoutAtLevel,
  ::testing::Values(
    LevelCase{"Debug", "debug", Log::DEBUG},
    // Lines below the facility's level stay off /rosout too.
    LevelCase{"Warning", "warning", Log::WARN}),
  [](const auto & info) { return std::string(info.param.name); });

TEST_F(RosoutLines, DisableRosoutLogsSilencesThemWhileStdoutKeepsThem)
{
  StartNodeWith({"--disable-rosout-logs"}, "debug");
  RunTask("debug");
  ASSERT_FALSE(FacilityLinesOnStdout().empty());
  EXPECT_EQ(Count("[ERROR] ExceptionHandleSrv failed."), 1U);

  // The listener joined before the node started and keeps what was sent
  // before (transient local): nothing came in the whole run.
  EXPECT_FALSE(listener_.WaitForFacilityLines(1, 1s));
}

}  // namespace
