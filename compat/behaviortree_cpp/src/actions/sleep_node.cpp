// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: MIT

#include "behaviortree_cpp/actions/sleep_node.h"

namespace BT
{

SleepNode::SleepNode(const std::string& name, const NodeConfig& config)
  : StatefulActionNode(name, config)
{}

SleepNode::~SleepNode()
{
  // Pending handlers use members of this node, so they are run as aborted while those members
  // still exist.
  timer_.cancelAll();
}

NodeStatus SleepNode::onStart()
{
  unsigned msec = 0;
  auto res = getInput("msec", msec);
  if(!res)
  {
    throw RuntimeError("Missing parameter [msec] in SleepNode: ", res.error());
  }
  if(msec <= 0)
  {
    return NodeStatus::SUCCESS;
  }

  setStatus(NodeStatus::RUNNING);
  // Set before the timer is added: a short timer may fire before add() returns, and setting the
  // flag afterwards would leave the node waiting for good.
  timer_waiting_ = true;
  timer_id_ = timer_.add(std::chrono::milliseconds(msec), [this](bool aborted) {
    timer_waiting_ = false;
    // An aborted timer only clears the flag; a regular expiry also wakes the tree so that
    // onRunning() gets called.
    if(!aborted)
    {
      emitWakeUpSignal();
    }
  });
  return NodeStatus::RUNNING;
}

NodeStatus SleepNode::onRunning()
{
  return timer_waiting_ ? NodeStatus::RUNNING : NodeStatus::SUCCESS;
}

void SleepNode::onHalted()
{
  timer_.cancel(timer_id_);
  timer_waiting_ = false;
}

}  // namespace BT
