// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

#include "sample_setup_support.hpp"

namespace sample_setup
{

BT::NodeStatus RunToEnd(BT::Tree & tree, std::chrono::milliseconds limit)
{
  const auto deadline = std::chrono::steady_clock::now() + limit;
  BT::NodeStatus status = tree.tickOnce();
  while (status == BT::NodeStatus::RUNNING) {
    // The limit is checked between ticks only, so one long tick can overrun it. Any other return
    // carries a finished status, which makes RUNNING the sign of a timeout.
    if (std::chrono::steady_clock::now() > deadline) {
      tree.haltTree();
      return BT::NodeStatus::RUNNING;
    }
    // Unlike a plain sleep, this one ends early when a node emits the tree's wake-up signal.
    tree.sleep(std::chrono::milliseconds(10));
    status = tree.tickOnce();
  }
  return status;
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
  // Moving on by one character counts overlapping matches too: "aa" occurs twice in "aaa".
  for (auto at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) {
    ++count;
  }
  return count;
}

}  // namespace sample_setup
