// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// The statuses the task center's health facts give: level and message of
// each part in the states the node can be in.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "health_statuses.hpp"

using diagnostic_msgs::msg::DiagnosticStatus;
using vantrelo_arm::DetectorHealth;
using vantrelo_arm::FinishedTask;
using vantrelo_arm::HealthFacts;
using vantrelo_arm::HealthStatuses;
using vantrelo_arm::MonitorHealth;
using vantrelo_arm::TreeHealth;

namespace
{

HealthFacts Healthy()
{
  HealthFacts facts;
  facts.node_name = "vantrelo_arm_task_center";
  facts.node_full_name = "/vantrelo_arm_task_center";
  facts.hardware_id = "arm-7";
  facts.tree = TreeHealth::kLoaded;
  facts.tree_file = "/share/behavior_trees/clean_trash.xml";
  facts.monitor = MonitorHealth::kListening;
  facts.monitor_port = 1667;
  facts.action_name = "/vantrelo_arm_action/arm_task_center";
  facts.exception_service = "/exception_handle";
  facts.exception_service_ready = true;
  facts.detector_stale_after_s = 2.0;
  DetectorHealth front;
  front.topic = "/front";
  front.publishers = 1;
  front.messages = 42;
  front.last_message_age_s = 0.05;
  front.rate_hz = 10.0;
  facts.detectors = {front};
  facts.stop_topic = "/robot/stop_topic";
  return facts;
}

// Matches the full status name, prefix included. The result refers into the vector passed in, so
// that vector must outlive its use.
const DiagnosticStatus & Find(
  const std::vector<DiagnosticStatus> & statuses, const std::string & part)
{
  for (const auto & status : statuses) {
    if (status.name == "vantrelo_arm_task_center: " + part) {
      return status;
    }
  }
  // Static, so that the reference returned after a failed search stays valid. A default status has
  // level 0, which equals OK, so the recorded failure is what keeps a missing part from passing.
  static const DiagnosticStatus none;
  ADD_FAILURE() << "no status " << part;
  return none;
}

struct Case
{
  const char * what;
  // Applied to a fresh copy of the healthy facts, so cases do not affect one another and may stand
  // in any order.
  std::function<void(HealthFacts &)> change;
  const char * part;
  uint8_t level;
  const char * message;
};

TEST(HealthStatuses, EachPartsLevelAndMessage)
{
  const Case cases[] = {
    {"tree loaded", [](HealthFacts &) {}, "Behavior tree", DiagnosticStatus::OK, "loaded"},
    {"tree missing",
     [](HealthFacts & f) {
       f.tree = TreeHealth::kMissing;
       f.tree_file = "/share/behavior_trees/x.xml";
       f.tree_problem = "No such file or directory";
       f.monitor = MonitorHealth::kNotOpened;
     },
     "Behavior tree", DiagnosticStatus::ERROR,
     "no tree: /share/behavior_trees/x.xml: No such file or directory"},
    {"no tree, so no monitor",
     [](HealthFacts & f) {
       // The same kNotOpened gives an ERROR here and only a WARN while the tree is still loading:
       // the monitor's status depends on the tree's state too.
       f.tree = TreeHealth::kMissing;
       f.monitor = MonitorHealth::kNotOpened;
       f.monitor_port = 0;
     },
     "Monitor port", DiagnosticStatus::ERROR, "not opened: no tree to monitor"},
    {"tree still loading",
     [](HealthFacts & f) {
       f.tree = TreeHealth::kLoading;
       f.monitor = MonitorHealth::kNotOpened;
     },
     "Monitor port", DiagnosticStatus::WARN, "not opened yet"},
    {"monitor listening", [](HealthFacts &) {}, "Monitor port", DiagnosticStatus::OK,
     "listening on port 1667"},
    {"monitor port taken",
     [](HealthFacts & f) {
       // The port stays at 1667 from the healthy facts, and the failure message names it.
       f.monitor = MonitorHealth::kFailed;
       f.monitor_problem = "Address already in use";
     },
     "Monitor port", DiagnosticStatus::ERROR,
     "port 1667 could not be opened: Address already in use"},
    {"idle before any task", [](HealthFacts &) {}, "Task", DiagnosticStatus::OK, "idle"},
    {"running",
     [](HealthFacts & f) {
       f.task_running = true;
       f.task_mode = 3;
       // Seconds are shown with one decimal, so 2.46 becomes 2.5.
       f.task_running_s = 2.46;
     },
     "Task", DiagnosticStatus::OK, "running task mode 3 for 2.5 s"},
    {"failed task is the task's outcome, not the node's health",
     [](HealthFacts & f) {
       // The fields are success, status code, duration in ms and error text. With an empty error
       // text the message says "failed"; with "boom", as in the next case, it says "ended by an
       // error". The level is OK in both.
       f.last_task = FinishedTask{false, 102501001, 850.0, ""};
     },
     "Task", DiagnosticStatus::OK, "idle; last task failed, status code 102501001"},
    {"task ended by an error",
     [](HealthFacts & f) {
       f.last_task = FinishedTask{false, 102500000, 3.0, "boom"};
     },
     "Task", DiagnosticStatus::OK, "idle; last task ended by an error, status code 102500000"},
    {"exception service served", [](HealthFacts &) {}, "Exception service", DiagnosticStatus::OK,
     "served"},
    {"exception service without server", [](HealthFacts & f) { f.exception_service_ready = false; },
     "Exception service", DiagnosticStatus::WARN,
     "no server: tasks ending with a listed status code will wait"},
    {"detector live", [](HealthFacts &) {}, "Detector /front", DiagnosticStatus::OK,
     "10.0 Hz, last message 0.05 s ago"},
    {"detector at the threshold is still live",
     [](HealthFacts & f) { f.detectors[0].last_message_age_s = 2.0; }, "Detector /front",
     DiagnosticStatus::OK, "10.0 Hz, last message 2.00 s ago"},
    {"detector stale",
     [](HealthFacts & f) {
       // Above the 2.0 s limit, whereas the case before sits exactly on it and is still live. 3.25
       // is exact in binary, and the expected 3.2 is that tie rounded to the even digit.
       f.detectors[0].last_message_age_s = 3.25;
       f.detectors[0].rate_hz = 0.0;
     },
     "Detector /front", DiagnosticStatus::WARN, "stale: no message for 3.2 s (stale after 2.0 s)"},
    {"detector never heard, with a publisher",
     [](HealthFacts & f) {
       // An empty optional stands for "never heard", which an age of 0 could not express. The
       // publisher count stays 1, and that separates this message from "no publisher" in the next
       // case.
       f.detectors[0].last_message_age_s.reset();
       f.detectors[0].messages = 0;
     },
     "Detector /front", DiagnosticStatus::WARN, "no message yet"},
    {"detector without publisher",
     [](HealthFacts & f) {
       f.detectors[0].last_message_age_s.reset();
       f.detectors[0].publishers = 0;
     },
     "Detector /front", DiagnosticStatus::WARN, "no publisher"},
    {"no stop", [](HealthFacts &) {}, "Stop", DiagnosticStatus::OK, "no stop requested"},
    {"stop requested", [](HealthFacts & f) { f.stop_requested = true; }, "Stop",
     DiagnosticStatus::WARN, "stop requested: an object is within the stop threshold"},
  };
  for (const Case & c : cases) {
    SCOPED_TRACE(c.what);
    HealthFacts facts = Healthy();
    c.change(facts);
    const auto statuses = HealthStatuses(facts);
    const DiagnosticStatus & status = Find(statuses, c.part);
    // Cast to int because level is a uint8_t, which gtest would print as a character when the
    // check fails.
    EXPECT_EQ(static_cast<int>(status.level), static_cast<int>(c.level));
    EXPECT_EQ(status.message, c.message);
  }
}

TEST(HealthStatuses, MonitorPortIsNamedOnlyOnceMonitoringWasAttempted)
{
  HealthFacts facts = Healthy();
  // Each temporary vector lives until the end of its full expression, long enough for the
  // reference Find returns; keeping that reference in a variable would leave it dangling. The size
  // is asserted first because the next line indexes values[0].
  ASSERT_EQ(Find(HealthStatuses(facts), "Monitor port").values.size(), 1U);
  EXPECT_EQ(Find(HealthStatuses(facts), "Monitor port").values[0].value, "1667");
  facts.tree = TreeHealth::kMissing;
  facts.monitor = MonitorHealth::kNotOpened;
  facts.monitor_port = 0;
  EXPECT_TRUE(Find(HealthStatuses(facts), "Monitor port").values.empty())
    << "no port 0 for a port never opened";
}

TEST(HealthStatuses, NamesHardwareIdAndValuesFollowTheConventions)
{
  HealthFacts facts = Healthy();
  facts.task_running = true;
  facts.task_mode = 1;
  facts.task_running_s = 0.4;
  // A finished task is set beside a running one, to show that the Task status reports the current
  // run and the last outcome together.
  facts.last_task = FinishedTask{true, 556, 1502.4, ""};
  const auto statuses = HealthStatuses(facts);
  std::vector<std::string> names;
  for (const auto & status : statuses) {
    names.push_back(status.name);
    EXPECT_EQ(status.hardware_id, "arm-7");
  }
  // Compared as a whole vector, so a part that is added, dropped or moved fails the test, not just
  // a renamed one.
  const std::vector<std::string> expected = {
    "vantrelo_arm_task_center: Behavior tree",
    "vantrelo_arm_task_center: Monitor port",
    "vantrelo_arm_task_center: Task",
    "vantrelo_arm_task_center: Exception service",
    "vantrelo_arm_task_center: Detector /front",
    "vantrelo_arm_task_center: Stop"};
  EXPECT_EQ(names, expected);

  // Joining key and value into one string lets a single comparison cover keys, values and their
  // order.
  std::vector<std::string> task_values;
  for (const auto & pair : Find(statuses, "Task").values) {
    task_values.push_back(pair.key + "=" + pair.value);
  }
  // The count of tasks is 0 although a last task is given, since the facts carry the two
  // separately and the count was left at its default. The duration of 1502.4 ms is shown without
  // decimals, as 1502.
  const std::vector<std::string> expected_task_values = {
    "node=/vantrelo_arm_task_center",
    "action=/vantrelo_arm_action/arm_task_center",
    "state=running",
    "task mode=1",
    "running for (s)=0.4",
    "tasks run=0",
    "last outcome=success",
    "last status code=556",
    "last duration (ms)=1502"};
  EXPECT_EQ(task_values, expected_task_values);

  std::vector<std::string> detector_values;
  for (const auto & pair : Find(statuses, "Detector /front").values) {
    detector_values.push_back(pair.key + "=" + pair.value);
  }
  // The rate is written with one decimal and the age with two, so 10.0 and 0.05 are compared as
  // exact text.
  const std::vector<std::string> expected_detector_values = {
    "topic=/front", "publishers=1", "messages=42", "rate (Hz)=10.0", "last message age (s)=0.05"};
  EXPECT_EQ(detector_values, expected_detector_values);
}

}  // namespace
