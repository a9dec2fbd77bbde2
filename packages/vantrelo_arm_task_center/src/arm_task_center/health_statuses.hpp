// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// What the task center knows about its own health at one moment, and the
// diagnostic statuses that say it, in diagnostic_updater's conventions: names
// "<node name>: <part>", a message that sums the part up, units in the keys.
#ifndef ARM_TASK_CENTER__HEALTH_STATUSES_HPP_
#define ARM_TASK_CENTER__HEALTH_STATUSES_HPP_

#include <cstdint>
#include <diagnostic_msgs/msg/diagnostic_status.hpp>
#include <optional>
#include <string>
#include <vector>

namespace vantrelo_arm
{

enum class TreeHealth { kLoading, kLoaded, kMissing };
enum class MonitorHealth { kNotOpened, kListening, kFailed };

struct DetectorHealth
{
  std::string topic;
  std::size_t publishers{0};
  uint64_t messages{0};
  // Seconds since the last message; unset before the first one.
  std::optional<double> last_message_age_s;
  // Messages per second over the last publication period.
  double rate_hz{0.0};
};

struct FinishedTask
{
  bool success{false};
  int32_t status_code{0};
  double duration_ms{0.0};
  // Why the run ended early (an error it raised); empty when the tree finished.
  std::string error;
};

struct HealthFacts
{
  std::string node_name;
  std::string node_full_name;
  std::string hardware_id;

  TreeHealth tree{TreeHealth::kLoading};
  std::string tree_file;
  std::string tree_problem;

  MonitorHealth monitor{MonitorHealth::kNotOpened};
  unsigned monitor_port{0};
  std::string monitor_problem;

  std::string action_name;
  bool task_running{false};
  int32_t task_mode{0};
  double task_running_s{0.0};
  uint64_t tasks_run{0};
  std::optional<FinishedTask> last_task;

  std::string exception_service;
  bool exception_service_ready{false};

  double detector_stale_after_s{0.0};
  std::vector<DetectorHealth> detectors;

  std::string stop_topic;
  bool stop_requested{false};
};

// One status per part, always in the same order: tree, monitor port, task,
// exception service, one per detector topic, stop.
std::vector<diagnostic_msgs::msg::DiagnosticStatus> HealthStatuses(const HealthFacts & facts);

}  // namespace vantrelo_arm

#endif  // ARM_TASK_CENTER__HEALTH_STATUSES_HPP_
