// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

#include "health_statuses.hpp"

#include <fmt/format.h>

#include <utility>

namespace vantrelo_arm
{

namespace
{

using Status = diagnostic_msgs::msg::DiagnosticStatus;

// Turns one HealthFacts snapshot into diagnostic statuses, keeping nothing between calls.
// HealthStatuses calls one function per part, and each picks a level and message from the facts,
// appends key/value pairs through a StatusBuilder and moves the finished status out with Take.
// Level and Add return the builder, so calls chain; a second Level would overwrite the first,
// while Add appends in call order and does not check for duplicate keys.
class StatusBuilder
{
public:
  StatusBuilder(const HealthFacts & facts, const std::string & part)
  {
    status_.name = facts.node_name + ": " + part;
    status_.hardware_id = facts.hardware_id;
  }

  StatusBuilder & Level(uint8_t level, std::string message)
  {
    status_.level = level;
    status_.message = std::move(message);
    return *this;
  }

  StatusBuilder & Add(std::string key, std::string value)
  {
    diagnostic_msgs::msg::KeyValue pair;
    pair.key = std::move(key);
    pair.value = std::move(value);
    status_.values.push_back(std::move(pair));
    return *this;
  }

  // Moves the status out, so it has to be the last call on a builder.
  Status Take() { return std::move(status_); }

private:
  Status status_;
};

// One decimal, so 12.34 gives "12.3"; the detector status also formats its rate in Hz with it.
std::string Seconds(double seconds) { return fmt::format("{:.1f}", seconds); }

Status TreeStatus(const HealthFacts & facts)
{
  StatusBuilder status(facts, "Behavior tree");
  // There is no default branch: a new TreeHealth value without a case here would keep the
  // message's zero level, which is OK, with an empty text.
  switch (facts.tree) {
    case TreeHealth::kLoaded:
      status.Level(Status::OK, "loaded");
      break;
    case TreeHealth::kMissing:
      status.Level(Status::ERROR, "no tree: " + facts.tree_file + ": " + facts.tree_problem);
      break;
    case TreeHealth::kLoading:
      status.Level(Status::WARN, "loading");
      break;
  }
  // Added in every state, so a tree that is still loading or missing also names its file.
  return status.Add("file", facts.tree_file).Take();
}

Status MonitorStatus(const HealthFacts & facts)
{
  StatusBuilder status(facts, "Monitor port");
  const std::string port = std::to_string(facts.monitor_port);
  switch (facts.monitor) {
    case MonitorHealth::kListening:
      status.Level(Status::OK, "listening on port " + port);
      break;
    case MonitorHealth::kFailed:
      status.Level(
        Status::ERROR, "port " + port + " could not be opened: " + facts.monitor_problem);
      break;
    case MonitorHealth::kNotOpened:
      // Monitoring is attached to a tree: without one there is nothing to serve.
      if (facts.tree == TreeHealth::kMissing) {
        status.Level(Status::ERROR, "not opened: no tree to monitor");
      } else {
        status.Level(Status::WARN, "not opened yet");
      }
      break;
  }
  // No port is known before monitoring was attempted.
  if (facts.monitor_port != 0) {
    status.Add("port", port);
  }
  return status.Take();
}

// The message has up to two parts, for example "running task mode 3 for 12.3 s; last task
// succeeded, status code 0": the first is the current state, the second the run that finished
// before it.
Status TaskStatus(const HealthFacts & facts)
{
  StatusBuilder status(facts, "Task");
  std::string message;
  if (facts.task_running) {
    message =
      fmt::format("running task mode {} for {} s", facts.task_mode, Seconds(facts.task_running_s));
  } else {
    message = "idle";
  }
  // Unset until a run has finished; until then the message has no second part and the "last ..."
  // pairs are left out.
  if (facts.last_task) {
    const FinishedTask & last = *facts.last_task;
    // The error text is tested first, so a run that raised an error reads "ended by an error"
    // whatever its success flag says.
    const char * outcome = !last.error.empty() ? "ended by an error"
                           : last.success      ? "succeeded"
                                               : "failed";
    message += fmt::format("; last task {}, status code {}", outcome, last.status_code);
  }
  // Failures are the task's outcome, carried in its result: not the node's health.
  status.Level(Status::OK, message);
  status.Add("node", facts.node_full_name).Add("action", facts.action_name);
  status.Add("state", facts.task_running ? "running" : "idle");
  if (facts.task_running) {
    status.Add("task mode", std::to_string(facts.task_mode));
    status.Add("running for (s)", Seconds(facts.task_running_s));
  }
  status.Add("tasks run", std::to_string(facts.tasks_run));
  if (facts.last_task) {
    const FinishedTask & last = *facts.last_task;
    status.Add("last outcome", last.success ? "success" : "failure");
    status.Add("last status code", std::to_string(last.status_code));
    // Rounded to whole milliseconds: 1234.6 gives "1235".
    status.Add("last duration (ms)", fmt::format("{:.0f}", last.duration_ms));
    if (!last.error.empty()) {
      status.Add("last error", last.error);
    }
  }
  return status.Take();
}

Status ExceptionServiceStatus(const HealthFacts & facts)
{
  StatusBuilder status(facts, "Exception service");
  if (facts.exception_service_ready) {
    status.Level(Status::OK, "served");
  } else {
    status.Level(Status::WARN, "no server: tasks ending with a listed status code will wait");
  }
  return status.Add("service", facts.exception_service).Take();
}

Status DetectorStatus(const HealthFacts & facts, const DetectorHealth & detector)
{
  StatusBuilder status(facts, "Detector " + detector.topic);
  // This test comes first because the branches after it dereference the age. The publisher count
  // only selects the wording here; a detector that has sent messages is judged by age alone, even
  // with no publisher left.
  if (!detector.last_message_age_s) {
    status.Level(Status::WARN, detector.publishers == 0 ? "no publisher" : "no message yet");
  } else if (*detector.last_message_age_s > facts.detector_stale_after_s) {
    status.Level(
      Status::WARN,
      fmt::format(
        "stale: no message for {} s (stale after {} s)", Seconds(*detector.last_message_age_s),
        Seconds(facts.detector_stale_after_s)));
  } else {
    // The age gets two decimals because Seconds would show 0.04 as "0.0".
    status.Level(
      Status::OK, fmt::format(
                    "{} Hz, last message {} s ago", Seconds(detector.rate_hz),
                    fmt::format("{:.2f}", *detector.last_message_age_s)));
  }
  status.Add("topic", detector.topic);
  status.Add("publishers", std::to_string(detector.publishers));
  status.Add("messages", std::to_string(detector.messages));
  status.Add("rate (Hz)", Seconds(detector.rate_hz));
  // The key is present before the first message too, with "none" as its value.
  status.Add(
    "last message age (s)",
    detector.last_message_age_s ? fmt::format("{:.2f}", *detector.last_message_age_s) : "none");
  return status.Take();
}

Status StopStatus(const HealthFacts & facts)
{
  StatusBuilder status(facts, "Stop");
  if (facts.stop_requested) {
    status.Level(Status::WARN, "stop requested: an object is within the stop threshold");
  } else {
    status.Level(Status::OK, "no stop requested");
  }
  status.Add("stop topic", facts.stop_topic);
  return status.Add("stop requested", facts.stop_requested ? "true" : "false").Take();
}

}  // namespace

std::vector<diagnostic_msgs::msg::DiagnosticStatus> HealthStatuses(const HealthFacts & facts)
{
  std::vector<Status> statuses;
  // Five fixed parts plus one per detector, so three detectors give eight statuses. This is only a
  // capacity hint; push_back still grows the vector if a part is added.
  statuses.reserve(5 + facts.detectors.size());
  statuses.push_back(TreeStatus(facts));
  statuses.push_back(MonitorStatus(facts));
  statuses.push_back(TaskStatus(facts));
  statuses.push_back(ExceptionServiceStatus(facts));
  // Detectors keep the order of the facts, and the topic in each name tells their statuses apart.
  for (const DetectorHealth & detector : facts.detectors) {
    statuses.push_back(DetectorStatus(facts, detector));
  }
  statuses.push_back(StopStatus(facts));
  return statuses;
}

}  // namespace vantrelo_arm
