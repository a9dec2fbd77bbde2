// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

#include "status_command.hpp"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "background_spin.hpp"
#include "console_output.hpp"
#include "diagnostics_report.hpp"
#include "exit_codes.hpp"
#include "monitor_probe.hpp"
#include "option_checks.hpp"
#include "rclcpp/rclcpp.hpp"
#include "rclcpp_action/rclcpp_action.hpp"
#include "shutdown_aware_wait.hpp"
#include "std_msgs/msg/bool.hpp"
#include "tool_node.hpp"
#include "vantrelo_protocol/action/arm_task_decision.hpp"
#include "vantrelo_protocol/fixed_names.hpp"
#include "vantrelo_protocol/msg/object_list.hpp"
#include "vantrelo_protocol/srv/exception_handle_srv.hpp"

namespace vantrelo_arm_tools
{

namespace
{

namespace fixed_names = vantrelo_protocol::fixed_names;

using Seconds = std::chrono::duration<double>;
using SteadyClock = std::chrono::steady_clock;

using vantrelo_protocol::fixed_names::kHeartbeatTopic;
constexpr double kHeartbeatHz = 2.0;
// A heartbeat within a quarter of its rate counts as arriving at that rate.
constexpr double kHeartbeatTolerance = 0.25;

// Where the task center's endpoints are when the node cannot be asked: its sample parameters.
struct Endpoints
{
  std::string action{fixed_names::kActionName};
  std::string exception_service{fixed_names::kExceptionService};
  std::vector<std::string> detector_topics;
  // Tells an empty topic list read from the node apart from a list that could not be read;
  // detector_topics is empty in both cases.
  bool detectors_known{false};
};

// Messages seen on one topic during the sampling window.
class Sampler
{
public:
  // Called from subscription callbacks on executor threads, hence the lock. Only the first and
  // last arrival times are kept, so memory use does not grow with the length of the window.
  void add(const std::string & value)
  {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto now = SteadyClock::now();
    if (count_ == 0) {
      first_ = now;
    }
    last_ = now;
    last_value_ = value;
    ++count_;
  }

  // Messages per second between the first and the last one; 0 with fewer than two.
  double rate() const
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (count_ < 2) {
      return 0.0;
    }
    // n messages span n - 1 intervals: 7 messages over 3 s give 6 / 3 = 2 Hz. Dividing the count
    // by the window length instead would be off by the idle time at both ends.
    return static_cast<double>(count_ - 1) / Seconds(last_ - first_).count();
  }

  std::size_t count() const
  {
    std::lock_guard<std::mutex> lock(mutex_);
    return count_;
  }

  std::string last_value() const
  {
    std::lock_guard<std::mutex> lock(mutex_);
    return last_value_;
  }

private:
  // Mutable so that the const readers can lock it.
  mutable std::mutex mutex_;
  std::size_t count_{0};
  SteadyClock::time_point first_;
  SteadyClock::time_point last_;
  std::string last_value_;
};

std::string hz_text(double hz)
{
  std::ostringstream text;
  text.precision(1);
  text << std::fixed << hz << " Hz";
  return text.str();
}

void report(const std::string & what, const std::string & subject, const std::string & state)
{
  std::string label = what;
  // Pads the label to ten columns so the subjects line up. resize would also cut a longer label,
  // so new labels should stay below ten characters to keep a gap.
  label.resize(10, ' ');
  print_line(label + subject + ": " + state);
}

// The node's endpoint parameters, one by one so that a missing one leaves the default.
void read_endpoints(rclcpp::SyncParametersClient & parameters, Seconds timeout, Endpoints & out)
{
  for (const auto & parameter :
       parameters.get_parameters({fixed_names::kActionParameter}, timeout)) {
    if (parameter.get_type() == rclcpp::PARAMETER_STRING) {
      out.action = parameter.as_string();
    }
  }
  for (const auto & parameter :
       parameters.get_parameters({fixed_names::kExceptionServiceParameter}, timeout)) {
    if (parameter.get_type() == rclcpp::PARAMETER_STRING) {
      out.exception_service = parameter.as_string();
    }
  }
  for (const auto & parameter :
       parameters.get_parameters({fixed_names::kObjectTopicsParameter}, timeout)) {
    if (parameter.get_type() == rclcpp::PARAMETER_STRING_ARRAY) {
      out.detector_topics = parameter.as_string_array();
      out.detectors_known = true;
    }
  }
}

}  // namespace

StatusCommand::StatusCommand(CLI::App & armctl)
: Subcommand(armctl.add_subcommand(
    "status",
    "One health report of the arm: the statuses the task-center node publishes on\n"
    "/diagnostics, when they arrive within --diagnostics-wait seconds; otherwise its ROS\n"
    "graph: the node, its heartbeat (2 Hz), its action server, the exception-handling\n"
    "service, the detector topics and the behaviour-tree monitor port, sampled for --window\n"
    "seconds.\n"
    "Exit codes: 0 all well; 1 something is wrong or missing (named on the last line); 2 usage."))
{
  app_->add_option("-n,--node", node_name_, "The task-center node")
    ->check(ros_name(RosNameKind::kNode))
    ->capture_default_str();
  app_->add_option("-w,--window", window_seconds_, "Seconds to sample topics")
    ->check(number_within(0.5, 60.0))
    ->capture_default_str();
  app_
    ->add_option(
      "--diagnostics-wait", diagnostics_wait_seconds_,
      "Seconds to wait for the node's statuses on /diagnostics (0: check the graph only)")
    ->check(CLI::Range(0.0, 60.0))
    ->capture_default_str();
  app_->add_option("--monitor-port", monitor_port_, "The behaviour-tree monitor's TCP port")
    ->check(integer_within(1, 65535))
    ->capture_default_str();
}

