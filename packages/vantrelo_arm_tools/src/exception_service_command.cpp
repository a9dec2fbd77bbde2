// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

#include "exception_service_command.hpp"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "background_spin.hpp"
#include "console_output.hpp"
#include "exit_codes.hpp"
#include "option_checks.hpp"
#include "rclcpp/rclcpp.hpp"
#include "shutdown_aware_wait.hpp"
#include "tool_node.hpp"
#include "vantrelo_protocol/srv/exception_handle_srv.hpp"
#if __has_include("rclcpp/version.h")
#include "rclcpp/version.h"
#endif

namespace vantrelo_arm_tools
{
namespace
{

// Humble's rclcpp takes a service's QoS as rmw_qos_profile_t only; from
// rclcpp 17 on it takes rclcpp::QoS, and Jazzy's deprecates the older kind.
#if defined(RCLCPP_VERSION_MAJOR) && RCLCPP_VERSION_MAJOR >= 17
rclcpp::QoS ServicesQos() { return rclcpp::ServicesQoS(); }
#else
rmw_qos_profile_t ServicesQos() { return rmw_qos_profile_services_default; }
#endif

using ExceptionHandleSrv = vantrelo_protocol::srv::ExceptionHandleSrv;
using Seconds = std::chrono::duration<double>;

// Requests being delayed at the same time; each holds an executor thread for its delay.
constexpr std::size_t kServingThreads = 8;

// After the last counted answer the callback has returned, but the library
// still has to write the response: give it this long before tearing down.
constexpr std::chrono::milliseconds kLastAnswerLinger{300};

// Counts the answers given, for --count, and wakes the main thread.
class AnswerCounter
{
public:
  void add()
  {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      ++answered_;
    }
    changed_.notify_all();
  }

  // Waits until `count` answers were given or ROS shut down; true for the former.
  bool wait_for(std::size_t count)
  {
    std::unique_lock<std::mutex> lock(mutex_);
    while (answered_ < count) {
      if (!rclcpp::ok()) {
        return false;
      }
      changed_.wait_for(lock, kShutdownPollPeriod);
    }
    return true;
  }

private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::size_t answered_{0};
};

}  // namespace

ExceptionServiceCommand::ExceptionServiceCommand(CLI::App & armctl)
: Subcommand(armctl.add_subcommand(
    "exception-service",
    "Serve ExceptionHandleSrv, answering ret=--answer after --delay seconds.\n"
    "Requests are answered independently: a delayed one does not hold up the next.\n"
    "Runs until SIGINT or until --count requests were answered.\n"
    "Exit codes: 0 done; 1 a ROS error; 2 a wrong option."))
{
  app_->add_option("-s,--service", service_name_, "Service name")
    ->check(ros_name(RosNameKind::kService))
    ->capture_default_str();
  app_->add_option("--answer", answer_, "The ret field of every response (true or false)")
    ->capture_default_str();
  app_->add_option("--delay", delay_seconds_, "Seconds between a request and its response")
    ->check(number_at_least(0))
    ->capture_default_str();
  app_->add_option("-n,--count", count_, "Stop after answering this many requests (0: no limit)")
    ->check(integer_at_least(0));
}

int ExceptionServiceCommand::run()
{
  auto node = make_tool_node("exception_service");
  auto counter = std::make_shared<AnswerCounter>();
  const bool answer = answer_;
  const auto delay =
    std::chrono::duration_cast<std::chrono::steady_clock::duration>(Seconds(delay_seconds_));

  // A reentrant group on a multi-threaded executor lets requests overlap: each
  // waits out its own delay on its own executor thread.
  auto group = node->create_callback_group(rclcpp::CallbackGroupType::Reentrant);
  auto service = node->create_service<ExceptionHandleSrv>(
    service_name_,
    [counter, answer, delay](
      const std::shared_ptr<ExceptionHandleSrv::Request> request,
      std::shared_ptr<ExceptionHandleSrv::Response> response) {
      print_stamped_line("request status_code=" + std::to_string(request->status_code));
      sleep_until_or_shutdown(std::chrono::steady_clock::now() + delay);
      response->ret = answer;
      print_stamped_line(
        "answered status_code=" + std::to_string(request->status_code) +
        " ret=" + (answer ? "true" : "false"));
      counter->add();
    },
    ServicesQos(), group);

  BackgroundSpin spin(node, kServingThreads);
  print_line(
    "serving ExceptionHandleSrv on " + service_name_ + ": ret=" + (answer ? "true" : "false") +
    " after " + seconds_text(delay_seconds_) + " s");

  if (count_ > 0) {
    if (counter->wait_for(count_)) {
      sleep_until_or_shutdown(std::chrono::steady_clock::now() + kLastAnswerLinger);
    }
  } else {
    while (sleep_until_or_shutdown(std::chrono::steady_clock::now() + std::chrono::seconds(1))) {
    }
  }
  return spin.failed() ? kExitFailed : kExitOk;
}

}  // namespace vantrelo_arm_tools
