// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: MIT

#include "behaviortree_cpp/decorators/timeout_node.h"

namespace BT
{

// Passes on the child's status, but halts the child and fails once msec_ milliseconds have passed
// since the first tick. timer_started_ marks a run in progress and is cleared on completion,
// timeout and halt(), so the next run gets a new deadline. An msec_ of 0 means no limit.
TimeoutNode::TimeoutNode(const std::string& name, unsigned milliseconds)
  : DecoratorNode(name, {}), msec_(milliseconds), read_parameter_from_ports_(false)
{
  setRegistrationID("Timeout");
}

TimeoutNode::TimeoutNode(const std::string& name, const NodeConfig& config)
  : DecoratorNode(name, config), msec_(0), read_parameter_from_ports_(true)
{}

TimeoutNode::~TimeoutNode()
{
  timer_.cancelAll();
}

NodeStatus TimeoutNode::tick()
{
  if(read_parameter_from_ports_)
  {
    auto res = getInput("msec", msec_);
    if(!res)
    {
      throw RuntimeError("Missing parameter [msec] in TimeoutNode: ", res.error());
    }
  }

  if(!timer_started_)
  {
    timer_started_ = true;
    setStatus(NodeStatus::RUNNING);
    deadline_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(msec_);
    if(msec_ > 0)
    {
      // The timer only wakes the tree; the child is halted on the tick thread.
      timer_id_ = timer_.add(std::chrono::milliseconds(msec_), [this](bool aborted) {
        if(!aborted)
        {
          emitWakeUpSignal();
        }
      });
    }
  }

  // Checked before the child is ticked. With a limit of 500 ms, a tick at 499 ms still reaches the
  // child, while one at 500 ms fails even if the child would have finished on it.
  if(msec_ > 0 && std::chrono::steady_clock::now() >= deadline_)
  {
    timer_started_ = false;
    haltChild();
    return NodeStatus::FAILURE;
  }

  const NodeStatus child_status = child()->executeTick();
  if(isStatusCompleted(child_status))
  {
    timer_started_ = false;
    // A timer left pending would wake the tree for a run that is over.
    timer_.cancel(timer_id_);
    resetChild();
  }
  return child_status;
}

void TimeoutNode::halt()
{
  timer_started_ = false;
  timer_.cancel(timer_id_);
  DecoratorNode::halt();
}

}  // namespace BT
