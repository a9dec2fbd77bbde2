// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: MIT

#include "behaviortree_cpp/decorators/delay_node.h"

namespace BT
{

// Holds the child back until msec_ milliseconds have passed since the first tick, then ticks it
// and returns its status. The first tick sets the deadline and adds a timer that wakes the tree;
// delay_started_ carries the wait across ticks.
DelayNode::DelayNode(const std::string& name, unsigned milliseconds)
  : DecoratorNode(name, {}), msec_(milliseconds), read_parameter_from_ports_(false)
{
  setRegistrationID("Delay");
}

DelayNode::DelayNode(const std::string& name, const NodeConfig& config)
  : DecoratorNode(name, config), msec_(0), read_parameter_from_ports_(true)
{}

DelayNode::~DelayNode()
{
  // The timer callback captures this, so no pending timer may outlive the node.
  timer_.cancelAll();
}

void DelayNode::halt()
{
  delay_started_ = false;
  timer_.cancel(timer_id_);
  DecoratorNode::halt();
}

NodeStatus DelayNode::tick()
{
  if(read_parameter_from_ports_)
  {
    auto res = getInput("delay_msec", msec_);
    if(!res)
    {
      throw RuntimeError("Missing parameter [delay_msec] in DelayNode: ", res.error());
    }
  }

  if(!delay_started_)
  {
    delay_started_ = true;
    setStatus(NodeStatus::RUNNING);
    deadline_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(msec_);
    timer_id_ = timer_.add(std::chrono::milliseconds(msec_), [this](bool aborted) {
      if(!aborted)
      {
        emitWakeUpSignal();
      }
    });
  }

  // The clock decides, not the timer, so a tick that comes early just returns RUNNING. A delay of
  // 0 falls through to the child at once.
  if(std::chrono::steady_clock::now() < deadline_)
  {
    return NodeStatus::RUNNING;
  }

  const NodeStatus child_status = child()->executeTick();
  if(isStatusCompleted(child_status))
  {
    delay_started_ = false;
    resetChild();
  }
  return child_status;
}

}  // namespace BT
