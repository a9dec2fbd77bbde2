// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// The on-change arrays of the node's diagnostics, in the test's own process:
// the node that owns them is never spun, so its once-a-second timer never
// fires and every array that arrives was sent at once by a change.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <diagnostic_msgs/msg/diagnostic_array.hpp>
#include <functional>
#include <memory>
#include <mutex>
#include <rclcpp/rclcpp.hpp>
#include <string>
#include <thread>
#include <vantrelo_protocol/msg/object_list.hpp>
#include <vector>

#include "task_center_diagnostics.hpp"

using namespace std::chrono_literals;
using diagnostic_msgs::msg::DiagnosticArray;
using diagnostic_msgs::msg::DiagnosticStatus;

namespace
{

// Reports changes directly to a TaskCenterDiagnostics and checks which of them put an array on
// /diagnostics, and what it says. A listener node, spun by its own thread, appends each array to
// arrays_ under mutex_ and wakes the waiting test; the reporting node is not spun. SetUp must
// first get one array through and then let the traffic settle, because the test compares counts
// taken before and after each report. Stray arrays would therefore be mistaken for the result of a
// step.
class OnChange : public ::testing::Test
{
protected:
  void SetUp() override
  {
    listener_ = std::make_shared<rclcpp::Node>("on_change_listener");
    subscription_ = listener_->create_subscription<DiagnosticArray>(
      "/diagnostics", rclcpp::QoS(10), [this](const DiagnosticArray & array) {
        std::lock_guard<std::mutex> lock(mutex_);
        arrays_.push_back(array);
        arrived_.notify_all();
      });
    executor_.add_node(listener_);
    spinner_ = std::thread([this] {
      // The 50 ms timeout bounds how long a quiet executor blocks, so the loop sees stop_ soon
      // after TearDown sets it.
      while (!stop_) {
        executor_.spin_once(50ms);
      }
    });

    reporter_ = std::make_shared<rclcpp::Node>("vantrelo_arm_task_center");
    // The callback is empty because no detector message is ever received here; the test reports
    // them by calling DetectorMessage(0).
    detector_ = reporter_->create_subscription<vantrelo_protocol::msg::ObjectList>(
      "/on_change/objects", 1, [](const vantrelo_protocol::msg::ObjectList &) {});
    diagnostics_ = std::make_unique<vantrelo_arm::TaskCenterDiagnostics>(
      *reporter_, vantrelo_arm::DiagnosticsSources{
                    "/on_change/action", "/on_change/stop", nullptr, {detector_}});
    // The first report makes every level known, and the reader is matched
    // once it arrives.
    diagnostics_->TreeLoaded("/tree.xml");
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    // Discovery between the two nodes takes time, and an array sent before the reader is matched
    // is lost. The report is therefore repeated, with up to 200 ms of waiting each time, until one
    // arrives or 10 s have passed.
    while (Count() == 0 && std::chrono::steady_clock::now() < deadline) {
      diagnostics_->TaskStarted(0);
      WaitForCount(1, 200ms);
    }
    ASSERT_GE(Count(), 1U);
    // Let the arrays of the loop still on their way arrive.
    WaitForCount(Count() + 1, 500ms);
    const std::size_t before = Count();
    // Ends the task started in the loop above, so the steps begin from an idle node, and waits for
    // that array so that it is not counted for the first step.
    diagnostics_->TaskFinished(true, 0, "");
    ASSERT_TRUE(WaitForCount(before + 1, 5s));
  }

  void TearDown() override
  {
    diagnostics_.reset();
    stop_ = true;
    // The thread must be joined before the members go: its callback uses mutex_ and arrays_, and
    // destroying a joinable std::thread ends the process.
    spinner_.join();
  }

  std::size_t Count()
  {
    std::lock_guard<std::mutex> lock(mutex_);
    return arrays_.size();
  }

