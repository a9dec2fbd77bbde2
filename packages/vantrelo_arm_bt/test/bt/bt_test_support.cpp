// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

#include "bt_test_support.hpp"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>

namespace bt_test
{

// Drives a tree to its end and builds the messages and files that tests feed it. RunToEnd returns
// the tree's final status, or RUNNING once the limit has passed; the deadline is checked only
// between ticks, so a slow tick can overrun it. TempDir owns its directory from constructor to
// destructor, and Write places files below it.
BT::NodeStatus RunToEnd(BT::Tree & tree, std::chrono::milliseconds limit)
{
  const auto deadline = std::chrono::steady_clock::now() + limit;
  BT::NodeStatus status = tree.tickOnce();
  while (status == BT::NodeStatus::RUNNING) {
    if (std::chrono::steady_clock::now() > deadline) {
      tree.haltTree();
      return BT::NodeStatus::RUNNING;
    }
    tree.sleep(std::chrono::milliseconds(10));
    status = tree.tickOnce();
  }
  return status;
}

std_msgs::msg::Float64MultiArray Joints(const std::vector<double> & values)
{
  std_msgs::msg::Float64MultiArray joints;
  joints.data = values;
  return joints;
}

vantrelo_protocol::msg::TrashInfo Trash(uint8_t class_id)
{
  vantrelo_protocol::msg::TrashInfo trash;
  trash.class_id = class_id;
  trash.location = 2;
  trash.mainaxis_type = 1;
  trash.is_transparent = true;
  trash.grab_pose.position.x = 0.42;
  trash.grab_pose.position.y = -0.1;
  trash.grab_pose.position.z = 0.05;
  return trash;
}

int Count(const std::string & text, const std::string & needle)
{
  int count = 0;
  // Restarting one character further on counts overlapping hits: "aa" occurs twice in "aaa".
  for (auto at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) {
    ++count;
  }
  return count;
}

TempDir::TempDir()
{
  const char * base = std::getenv("TMPDIR");
  std::string pattern = std::string(base != nullptr ? base : "/tmp") + "/bt_test_XXXXXX";
  // mkdtemp replaces the X's in place, so pattern has to be writable and holds the real path
  // afterwards.
  if (::mkdtemp(pattern.data()) == nullptr) {
    throw std::runtime_error("cannot create a temporary directory from " + pattern);
  }
  path_ = pattern;
}

TempDir::~TempDir()
{
  // With an error_code a failed removal is reported here instead of thrown, which in a destructor
  // would end the program.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::Write(const std::string & name, const std::string & content) const
{
  const std::string path = path_ + "/" + name;
  // Lets name contain subdirectories, since opening the stream would not create them.
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream file(path);
  file << content;
  if (!file) {
    throw std::runtime_error("cannot write " + path);
  }
  return path;
}

}  // namespace bt_test
