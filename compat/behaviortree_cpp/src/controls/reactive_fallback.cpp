// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: MIT

#include "behaviortree_cpp/controls/reactive_fallback.h"

#include <atomic>

namespace BT
{

namespace
{
// Ticks the children from the first one on every tick, so an earlier child can take over from one
// that was running. The first SUCCESS ends the node, a FAILURE or a skip moves on, and a RUNNING
// child halts its siblings. running_child_ records the first child seen RUNNING; this flag, shared
// by all nodes of the class, makes a change of that child throw.
std::atomic_bool throw_if_multiple_running{ false };
}

void ReactiveFallback::EnableException(bool enable)
{
  throw_if_multiple_running = enable;
}

void ReactiveFallback::halt()
{
  running_child_ = -1;
  ControlNode::halt();
}

NodeStatus ReactiveFallback::tick()
{
  bool all_skipped = true;
  if(status() == NodeStatus::IDLE)
  {
    // A new run forgets the child that was running in the last one.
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
        for(size_t i = 0; i < childrenCount(); i++)
        {
          if(i != index)
          {
            haltChild(i);
          }
        }
        // If child 2 was recorded and child 0 now returns RUNNING, child 2 has already been halted
        // above; the exception follows only with the flag on.
        if(running_child_ == -1)
        {
          running_child_ = int(index);
        }
        else if(throw_if_multiple_running && running_child_ != int(index))
        {
          throw LogicError(
              "[ReactiveFallback]: only a single child can return RUNNING.\n"
              "This throw can be disabled with "
              "ReactiveFallback::EnableException(false)");
        }
        return NodeStatus::RUNNING;
      case NodeStatus::FAILURE:
        break;
      case NodeStatus::SUCCESS:
        resetChildren();
        running_child_ = -1;
        return NodeStatus::SUCCESS;
      case NodeStatus::SKIPPED:
        haltChild(index);
        break;
      case NodeStatus::IDLE:
        throw LogicError("[", name(), "]: A children should not return IDLE");
    }
  }

  resetChildren();
  running_child_ = -1;
  // all_skipped also stays true without children, so an empty node returns SKIPPED.
  return all_skipped ? NodeStatus::SKIPPED : NodeStatus::FAILURE;
}

}  // namespace BT