  // The predicate is checked under the lock before any waiting, so an array that came in earlier
  // still counts. Returns false if the timeout passes first.
  bool WaitForCount(std::size_t count, std::chrono::milliseconds timeout)
  {
    std::unique_lock<std::mutex> lock(mutex_);
    return arrived_.wait_for(lock, timeout, [&] { return arrays_.size() >= count; });
  }

  // Looks only in the newest array, which SetUp guarantees to exist. The status is returned as a
  // copy, since a later push_back could move the stored arrays.
  DiagnosticStatus Last(const std::string & part)
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto & status : arrays_.back().status) {
      if (status.name == "vantrelo_arm_task_center: " + part) {
        return status;
      }
    }
    ADD_FAILURE() << "no status " << part;
    return DiagnosticStatus();
  }

  rclcpp::Node::SharedPtr listener_;
  rclcpp::Subscription<DiagnosticArray>::SharedPtr subscription_;
  rclcpp::executors::SingleThreadedExecutor executor_;
  std::atomic<bool> stop_{false};
  std::thread spinner_;
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::vector<DiagnosticArray> arrays_;

  rclcpp::Node::SharedPtr reporter_;
  rclcpp::Subscription<vantrelo_protocol::msg::ObjectList>::SharedPtr detector_;
  std::unique_ptr<vantrelo_arm::TaskCenterDiagnostics> diagnostics_;
};

TEST_F(OnChange, LevelChangesAndTasksAreSentAtOnceAndRepeatsAreNot)
{
  struct Step
  {
    const char * what;
    std::function<void(vantrelo_arm::TaskCenterDiagnostics &)> report;
    bool sends;
    const char * part;
    uint8_t level;
    const char * message;
  };
  // The order matters, as each step starts from the state the previous one left: the second
  // StopState(true) is silent only because the first already raised the level. For steps that send
  // nothing, the last three fields are not read.
  const Step steps[] = {
    {"first detector message", [](auto & d) { d.DetectorMessage(0); }, true,
     "Detector /on_change/objects", DiagnosticStatus::OK, ""},
    {"another message on a live topic", [](auto & d) { d.DetectorMessage(0); }, false, "", 0, ""},
    {"stop requested", [](auto & d) { d.StopState(true); }, true, "Stop", DiagnosticStatus::WARN,
     "stop requested"},
    {"stop still requested", [](auto & d) { d.StopState(true); }, false, "", 0, ""},
    {"stop over", [](auto & d) { d.StopState(false); }, true, "Stop", DiagnosticStatus::OK,
     "no stop requested"},
    {"monitor port taken", [](auto & d) { d.MonitorFailed(1667, "address in use"); }, true,
     "Monitor port", DiagnosticStatus::ERROR, "port 1667 could not be opened: address in use"},
    {"task started", [](auto & d) { d.TaskStarted(4); }, true, "Task", DiagnosticStatus::OK,
     "running task mode 4 for "},
    {"task ended by an error", [](auto & d) { d.TaskFinished(false, 102500000, "boom"); }, true,
     "Task", DiagnosticStatus::OK, "idle; last task ended by an error, status code 102500000"},
  };
  for (const Step & step : steps) {
    SCOPED_TRACE(step.what);
    const std::size_t before = Count();
    step.report(*diagnostics_);
    if (!step.sends) {
      // A silent step has to wait out the full 500 ms, as only elapsed time can show that nothing
      // was sent.
      EXPECT_FALSE(WaitForCount(before + 1, 500ms)) << "nothing changed level";
      continue;
    }
    ASSERT_TRUE(WaitForCount(before + 1, 5s));
    const DiagnosticStatus status = Last(step.part);
    EXPECT_EQ(status.level, step.level);
    // Tests for a prefix, because the running message goes on with a duration that varies. An
    // empty expected message matches any text.
    EXPECT_EQ(status.message.rfind(step.message, 0), 0U) << status.message;
  }
  EXPECT_EQ(Last("Task").values.back().value, "boom");
}

}  // namespace
