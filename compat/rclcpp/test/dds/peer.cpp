// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// The other process of the cross-process tests, on rclcpp alone:
//   peer echo <in> <out>   republishes every Nested message from <in> on <out>
//   peer service <name> [n] answers Echo requests (after a short pause, so calls overlap),
//                          after creating n other publishers
//   peer spin              a timer node on an 8-thread executor, like a real node
//   peer params            a node "param_peer" with parameters of every kind of check: a
//                          statically typed "count" that a callback keeps at most 100, a
//                          read-only "label", a "ratio" in [0, 1] by 0.25, "nested.a.b"
//   peer log               logs "peer info line" (INFO) and "peer warn line" (WARN) once
// It prints "ready" once it serves, and exits 0 after a signal ends spinning.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "compat_test_interfaces/msg/nested.hpp"
#include "compat_test_interfaces/srv/echo.hpp"
#include "rclcpp/rclcpp.hpp"

namespace
{

void announce_ready()
{
  std::printf("ready\n");
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char ** argv)
{
  rclcpp::init(argc, argv, rclcpp::InitOptions(), rclcpp::SignalHandlerOptions::All);
  const std::string mode = argc > 1 ? argv[1] : "";
  auto node = std::make_shared<rclcpp::Node>(mode == "params" ? "param_peer" : "peer");
  std::shared_ptr<void> keep;
  std::shared_ptr<void> extra_endpoints;
  using Nested = compat_test_interfaces::msg::Nested;

  if (mode == "echo" && argc > 3) {
    auto publisher = node->create_publisher<Nested>(argv[3], rclcpp::QoS(10));
    keep =
      std::make_shared<std::pair<decltype(publisher), rclcpp::Subscription<Nested>::SharedPtr>>(
        publisher, node->create_subscription<Nested>(
                     argv[2], rclcpp::QoS(10),
                     [publisher](const Nested & message) { publisher->publish(message); }));
  } else if (mode == "service" && argc > 2) {
    using Echo = compat_test_interfaces::srv::Echo;
    // Optionally many other endpoints first, so discovery has more to do.
    const int extra = argc > 3 ? std::atoi(argv[3]) : 0;
    auto others = std::make_shared<std::vector<rclcpp::PublisherBase::SharedPtr>>();
    for (int i = 0; i < extra; ++i) {
      others->push_back(node->create_publisher<Nested>("/extra_" + std::to_string(i), 1));
    }
    extra_endpoints = others;
    keep = node->create_service<Echo>(
      argv[2],
      [](std::shared_ptr<Echo::Request> request, std::shared_ptr<Echo::Response> response) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        response->caller = request->caller;
        response->text = request->text;
        response->numbers = request->numbers;
      });
  } else if (mode == "params") {
    node->declare_parameter("count", 3);
    rcl_interfaces::msg::ParameterDescriptor read_only;
    read_only.read_only = true;
    read_only.description = "fixed at start-up";
    node->declare_parameter("label", "arm", read_only);
    rcl_interfaces::msg::ParameterDescriptor ratio;
    ratio.floating_point_range.resize(1);
    ratio.floating_point_range[0].from_value = 0.0;
    ratio.floating_point_range[0].to_value = 1.0;
    ratio.floating_point_range[0].step = 0.25;
    node->declare_parameter("ratio", 0.5, ratio);
    node->declare_parameter("nested.a.b", 1);
    node->declare_parameter("nested.c", "x");
    keep = node->add_on_set_parameters_callback([](const std::vector<rclcpp::Parameter> & changed) {
      rcl_interfaces::msg::SetParametersResult result;
      result.successful = true;
      for (const auto & parameter : changed) {
        if (parameter.get_name() == "count" && parameter.as_int() > 100) {
          result.successful = false;
          result.reason = "count must stay at most 100";
        }
      }
      return result;
    });
  } else if (mode == "log") {
    RCLCPP_INFO(node->get_logger(), "peer info line");
    RCLCPP_WARN(node->get_logger(), "peer warn line");
  } else if (mode == "spin") {
    keep = node->create_wall_timer(std::chrono::milliseconds(500), [] {});
  } else {
    std::fprintf(stderr, "usage: peer echo <in> <out> | service <name> | spin | params | log\n");
    return 2;
  }

  auto executor =
    std::make_shared<rclcpp::executors::MultiThreadedExecutor>(rclcpp::ExecutorOptions(), 8, true);
  executor->add_node(node);
  announce_ready();
  executor->spin();
  rclcpp::shutdown(nullptr, "user called rclcpp::shutdown()");
  executor.reset();
  keep.reset();
  extra_endpoints.reset();
  node.reset();
  return 0;
}
