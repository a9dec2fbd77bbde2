// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

#include "diagnostics_report.hpp"

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

#include "background_spin.hpp"
#include "console_output.hpp"
#include "exit_codes.hpp"

namespace vantrelo_arm_tools
{

namespace
{

using diagnostic_msgs::msg::DiagnosticArray;
using diagnostic_msgs::msg::DiagnosticStatus;

// Waits for one diagnostics message about a given node and prints it as a report with an exit
// code. wait_for_node_diagnostics() subscribes, lets a background executor run the callback and
// sleeps until from_node() accepts a message, the time is up or ROS shuts down.
// print_node_diagnostics() then picks the node's statuses by name prefix alone, so it relies on
// from_node() having ruled out a namesake in another namespace.
constexpr char kDiagnosticsTopic[] = "/diagnostics";
// A ROS shutdown does not notify the condition variable, so the wait wakes this often to check
// rclcpp::ok().
constexpr std::chrono::milliseconds kShutdownPoll{50};

std::string full_name(const std::string & node_name)
{
  return node_name.empty() || node_name[0] != '/' ? "/" + node_name : node_name;
}

// "<node name>: ", the prefix of the node's status names (diagnostic_updater
// names them after the node's name without its namespace).
std::string status_prefix(const std::string & node_name)
{
  // The namespace is dropped: "/robot1/arm" and "arm" both give "arm: ".
  const std::string full = full_name(node_name);
  return full.substr(full.rfind('/') + 1) + ": ";
}

bool starts_with(const std::string & text, const std::string & prefix)
{
  return text.compare(0, prefix.size(), prefix) == 0;
}

// Whether `array` reports on `node_name`: a status of its name, and where a
// status names its node in full (key "node"), that node; so two arms of the
// same node name in different namespaces are told apart.
bool from_node(const DiagnosticArray & array, const std::string & node_name)
{
  const std::string prefix = status_prefix(node_name);
  bool named = false;
  for (const auto & status : array.status) {
    if (!starts_with(status.name, prefix)) {
      continue;
    }
    named = true;
    for (const auto & pair : status.values) {
      // One status naming another node rejects the whole array. For "/robot1/arm", a status "arm:
      // io" with node "/robot2/arm" returns false; without a "node" key the name alone decides.
      if (pair.key == "node" && pair.value != full_name(node_name)) {
        return false;
      }
    }
  }
  return named;
}

std::string level_text(uint8_t level)
{
  switch (level) {
    case DiagnosticStatus::OK:
      return "OK";
    case DiagnosticStatus::WARN:
      return "WARN";
    case DiagnosticStatus::ERROR:
      return "ERROR";
    case DiagnosticStatus::STALE:
      return "STALE";
    default:
      return "LEVEL" + std::to_string(level);
  }
}

std::string padded(std::string text, std::size_t width)
{
  if (text.size() < width) {
    text.resize(width, ' ');
  }
  return text;
}

}  // namespace

std::optional<DiagnosticArray> wait_for_node_diagnostics(
  const rclcpp::Node::SharedPtr & node, const std::string & node_name,
  std::chrono::duration<double> wait)
{
  struct Shared
  {
    std::mutex mutex;
    std::condition_variable arrived;
    std::optional<DiagnosticArray> array;
  };
  // Shared with the callback, so the state lives as long as either side uses it.
  auto shared = std::make_shared<Shared>();
  auto subscription = node->create_subscription<DiagnosticArray>(
    kDiagnosticsTopic, rclcpp::QoS(10), [shared, node_name](const DiagnosticArray & array) {
      if (!from_node(array, node_name)) {
        return;
      }
      std::lock_guard<std::mutex> lock(shared->mutex);
      // Only the first matching array is kept; later ones must not replace it while the waiter is
      // waking up.
      if (!shared->array) {
        shared->array = array;
        shared->arrived.notify_all();
      }
    });
  // Declared after the subscription so that it is destroyed first, which joins the executor thread
  // while the subscription still exists.
  BackgroundSpin spin(node, 1);
  const auto deadline = std::chrono::steady_clock::now() +
                        std::chrono::duration_cast<std::chrono::steady_clock::duration>(wait);
  // Declared after `spin`, so the mutex is released before the join; a callback waiting for it
  // could otherwise never finish.
  std::unique_lock<std::mutex> lock(shared->mutex);
  while (!shared->array && rclcpp::ok() && std::chrono::steady_clock::now() < deadline) {
    shared->arrived.wait_until(
      lock, std::min(deadline, std::chrono::steady_clock::now() + kShutdownPoll));
  }
  // Copied while the lock is held; empty after a timeout or shutdown without a match.
  return shared->array;
}

int print_node_diagnostics(const DiagnosticArray & array, const std::string & node_name)
{
  const std::string prefix = status_prefix(node_name);
  // Points into `array`, which outlives this call's use of it.
  std::vector<const DiagnosticStatus *> statuses;
  for (const auto & status : array.status) {
    if (starts_with(status.name, prefix)) {
      statuses.push_back(&status);
    }
  }
  std::string hardware_id = statuses.empty() ? "" : statuses.front()->hardware_id;
  print_line(
    "diagnostics of " + full_name(node_name) + " on " + kDiagnosticsTopic +
    (hardware_id.empty() ? "" : " (hardware id " + hardware_id + ")") + ":");
  std::string problems;
  for (const DiagnosticStatus * status : statuses) {
    const std::string part = status->name.substr(prefix.size());
    print_line(padded(level_text(status->level), 6) + part + ": " + status->message);
    for (const auto & pair : status->values) {
      print_line("        " + pair.key + ": " + pair.value);
    }
    // Any level but OK makes the exit code kExitFailed. With the prefix "arm: ", a WARN status
    // "arm: io" adds "WARN io".
    if (status->level != DiagnosticStatus::OK) {
      problems += (problems.empty() ? "" : "; ") + level_text(status->level) + " " + part;
    }
  }
  if (problems.empty()) {
    print_line("status: all well");
    return kExitOk;
  }
  print_line("status: " + problems);
  return kExitFailed;
}

}  // namespace vantrelo_arm_tools
