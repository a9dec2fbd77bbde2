// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: MIT

#include "behaviortree_cpp/controls/reactive_sequence.h"

#include <atomic>

namespace BT
{

namespace
{
// Checks every earlier child again on each tick, so a condition placed first guards the children
// after it. The first FAILURE ends the node, a SUCCESS or a skip moves on, and a RUNNING child
// halts its siblings and ends the tick. running_child_ records the first child seen RUNNING; this
// flag, shared by all nodes of the class, makes a change of that child throw.
std::atomic_bool throw_if_multiple_running{ false };
}

void ReactiveSequence::EnableException(bool enable)
{
  throw_if_multiple_running = enable;
}

void ReactiveSequence::halt()
{
  // Cleared so that the next run does not compare against an old child.
  running_child_ = -1;
  ControlNode::halt();
}

NodeStatus ReactiveSequence::tick()
{
  bool all_skipped = true;
  if(status() == NodeStatus::IDLE)
  {
    running_child_ = -1;
  }
  setStatus(NodeStatus::RUNNING);

  for(size_t index = 0; index < childrenCount(); index++)
  {
    TreeNode* current_child_node = children_nodes_[index];
    const NodeStatus child_status = current_child_node->executeTick();
    all_skipped &= (child_status == NodeStatus::SKIPPED);

    switch(child_status)
    {
      case NodeStatus::RUNNING:
        // Only one child may run at a time: any other one is stopped.
        for(size_t i = 0; i < childrenCount(); i++)
        {
          if(i != index)
          {
            haltChild(i);
          }
        }
        if(running_child_ == -1)
        {
          running_child_ = int(index);
        }
        else if(throw_if_multiple_running && running_child_ != int(index))
        {
          throw LogicError(
              "[ReactiveSequence]: only a single child can return RUNNING.\n"
              "This throw can be disabled with "
              "ReactiveSequence::EnableException(false)");
        }
        return NodeStatus::RUNNING;
      case NodeStatus::FAILURE:
        resetChildren();
        // If child 0 fails while child 2 is RUNNING from an earlier tick, resetChildren has just
        // halted child 2.
        running_child_ = -1;
        return NodeStatus::FAILURE;
      case NodeStatus::SUCCESS:
        break;
      case NodeStatus::SKIPPED:
        haltChild(index);
        break;
      case NodeStatus::IDLE:
        throw LogicError("[", name(), "]: A children should not return IDLE");
    }
  }

  resetChildren();
  running_child_ = -1;
  // One child that was not skipped is enough for SUCCESS; with no children the result is SKIPPED.
  return all_skipped ? NodeStatus::SKIPPED : NodeStatus::SUCCESS;
}

}  // namespace BT
