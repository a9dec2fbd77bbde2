// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// Publishes its name on one topic and listens there: started twice at once
// (the second start waits for the first in the directory PROBE_RENDEZVOUS),
// it fails when it hears the other, i.e. when both share a ROS domain.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <rclcpp/rclcpp.hpp>
#include <set>
#include <std_msgs/msg/string.hpp>
#include <string>
#include <thread>

using namespace std::chrono_literals;

namespace
{

// Both programs run from here on, or the check proves nothing.
// Each start leaves a file there naming its domain, for the check to compare.
bool MeetOtherStart(
  const std::filesystem::path & directory, const std::string & name, const std::string & domain)
{
  std::filesystem::create_directories(directory);
  std::ofstream(directory / name) << domain << "\n";
  const auto deadline = std::chrono::steady_clock::now() + 30s;
  while (std::chrono::steady_clock::now() < deadline) {
    std::size_t started = 0;
    for (const auto & entry : std::filesystem::directory_iterator(directory)) {
      started += entry.is_regular_file() ? 1 : 0;
    }
    if (started >= 2) {
      return true;
    }
    std::this_thread::sleep_for(20ms);
  }
  return false;
}

}  // namespace

int main(int argc, char ** argv)
{
  const char * rendezvous = std::getenv("PROBE_RENDEZVOUS");
  if (argc < 2 || rendezvous == nullptr) {
    std::fprintf(stderr, "usage: PROBE_RENDEZVOUS=<dir> meet_in_domain <name>\n");
    return 2;
  }
  const std::string name = argv[1];
  const char * domain_id = std::getenv("ROS_DOMAIN_ID");
  const std::string domain = domain_id ? domain_id : "unset";
  std::printf("%s: ROS_DOMAIN_ID=%s\n", name.c_str(), domain.c_str());
  if (!MeetOtherStart(rendezvous, name, domain)) {
    std::fprintf(stderr, "%s: the other program never started\n", name.c_str());
    return 1;
  }

  rclcpp::init(argc, argv);
  auto node = std::make_shared<rclcpp::Node>("meet_in_domain_" + name);
  std::mutex mutex;
  std::set<std::string> heard;
  auto subscription = node->create_subscription<std_msgs::msg::String>(
    "/scripts_probe/meeting", rclcpp::QoS(10), [&](const std_msgs::msg::String & message) {
      std::lock_guard<std::mutex> lock(mutex);
      heard.insert(message.data);
    });
  auto publisher =
    node->create_publisher<std_msgs::msg::String>("/scripts_probe/meeting", rclcpp::QoS(10));
  rclcpp::executors::SingleThreadedExecutor executor;
  executor.add_node(node);
  std::thread spinner([&executor] { executor.spin(); });
  std_msgs::msg::String message;
  message.data = name;
  for (int i = 0; i < 30; ++i) {
    publisher->publish(message);
    std::this_thread::sleep_for(100ms);
  }
  executor.cancel();
  spinner.join();
  rclcpp::shutdown();

  std::lock_guard<std::mutex> lock(mutex);
  if (heard.count(name) == 0) {
    std::fprintf(stderr, "%s: heard nothing on the topic, not even itself\n", name.c_str());
    return 1;
  }
  for (const auto & other : heard) {
    if (other != name) {
      std::fprintf(stderr, "%s: met '%s' in its ROS domain\n", name.c_str(), other.c_str());
      return 1;
    }
  }
  std::printf("%s: alone in its domain\n", name.c_str());
  return 0;
}
