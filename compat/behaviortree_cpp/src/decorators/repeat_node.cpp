// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: MIT

#include "behaviortree_cpp/decorators/repeat_node.h"

namespace BT
{

// Ticks the child until it has succeeded num_cycles_ times, and fails as soon as the child fails.
// repeat_count_ is kept between ticks, so one run can stretch over several; the end of a run or
// halt() clears it.
RepeatNode::RepeatNode(const std::string& name, int NTries)
  : DecoratorNode(name, {}),
    num_cycles_(NTries),
    repeat_count_(0),
    read_parameter_from_ports_(false)
{
  setRegistrationID("Repeat");
}

RepeatNode::RepeatNode(const std::string& name, const NodeConfig& config)
  : DecoratorNode(name, config), num_cycles_(0), repeat_count_(0), read_parameter_from_ports_(true)
{}

NodeStatus RepeatNode::tick()
{
  if(read_parameter_from_ports_)
  {
    auto res = getInput(NUM_CYCLES, num_cycles_);
    if(!res)
    {
      throw RuntimeError("Missing parameter [", NUM_CYCLES, "] in RepeatNode: ", res.error());
    }
  }

  // With 3 cycles the loop goes on at counts 0, 1 and 2. With 0 it is never entered and the node
  // succeeds without ticking the child; -1 means no limit.
  bool do_loop = repeat_count_ < num_cycles_ || num_cycles_ == -1;
  setStatus(NodeStatus::RUNNING);

  while(do_loop)
  {
    // Taken before the tick: IDLE here together with SUCCESS below means the child started and
    // finished within this one tick. Looping on would then hold the tick thread, so the node asks
    // for a wake-up and returns RUNNING between cycles.
    const NodeStatus prev_status = child_node_->status();
    const NodeStatus child_status = child_node_->executeTick();

    switch(child_status)
    {
      case NodeStatus::SUCCESS:
        repeat_count_++;
        do_loop = repeat_count_ < num_cycles_ || num_cycles_ == -1;
        resetChild();
        if(requiresWakeUp() && prev_status == NodeStatus::IDLE && do_loop)
        {
          emitWakeUpSignal();
          return NodeStatus::RUNNING;
        }
        break;
      case NodeStatus::FAILURE:
        repeat_count_ = 0;
        resetChild();
        return NodeStatus::FAILURE;
      case NodeStatus::RUNNING:
        return NodeStatus::RUNNING;
      case NodeStatus::SKIPPED:
        resetChild();
        return NodeStatus::SKIPPED;
      case NodeStatus::IDLE:
        throw LogicError("[", name(), "]: A children should not return IDLE");
    }
  }

  repeat_count_ = 0;
  return NodeStatus::SUCCESS;
}

void RepeatNode::halt()
{
  repeat_count_ = 0;
  DecoratorNode::halt();
}

}  // namespace BT
