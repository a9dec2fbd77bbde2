// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// What the behaviour-tree tests share: a tick loop like the task center's, a
// trash description with recognisable values, and a text counter for logs.
#ifndef VANTRELO_ARM_TREE_TEST_SUPPORT__TREE_TEST_HELPERS_HPP_
#define VANTRELO_ARM_TREE_TEST_SUPPORT__TREE_TEST_HELPERS_HPP_

#include <behaviortree_cpp/bt_factory.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vantrelo_protocol/msg/trash_info.hpp>

namespace tree_test
{

// Ticks as the task center does (10 ms apart) until the tree is no longer
// running or `limit` has passed; then halts it and reports RUNNING.
inline BT::NodeStatus RunToEnd(
  BT::Tree & tree, std::chrono::milliseconds limit = std::chrono::seconds(20))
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

// A trash description with recognisable values in every field.
inline vantrelo_protocol::msg::TrashInfo Trash(uint8_t class_id)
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

// How often `needle` occurs in `text`.
inline int Count(const std::string & text, const std::string & needle)
{
  int count = 0;
  for (auto at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) {
    ++count;
  }
  return count;
}

}  // namespace tree_test

#endif  // VANTRELO_ARM_TREE_TEST_SUPPORT__TREE_TEST_HELPERS_HPP_
