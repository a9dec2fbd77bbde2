// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// Registry of /rosout publishers and the Log message of one line.
#include "rclcpp/core/rosout.hpp"

#include <chrono>
#include <map>
#include <mutex>
#include <string>

namespace rclcpp::detail
{

namespace
{

// Weak references let a publisher die with its owner instead of being kept alive by the registry.
// The mutex guards the map, and all three functions below take it.
struct Registry
{
  std::mutex mutex;
  std::map<std::string, std::weak_ptr<RosoutPublisher>> publishers;
};

Registry & registry()
{
  // Never destroyed: loggers may run during static destruction.
  static Registry * instance = new Registry;
  return *instance;
}

}  // namespace

bool register_rosout_publisher(
  const std::string & logger_name, const std::shared_ptr<RosoutPublisher> & publisher)
{
  Registry & r = registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  auto & entry = r.publishers[logger_name];
  // A name seen for the first time gets an empty weak pointer, which counts as expired, so new
  // names and names whose publisher has died are both free to take.
  if (!entry.expired()) {
    return false;
  }
  entry = publisher;
  return true;
}

void unregister_rosout_publisher(
  const std::string & logger_name, const std::shared_ptr<RosoutPublisher> & publisher)
{
  Registry & r = registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  const auto found = r.publishers.find(logger_name);
  // The comparison keeps a node whose registration was refused from erasing the entry of the node
  // that holds the name.
  if (found != r.publishers.end() && found->second.lock() == publisher) {
    r.publishers.erase(found);
  }
}

void publish_to_rosout(
  const char * logger_name, int severity, const char * file, const char * function, size_t line,
  const std::string & text)
{
  // Publishing may log in turn; that line stays on the console.
  thread_local bool publishing = false;
  // The flag is per thread, so lines logged meanwhile by other threads still go out.
  if (publishing) {
    return;
  }
  std::shared_ptr<RosoutPublisher> publisher;
  {
    Registry & r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    const auto found = r.publishers.find(logger_name);
    if (found == r.publishers.end()) {
      return;
    }
    // A strong reference is taken under the lock and used after its release: the publisher cannot
    // die during the publish, and the registry mutex is not held while publishing.
    publisher = found->second.lock();
  }
  if (!publisher) {
    return;
  }
  publishing = true;
  rcl_interfaces::msg::Log message;
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  const int64_t ns = std::chrono::duration_cast<std::chrono::nanoseconds>(now).count();
  // Splits the nanoseconds since the epoch: 1500000000 gives sec 1 and nanosec 500000000.
  message.stamp.sec = static_cast<int32_t>(ns / 1000000000);
  message.stamp.nanosec = static_cast<uint32_t>(ns % 1000000000);
  message.level = static_cast<uint8_t>(severity);
  message.name = logger_name;
  message.msg = text;
  // A std::string must not be assigned a null pointer, so a missing file or function becomes an
  // empty string.
  message.file = file != nullptr ? file : "";
  message.function = function != nullptr ? function : "";
  message.line = static_cast<uint32_t>(line);
  publisher->publish(message);
  publishing = false;
}

}  // namespace rclcpp::detail
