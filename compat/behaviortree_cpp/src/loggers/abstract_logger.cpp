// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: MIT

#include "behaviortree_cpp/loggers/abstract_logger.h"

namespace BT
{

// Passes the status changes of a tree's nodes to callback(), after filtering them and converting
// their timestamps. subscribeToTreeChanges() visits the nodes and subscribeNode() attaches the
// same handler to each.
StatusChangeLogger::StatusChangeLogger(TreeNode* root_node)
{
  subscribeToTreeChanges(root_node);
}

void StatusChangeLogger::subscribeNode(TreeNode& node)
{
  subscribers_.push_back(node.subscribeToStatusChange(
      [this](TimePoint timestamp, const TreeNode& changed, NodeStatus prev, NodeStatus status) {
        // Held while callback() runs, so calls do not overlap. The setters take the same mutex:
        // once setEnabled(false) returns, no callback is running and no new one starts until
        // logging is enabled again.
        std::unique_lock lk(callback_mutex_);
        if(enabled_ && (status != NodeStatus::IDLE || show_transition_to_idle_))
        {
          if(type_ == TimestampType::absolute)
          {
            callback(timestamp.time_since_epoch(), changed, prev, status);
          }
          else
          {
            // The first change that passes the filter becomes time zero: changes at 5.0 s and 5.2
            // s are reported as 0 and 0.2 s.
            if(first_timestamp_ == TimePoint{})
            {
              first_timestamp_ = timestamp;
            }
            callback(timestamp - first_timestamp_, changed, prev, status);
          }
        }
      }));
}

void StatusChangeLogger::subscribeToTreeChanges(TreeNode* root_node)
{
  applyRecursiveVisitor(root_node, [this](TreeNode* node) { subscribeNode(*node); });
}

void StatusChangeLogger::setEnabled(bool enabled)
{
  std::scoped_lock lk(callback_mutex_);
  enabled_ = enabled;
}

void StatusChangeLogger::setTimestampType(TimestampType type)
{
  std::scoped_lock lk(callback_mutex_);
  type_ = type;
}

bool StatusChangeLogger::enabled() const
{
  return enabled_;
}

bool StatusChangeLogger::showsTransitionToIdle() const
{
  return show_transition_to_idle_;
}

void StatusChangeLogger::enableTransitionToIdle(bool enable)
{
  std::scoped_lock lk(callback_mutex_);
  show_transition_to_idle_ = enable;
}

}  // namespace BT
