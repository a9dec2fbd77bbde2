// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: MIT

#include "behaviortree_cpp/decorators/retry_node.h"

namespace BT
{

// Ticks the child until it succeeds or has failed max_attempts_ times. try_count_ holds the
// failures so far and is kept between ticks, so an attempt may take several ticks without being
// counted twice. Success, the last failure and halt() clear it, so the next run gets its full
// number of attempts.
RetryNode::RetryNode(const std::string& name, int NTries)
  : DecoratorNode(name, {}), max_attempts_(NTries), try_count_(0), read_parameter_from_ports_(false)
{
  setRegistrationID("RetryUntilSuccessful");
}

RetryNode::RetryNode(const std::string& name, const NodeConfig& config)
  : DecoratorNode(name, config), max_attempts_(0), try_count_(0), read_parameter_from_ports_(true)
{}

void RetryNode::halt()
{
  try_count_ = 0;
  DecoratorNode::halt();
}

NodeStatus RetryNode::tick()
{
  if(read_parameter_from_ports_)
  {
    auto res = getInput(NUM_ATTEMPTS, max_attempts_);
    if(!res)
    {
      throw RuntimeError("Missing parameter [", NUM_ATTEMPTS, "] in RetryNode: ", res.error());
    }
  }

  // -1 means no limit. With 0 attempts the loop is never entered and the node fails without
  // ticking the child.
  bool do_loop = try_count_ < max_attempts_ || max_attempts_ == -1;
  setStatus(NodeStatus::RUNNING);

  while(do_loop)
  {
    const NodeStatus prev_status = child_node_->status();
    const NodeStatus child_status = child_node_->executeTick();

    switch(child_status)
    {
      case NodeStatus::SUCCESS:
        try_count_ = 0;
        resetChild();
        return NodeStatus::SUCCESS;
      case NodeStatus::FAILURE:
        try_count_++;
        // With 3 attempts, the first two failures give 1 < 3 and 2 < 3 and the child is tried
        // again; the third gives 3 < 3, which ends the loop in FAILURE.
        do_loop = try_count_ < max_attempts_ || max_attempts_ == -1;
        resetChild();
        // Give the control back between attempts of an asynchronous child.
        if(requiresWakeUp() && prev_status == NodeStatus::IDLE && do_loop)
        {
          emitWakeUpSignal();
          return NodeStatus::RUNNING;
        }
        break;
      case NodeStatus::RUNNING:
        return NodeStatus::RUNNING;
      case NodeStatus::SKIPPED:
        resetChild();
        return NodeStatus::SKIPPED;
      case NodeStatus::IDLE:
        throw LogicError("[", name(), "]: A children should not return IDLE");
    }
  }

  try_count_ = 0;
  return NodeStatus::FAILURE;
}

}  // namespace BT
