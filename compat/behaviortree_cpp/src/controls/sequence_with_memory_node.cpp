// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: MIT

#include "behaviortree_cpp/controls/sequence_with_memory_node.h"

namespace BT
{

// Ticks the children in order and keeps the position in current_child_idx_ between ticks, so
// children that already succeeded or were skipped are not ticked again after a RUNNING or FAILURE
// result. The position returns to zero only when the loop has passed the last child; halt() leaves
// it alone.
SequenceWithMemory::SequenceWithMemory(const std::string& name) : ControlNode::ControlNode(name, {})
{
  setRegistrationID("SequenceWithMemory");
}

void SequenceWithMemory::halt()
{
  // The position is kept: that is the memory of this sequence.
  ControlNode::halt();
}

NodeStatus SequenceWithMemory::tick()
{
  const size_t children_count = children_nodes_.size();
  if(!isStatusActive(status()))
  {
    skipped_count_ = 0;
  }
  setStatus(NodeStatus::RUNNING);

  while(current_child_idx_ < children_count)
  {
    TreeNode* current_child_node = children_nodes_[current_child_idx_];
    const NodeStatus child_status = current_child_node->executeTick();

    switch(child_status)
    {
      case NodeStatus::RUNNING:
        return child_status;
      case NodeStatus::FAILURE:
        // current_child_idx_ stays: the next tick resumes at this child.
        for(size_t i = current_child_idx_; i < childrenCount(); i++)
        {
          haltChild(i);
        }
        return child_status;
      case NodeStatus::SUCCESS:
        current_child_idx_++;
        break;
      case NodeStatus::SKIPPED:
        current_child_idx_++;
        skipped_count_++;
        break;
      case NodeStatus::IDLE:
        throw LogicError("[", name(), "]: A children should not return IDLE");
    }
  }

  // Computed before the counter is cleared below. With three children, three skips give 3 == 3 and
  // SKIPPED, while one success among them leaves 2 and gives SUCCESS. Without children, 0 == 0
  // also gives SKIPPED.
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
