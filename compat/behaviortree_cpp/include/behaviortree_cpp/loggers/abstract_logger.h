// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: MIT

// The base of loggers that observe every status change of a tree's nodes.
#pragma once

#include <mutex>
#include <vector>

#include "behaviortree_cpp/bt_factory.h"

namespace BT
{

enum class TimestampType
{
  absolute,
  relative
};

class Groot2Publisher;

class StatusChangeLogger
{
public:
  StatusChangeLogger(TreeNode* root_node);
  virtual ~StatusChangeLogger() = default;

  StatusChangeLogger(const StatusChangeLogger& other) = delete;
  StatusChangeLogger& operator=(const StatusChangeLogger& other) = delete;

  // Called on the thread that changed the status; `timestamp` is absolute
  // (since the clock's epoch) or relative to the first change seen.
  virtual void callback(BT::Duration timestamp, const TreeNode& node, NodeStatus prev_status,
                        NodeStatus status) = 0;

  virtual void flush() = 0;

  void setEnabled(bool enabled);

  void setTimestampType(TimestampType type);

  bool enabled() const;

  bool showsTransitionToIdle() const;

  void enableTransitionToIdle(bool enable);

private:
  // BehaviorTree.CPP has neither: the publisher subscribes only once its own
  // state is set up, so that a change seen meanwhile finds it ready.
  friend class Groot2Publisher;
  StatusChangeLogger() = default;
  // Subscribes to `root_node` and every node below it, subtrees included.
  void subscribeToTreeChanges(TreeNode* root_node);

  void subscribeNode(TreeNode& node);

  bool enabled_ = true;
  bool show_transition_to_idle_ = true;
  std::vector<TreeNode::StatusChangeSubscriber> subscribers_;
  TimestampType type_ = TimestampType::absolute;
  BT::TimePoint first_timestamp_ = {};
  std::mutex callback_mutex_;
};

}  // namespace BT
