// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

#include "objects_command.hpp"

#include <chrono>
#include <optional>
#include <sstream>

#include "console_output.hpp"
#include "exit_codes.hpp"
#include "option_checks.hpp"
#include "rclcpp/rclcpp.hpp"
#include "shutdown_aware_wait.hpp"
#include "tool_node.hpp"
#include "value_parsing.hpp"

namespace vantrelo_arm_tools
{
namespace
{

using Seconds = std::chrono::duration<double>;

// Publishes one unchanging object list over and over at a fixed rate. CLI11 fills the option
// members, prepare() turns the object texts into message_, and run() then publishes that message
// until a limit or a shutdown ends the loop. prepare() must come before run() and be called once,
// because it appends to message_.objects.
std::string objects_text(const vantrelo_protocol::msg::ObjectList & list)
{
  if (list.objects.empty()) {
    return "no objects (empty list)";
  }
  std::ostringstream out;
  out << list.objects.size() << (list.objects.size() == 1 ? " object:" : " objects:");
  for (const auto & object : list.objects) {
    out << " (" << object.x << ", " << object.y << ')';
  }
  return out.str();
}

}  // namespace

// Binds each option to a member, so the checks attached here have passed before prepare() reads
// the values.
ObjectsCommand::ObjectsCommand(CLI::App & armctl)
: Subcommand(armctl.add_subcommand(
    "objects",
    "Publish a fixed ObjectList, as a detector would, at a steady rate.\n"
    "Runs for --duration seconds, for --count messages (whichever ends first) or until\n"
    "SIGINT. Exit codes: 0 done; 1 a ROS error; 2 a wrong option."))
{
  app_
    ->add_option(
      "-t,--topic", topic_, "Topic to publish on (one of the arm's objects_detect_topics)")
    ->required()
    ->check(ros_name(RosNameKind::kTopic));
  app_->add_option("-r,--rate", rate_hz_, "Messages per second")
    ->check(number_above(0))
    ->capture_default_str();
  app_->add_option(
    "--object", object_texts_,
    "One object at planar position x,y; repeat for more (--object 0.6,0.8 --object 2,0)");
  app_->add_option(
    "--objects", objects_text_,
    "Objects as x,y pairs separated by ';' (\"0.6,0.8;2,0\"); added after --object ones. "
    "No objects at all publishes empty lists");
  app_->add_option("--duration", duration_seconds_, "Seconds to publish for (0: no limit)")
    ->check(number_at_least(0));
  app_->add_option("-n,--count", count_, "Number of messages to publish (0: no limit)")
    ->check(integer_at_least(0));
  app_
    ->add_option(
      "--wait-subscribers", wait_subscribers_,
      "Before the first message, wait until this many subscriptions have matched")
    ->check(integer_at_least(0));
}

void ObjectsCommand::prepare()
{
  message_.detector_name = "armctl";
  // Numbering from 1 lets a parse error point at the right repeat: the second --object is reported
  // as "--object 2".
  for (std::size_t i = 0; i < object_texts_.size(); ++i) {
    message_.objects.push_back(parse_object(object_texts_[i], "--object " + std::to_string(i + 1)));
  }
  for (const auto & object : parse_object_list(objects_text_, "--objects")) {
    message_.objects.push_back(object);
  }
}

// Returns kExitOk on a shutdown as well as on a reached limit, since being stopped by a signal is
// a normal end for this command.
int ObjectsCommand::run()
{
  auto node = make_tool_node("objects");
  auto publisher =
    node->create_publisher<vantrelo_protocol::msg::ObjectList>(topic_, rclcpp::QoS(10));

  // The publisher's QoS keeps no messages for late joiners, so anything sent before a subscription
  // matches is lost to it.
  if (wait_subscribers_ > 0) {
    print_line(
      "waiting for " + std::to_string(wait_subscribers_) + " subscription(s) on " + topic_);
    // The match count is polled, with a sleep between looks that also notices a shutdown; in that
    // case nothing has been published yet.
    while (publisher->get_subscription_count() < wait_subscribers_) {
      if (!sleep_until_or_shutdown(std::chrono::steady_clock::now() + kShutdownPollPeriod)) {
        print_line("sent 0 ObjectList messages on " + topic_);
        return kExitOk;
      }
    }
  }

  std::ostringstream rate;
  rate << rate_hz_;
  print_line(
    "publishing ObjectList on " + topic_ + " at " + rate.str() + " Hz: " + objects_text(message_));

  // Seconds per message in the clock's own unit: 4 Hz gives 250 ms. The rate check refuses 0,
  // which would divide by zero here.
  const auto period =
    std::chrono::duration_cast<std::chrono::steady_clock::duration>(Seconds(1.0 / rate_hz_));
  const SteadyTime start = std::chrono::steady_clock::now();
  // Stays empty when there is no time limit, which the loop reads as "no end".
  std::optional<SteadyTime> end;
  if (duration_seconds_ > 0.0) {
    end = start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                    Seconds(duration_seconds_));
  }
  std::size_t sent = 0;
  // The schedule advances from the start time, not from the moment of each publish, so time spent
  // publishing does not add up to drift.
  SteadyTime next = start;
  while (rclcpp::ok()) {
    publisher->publish(message_);
    ++sent;
    next += period;
    // Tested before sleeping, so the last message is not followed by an idle period. With
    // --duration 1 at 4 Hz, messages go out at 0, 0.25, 0.5 and 0.75 s; next is then 1.0 s and the
    // loop ends after four.
    const bool done = (count_ != 0 && sent >= count_) || (end && next >= *end);
    if (done || !sleep_until_or_shutdown(next)) {
      break;
    }
  }
  print_line("sent " + std::to_string(sent) + " ObjectList messages on " + topic_);
  return kExitOk;
}

}  // namespace vantrelo_arm_tools
