// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: MIT

#include "behaviortree_cpp/controls/sequence_node.h"

namespace BT
{

// Runs the children in order and resumes at the one that was RUNNING, without ticking the earlier
// ones again. The position and the number of skips live in members that survive a RUNNING result
// and are cleared on halt and on completion. In the asynchronous form, the node may also return
// RUNNING between two children.
SequenceNode::SequenceNode(const std::string& name, bool make_async)
  : ControlNode::ControlNode(name, {}), asynch_(make_async)
{
  setRegistrationID(make_async ? "AsyncSequence" : "Sequence");
}

void SequenceNode::halt()
{
  current_child_idx_ = 0;
  skipped_count_ = 0;
  ControlNode::halt();
}

NodeStatus SequenceNode::tick()
{
  const size_t children_count = children_nodes_.size();
  if(!isStatusActive(status()))
  {
    // Done only at the start of a run: after a RUNNING result the skips counted so far must be
    // kept.
    skipped_count_ = 0;
  }
  setStatus(NodeStatus::RUNNING);

  while(current_child_idx_ < children_count)
  {
    TreeNode* current_child_node = children_nodes_[current_child_idx_];
    // Read before the tick, as IDLE here shows that the child started and finished in this one
    // tick. A child that had been RUNNING already gave control back.
    const NodeStatus prev_status = current_child_node->status();
    const NodeStatus child_status = current_child_node->executeTick();

    switch(child_status)
    {
      case NodeStatus::RUNNING:
        return NodeStatus::RUNNING;
      case NodeStatus::FAILURE:
        resetChildren();
        current_child_idx_ = 0;
        return child_status;
      case NodeStatus::SUCCESS:
        current_child_idx_++;
        // An asynchronous sequence gives the control back between children,
        // so that it can be interrupted.
        if(asynch_ && requiresWakeUp() && prev_status == NodeStatus::IDLE &&
           current_child_idx_ < children_count)
        {
          // The signal makes tickRoot tick again at once, unless it was called with EXACTLY_ONCE.
          emitWakeUpSignal();
          return NodeStatus::RUNNING;
        }
        break;
      case NodeStatus::SKIPPED:
        current_child_idx_++;
        skipped_count_++;
        break;
      case NodeStatus::IDLE:
        throw LogicError("[", name(), "]: A children should not return IDLE");
    }
  }

  // Worked out before the counter is cleared below. Three skips out of three give SKIPPED; two
  // skips and one success give SUCCESS.
  const bool all_children_skipped = (skipped_count_ == children_count);
  if(current_child_idx_ == children_count)
  {
    resetChildren();
    current_child_idx_ = 0;
    skipped_count_ = 0;
  }
  return all_children_skipped ? NodeStatus::SKIPPED : NodeStatus::SUCCESS;
}

}  // namespace BT
