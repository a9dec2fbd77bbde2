// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: MIT

#include "behaviortree_cpp/action_node.h"

namespace BT
{

ActionNodeBase::ActionNodeBase(const std::string& name, const NodeConfig& config)
  : TreeNode(name, config)
{}

SyncActionNode::SyncActionNode(const std::string& name, const NodeConfig& config)
  : ActionNodeBase(name, config)
{}

// Runs the tick of the base class and refuses RUNNING, since a synchronous action has to finish
// within one call.
NodeStatus SyncActionNode::executeTick()
{
  auto stat = ActionNodeBase::executeTick();
  if(stat == NodeStatus::RUNNING)
  {
    throw LogicError("SyncActionNode MUST never return RUNNING");
  }
  return stat;
}

SimpleActionNode::SimpleActionNode(const std::string& name, TickFunctor tick_functor,
                                   const NodeConfig& config)
  : SyncActionNode(name, config), tick_functor_(std::move(tick_functor))
{}

// The status becomes RUNNING before the functor is called, so the functor does not see IDLE on its
// first tick. The result is stored only if it differs from that status.
NodeStatus SimpleActionNode::tick()
{
  NodeStatus prev_status = status();
  if(prev_status == NodeStatus::IDLE)
  {
    setStatus(NodeStatus::RUNNING);
    prev_status = NodeStatus::RUNNING;
  }
  NodeStatus new_status = tick_functor_(*this);
  if(new_status != prev_status)
  {
    setStatus(new_status);
  }
  return new_status;
}

bool StatefulActionNode::isHaltRequested() const
{
  return halt_requested_.load();
}

// Calls onStart() from IDLE and onRunning() from RUNNING; a node that has already finished returns
// its status without calling either.
NodeStatus StatefulActionNode::tick()
{
  const NodeStatus prev_status = status();
  if(prev_status == NodeStatus::IDLE)
  {
    // Clears the request left by an earlier halt, before onStart() can look at it.
    halt_requested_.store(false);
    const NodeStatus new_status = onStart();
    if(new_status == NodeStatus::IDLE)
    {
      throw LogicError("StatefulActionNode::onStart() must not return IDLE");
    }
    return new_status;
  }
  if(prev_status == NodeStatus::RUNNING)
  {
    const NodeStatus new_status = onRunning();
    if(new_status == NodeStatus::IDLE)
    {
      throw LogicError("StatefulActionNode::onRunning() must not return IDLE");
    }
    return new_status;
  }
  return prev_status;
}

void StatefulActionNode::halt()
{
  // The flag is raised first so that onHalted() already sees the request. onHalted() runs only for
  // a RUNNING node, while the status is reset in either case.
  halt_requested_.store(true);
  if(status() == NodeStatus::RUNNING)
  {
    onHalted();
  }
  resetStatus();
}

}  // namespace BT