int StatusCommand::run()
{
  auto node = make_tool_node("status");
  if (diagnostics_wait_seconds_ > 0.0) {
    const auto diagnostics =
      wait_for_node_diagnostics(node, node_name_, Seconds(diagnostics_wait_seconds_));
    if (!rclcpp::ok()) {
      return kExitInterrupted;
    }
    if (diagnostics) {
      return print_node_diagnostics(*diagnostics, node_name_);
    }
  }
  const Seconds window(window_seconds_);
  std::vector<std::string> missing;

  Endpoints endpoints;
  bool node_present = false;
  {
    rclcpp::SyncParametersClient parameters(node, node_name_);
    node_present = parameters.wait_for_service(window);
    if (node_present) {
      read_endpoints(parameters, window, endpoints);
    }
  }
  report("node", node_name_, node_present ? "present" : "absent");
  if (!node_present) {
    missing.push_back("node " + node_name_);
  }

  auto heartbeat = std::make_shared<Sampler>();
  auto heartbeat_subscription = node->create_subscription<std_msgs::msg::Bool>(
    kHeartbeatTopic, rclcpp::QoS(10), [heartbeat](const std_msgs::msg::Bool & message) {
      heartbeat->add(message.data ? "true" : "false");
    });
  std::vector<std::shared_ptr<Sampler>> detectors;
  std::vector<rclcpp::SubscriptionBase::SharedPtr> detector_subscriptions;
  for (const std::string & topic : endpoints.detector_topics) {
    auto sampler = std::make_shared<Sampler>();
    detectors.push_back(sampler);
    detector_subscriptions.push_back(node->create_subscription<vantrelo_protocol::msg::ObjectList>(
      topic, rclcpp::QoS(10),
      [sampler](const vantrelo_protocol::msg::ObjectList &) { sampler->add(""); }));
  }
  auto action_client = rclcpp_action::create_client<vantrelo_protocol::action::ArmTaskDecision>(
    node, endpoints.action);
  auto exception_client =
    node->create_client<vantrelo_protocol::srv::ExceptionHandleSrv>(endpoints.exception_service);

  {
    BackgroundSpin spin(node, 2);
    const auto window_end =
      SteadyClock::now() + std::chrono::duration_cast<SteadyClock::duration>(window);
    if (!sleep_until_or_shutdown(window_end)) {
      return kExitInterrupted;
    }
    if (spin.failed()) {
      return kExitFailed;
    }
  }

  const double heartbeat_rate = heartbeat->rate();
  if (heartbeat->count() == 0) {
    report("heartbeat", kHeartbeatTopic, "nothing within " + seconds_text(window_seconds_) + " s");
    missing.push_back("heartbeat");
  } else {
    const bool on_rate =
      std::abs(heartbeat_rate - kHeartbeatHz) <= kHeartbeatHz * kHeartbeatTolerance;
    report(
      "heartbeat", kHeartbeatTopic,
      hz_text(heartbeat_rate) + ", last " + heartbeat->last_value() +
        (on_rate ? "" : " (expected " + hz_text(kHeartbeatHz) + ")"));
    if (!on_rate) {
      missing.push_back("heartbeat at " + hz_text(kHeartbeatHz));
    }
  }

  const bool action_matched = action_client->action_server_is_ready();
  report("action", endpoints.action, action_matched ? "server matched" : "no server");
  if (!action_matched) {
    missing.push_back("action server " + endpoints.action);
  }

  const bool service_served = exception_client->service_is_ready();
  report("service", endpoints.exception_service, service_served ? "served" : "not served");
  if (!service_served) {
    missing.push_back("exception service " + endpoints.exception_service);
  }

  if (!endpoints.detectors_known) {
    report(
      "detectors", fixed_names::kObjectTopicsParameter,
      "unknown (the node's parameter is not readable)");
  }
  for (size_t i = 0; i < detectors.size(); ++i) {
    const std::string & topic = endpoints.detector_topics[i];
    const size_t publishers = detector_subscriptions[i]->get_publisher_count();
    if (publishers == 0) {
      report("detector", topic, "no publisher");
      missing.push_back("publisher on " + topic);
      continue;
    }
    const size_t seen = detectors[i]->count();
    report(
      "detector", topic,
      std::to_string(publishers) + (publishers == 1 ? " publisher, " : " publishers, ") +
        (seen >= 2 ? hz_text(detectors[i]->rate())
                   : std::to_string(seen) + (seen == 1 ? " message" : " messages")));
  }

  const std::string subject = "127.0.0.1:" + std::to_string(monitor_port_);
  const std::string monitor_problem = probe_zmq_port(monitor_port_, std::chrono::seconds(1));
  report("monitor", subject, monitor_problem.empty() ? "answering" : monitor_problem);
  if (!monitor_problem.empty()) {
    missing.push_back("behaviour-tree monitor on " + subject);
  }

  if (missing.empty()) {
    print_line("status: all well");
    return kExitOk;
  }
  std::string joined;
  for (const std::string & item : missing) {
    joined += (joined.empty() ? "" : "; ") + item;
  }
  print_line("status: missing " + joined);
  return kExitFailed;
}

}  // namespace vantrelo_arm_tools
