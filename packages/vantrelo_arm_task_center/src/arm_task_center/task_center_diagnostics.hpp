// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// The task center's health on /diagnostics (diagnostic_msgs/DiagnosticArray):
// the facts the node's threads report here, one array a second from a timer
// of its own, and one at once when a status changes level or a task starts or
// ends.
#ifndef ARM_TASK_CENTER__TASK_CENTER_DIAGNOSTICS_HPP_
#define ARM_TASK_CENTER__TASK_CENTER_DIAGNOSTICS_HPP_

#include <chrono>
#include <cstdint>
#include <diagnostic_msgs/msg/diagnostic_array.hpp>
#include <mutex>
#include <optional>
#include <rclcpp/rclcpp.hpp>
#include <string>
#include <vector>

#include "health_statuses.hpp"

namespace vantrelo_arm
{

// The node's endpoints whose state the statuses show.
struct DiagnosticsSources
{
  std::string action_name;
  std::string stop_topic;
  rclcpp::ClientBase::SharedPtr exception_service;
  std::vector<rclcpp::SubscriptionBase::SharedPtr> detectors;
};

class TaskCenterDiagnostics
{
public:
  // A detector topic without a message for longer than this is stale.
  static constexpr std::chrono::seconds kDetectorStaleAfter{2};
  static constexpr std::chrono::seconds kPeriod{1};

  // Reads the optional parameter "hardware_id" (default: the host name) and
  // creates the publisher and its timer, which fires once the node is spun.
  TaskCenterDiagnostics(rclcpp::Node & node, DiagnosticsSources sources);
  TaskCenterDiagnostics(const TaskCenterDiagnostics &) = delete;
  TaskCenterDiagnostics & operator=(const TaskCenterDiagnostics &) = delete;

  // Start-up (init()).
  void TreeLoaded(const std::string & file);
  void TreeMissing(const std::string & file, const std::string & reason);
  void MonitorListening(unsigned port);
  void MonitorFailed(unsigned port, const std::string & reason);

  // The task thread.
  void TaskStarted(int32_t task_mode);
  void TaskFinished(bool success, int32_t status_code, const std::string & error);

  // Each detector topic's callback, for every message.
  void DetectorMessage(std::size_t index);

  // The proximity worker, every cycle.
  void StopState(bool stop_requested);

private:
  using Clock = std::chrono::steady_clock;

  struct Detector
  {
    uint64_t messages{0};
    std::optional<Clock::time_point> last_message;
    uint64_t messages_at_period_start{0};
    double rate_hz{0.0};
  };

  enum class When {
    // The timer's: a new rate period, then one array.
    kPeriodic,
    // Only when a status's level differs from the last array's.
    kOnLevelChange,
    kNow,
  };
  void PublishPeriodic();
  void PublishIfLevelChanged();
  void PublishNow();
  void Publish(When when);
  void StartRatePeriod();
  diagnostic_msgs::msg::DiagnosticArray BuildArray();
  static std::string HostName();

  rclcpp::Clock::SharedPtr clock_;
  DiagnosticsSources sources_;

  // Guards the facts below (and detectors_) for every writer and the builder.
  std::mutex facts_mutex_;
  HealthFacts facts_;
  Clock::time_point task_start_;
  std::vector<Detector> detectors_;
  Clock::time_point period_start_;

  // Held while one array is built and published, so arrays go out in the
  // order their facts were taken, and the last levels stay in step.
  std::mutex publish_mutex_;
  std::vector<uint8_t> published_levels_;

  rclcpp::Publisher<diagnostic_msgs::msg::DiagnosticArray>::SharedPtr publisher_;
  rclcpp::CallbackGroup::SharedPtr timer_group_;
  rclcpp::TimerBase::SharedPtr timer_;
};

}  // namespace vantrelo_arm

#endif  // ARM_TASK_CENTER__TASK_CENTER_DIAGNOSTICS_HPP_
