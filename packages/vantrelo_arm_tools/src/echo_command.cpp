// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

#include "echo_command.hpp"

#include <chrono>
#include <memory>

#include "background_spin.hpp"
#include "console_output.hpp"
#include "exit_codes.hpp"
#include "option_checks.hpp"
#include "rclcpp/rclcpp.hpp"
#include "shutdown_aware_wait.hpp"
#include "std_msgs/msg/bool.hpp"
#include "std_msgs/msg/string.hpp"
#include "tool_node.hpp"
#include "vantrelo_protocol/msg/exception_handle.hpp"

namespace vantrelo_arm_tools
{
namespace
{

using Seconds = std::chrono::duration<double>;

// Reliable and volatile like the arm's publishers, so the endpoints match.
// The arm writes stop requests and reports with depth 1; a deeper queue here
// only keeps a burst from being dropped while a line is being printed.
rclcpp::QoS echo_qos() { return rclcpp::QoS(10).reliable().durability_volatile(); }

}  // namespace

// Binds each option to a member of this object, so parsing writes straight into the fields that
// run() reads later. The members' initial values are the defaults an absent option leaves in
// place.
EchoCommand::EchoCommand(CLI::App & armctl)
: Subcommand(armctl.add_subcommand(
    "echo",
    "Print the arm task center's heartbeat, stop requests and exception reports, one\n"
    "line each: \"[12:00:01.234] status false\", \"[...] stop Stop\",\n"
    "\"[...] exception errornum=102501003\". Runs for --duration seconds or until SIGINT.\n"
    "Exit codes: 0 done; 1 a ROS error; 2 a wrong option."))
{
  // The ROS name check runs while the command line is parsed, so a malformed topic is refused
  // before any node exists. capture_default_str copies the member's present value into the help
  // text, so the member must already hold its default here.
  app_->add_option("--status-topic", status_topic_, "Heartbeat topic (std_msgs/Bool)")
    ->check(ros_name(RosNameKind::kTopic))
    ->capture_default_str();
  app_->add_option("--stop-topic", stop_topic_, "Stop-request topic (std_msgs/String)")
    ->check(ros_name(RosNameKind::kTopic))
    ->capture_default_str();
  app_
    ->add_option(
      "--exception-topic", exception_topic_,
      "Exception-report topic (vantrelo_protocol/ExceptionHandle)")
    ->check(ros_name(RosNameKind::kTopic))
    ->capture_default_str();
  app_->add_flag("--no-status", no_status_, "Do not print the heartbeat");
  // Zero passes the check because run() gives it a meaning of its own: no time limit.
  app_->add_option("--duration", duration_seconds_, "Seconds to listen for (0: until SIGINT)")
    ->check(number_at_least(0));
}

// Subscribes first, then spins the node in the background while this thread only waits for the
// end. The exit code depends on the spin alone: hearing no message at all still counts as done.
int EchoCommand::run()
{
  auto node = make_tool_node("echo");

  // Declared outside the if because a subscription lives only as long as its shared pointer; the
  // node does not keep it alive. With --no-status it stays null and the heartbeat is never
  // subscribed to.
  rclcpp::Subscription<std_msgs::msg::Bool>::SharedPtr status_subscription;
  if (!no_status_) {
    status_subscription = node->create_subscription<std_msgs::msg::Bool>(
      status_topic_, echo_qos(), [](const std_msgs::msg::Bool::ConstSharedPtr message) {
        print_stamped_line(std::string("status ") + (message->data ? "true" : "false"));
      });
  }
  // Not used again by name, but the variable must stay in scope until run() returns, or the stop
  // requests would end at once.
  auto stop_subscription = node->create_subscription<std_msgs::msg::String>(
    stop_topic_, echo_qos(), [](const std_msgs::msg::String::ConstSharedPtr message) {
      print_stamped_line("stop " + message->data);
    });
  auto exception_subscription = node->create_subscription<vantrelo_protocol::msg::ExceptionHandle>(
    exception_topic_, echo_qos(),
    [](const vantrelo_protocol::msg::ExceptionHandle::ConstSharedPtr message) {
      print_stamped_line("exception errornum=" + std::to_string(message->errornum));
    });

  // One thread: lines come out in the order the messages were taken.
  BackgroundSpin spin(node, 1);
  // With --no-status the heartbeat topic and its comma drop out, so the list names just the two
  // topics listened to.
  print_diagnostic(
    "echo: listening on " + (no_status_ ? std::string() : status_topic_ + ", ") + stop_topic_ +
    ", " + exception_topic_);

  // The end is fixed once on the steady clock, so changes of the wall clock neither stretch nor
  // shorten the run.
  if (duration_seconds_ > 0.0) {
    sleep_until_or_shutdown(
      std::chrono::steady_clock::now() +
      std::chrono::duration_cast<std::chrono::steady_clock::duration>(Seconds(duration_seconds_)));
  } else {
    // Sleeps in one-second steps; the loop ends only when a sleep reports shutdown by returning
    // false.
    while (sleep_until_or_shutdown(std::chrono::steady_clock::now() + std::chrono::seconds(1))) {
    }
  }
  return spin.failed() ? kExitFailed : kExitOk;
}

}  // namespace vantrelo_arm_tools
