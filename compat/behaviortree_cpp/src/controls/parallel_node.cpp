// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: MIT

#include "behaviortree_cpp/controls/parallel_node.h"

#include <algorithm>

namespace BT
{

// Ticks its children one after another within a single tick and finishes once enough of them have
// succeeded or failed. Finished children are remembered in completed_list_ across ticks, with the
// two counters beside it, until clear is called on completion or halt. Thresholds come from ports
// or from the setters, depending on the constructor, and negative values count back from the
// number of children.
ParallelNode::ParallelNode(const std::string& name)
  : ControlNode::ControlNode(name, {}),
    success_threshold_(-1),
    failure_threshold_(1),
    read_parameter_from_ports_(false)
{
  setRegistrationID("Parallel");
}

ParallelNode::ParallelNode(const std::string& name, const NodeConfig& config)
  : ControlNode::ControlNode(name, config),
    success_threshold_(-1),
    failure_threshold_(1),
    read_parameter_from_ports_(true)
{}

NodeStatus ParallelNode::tick()
{
  // Ports are read on each tick, so a threshold set through a setter is overwritten in this mode.
  if(read_parameter_from_ports_)
  {
    if(!getInput(THRESHOLD_SUCCESS, success_threshold_))
    {
      throw RuntimeError("Missing parameter [", THRESHOLD_SUCCESS, "] in ParallelNode");
    }
    if(!getInput(THRESHOLD_FAILURE, failure_threshold_))
    {
      throw RuntimeError("Missing parameter [", THRESHOLD_FAILURE, "] in ParallelNode");
    }
  }

  const size_t children_count = children_nodes_.size();
  // A negative threshold resolves to at most the number of children, so only a positive one can
  // throw here.
  if(children_count < successThreshold())
  {
    throw LogicError("Number of children is less than threshold. Can never succeed.");
  }
  if(children_count < failureThreshold())
  {
    throw LogicError("Number of children is less than threshold. Can never fail.");
  }

  setStatus(NodeStatus::RUNNING);
  size_t skipped_count = 0;

  for(size_t i = 0; i < children_count; i++)
  {
    // A child that finished in an earlier tick is not run again while the others are still
    // RUNNING. Skipped children are not listed, so they are tried again.
    if(completed_list_.count(i) == 0)
    {
      TreeNode* child_node = children_nodes_[i];
      const NodeStatus child_status = child_node->executeTick();
      switch(child_status)
      {
        case NodeStatus::SKIPPED:
          skipped_count++;
          break;
        case NodeStatus::SUCCESS:
          completed_list_.insert(i);
          success_count_++;
          break;
        case NodeStatus::FAILURE:
          completed_list_.insert(i);
          failure_count_++;
          break;
        case NodeStatus::RUNNING:
          break;
        case NodeStatus::IDLE:
          throw LogicError("[", name(), "]: A children should not return IDLE");
      }
    }

    const size_t required_success_count = successThreshold();
    if(success_count_ >= required_success_count ||
       (success_threshold_ < 0 && (success_count_ + skipped_count) >= required_success_count))
    {
      // With a negative threshold, skipped children count towards success: for 3 children and -1,
      // two successes and one skip give 2 + 1 >= 3. With a threshold of 3 the same tick would not
      // succeed.
      clear();
      resetChildren();
      return NodeStatus::SUCCESS;
    }
    // Fails as soon as success has become impossible or enough children failed.
    if((children_count - failure_count_) < required_success_count ||
       failure_count_ == failureThreshold())
    {
      // With 3 children and a success threshold of 2, the second failure leaves 3 - 2 = 1 possible
      // success, so the node fails even if the failure threshold is 3.
      clear();
      resetChildren();
      return NodeStatus::FAILURE;
    }
  }
  return (skipped_count == children_count) ? NodeStatus::SKIPPED : NodeStatus::RUNNING;
}

void ParallelNode::clear()
{
  completed_list_.clear();
  success_count_ = 0;
  failure_count_ = 0;
}

void ParallelNode::halt()
{
  clear();
  ControlNode::halt();
}

size_t ParallelNode::successThreshold() const
{
  if(success_threshold_ < 0)
  {
    // For 4 children, -1 gives 4 and -2 gives 3; -6 would give -1 and is raised to 0 before the
    // conversion to unsigned.
    return size_t(std::max(int(children_nodes_.size()) + success_threshold_ + 1, 0));
  }
  return size_t(success_threshold_);
}

size_t ParallelNode::failureThreshold() const
{
  if(failure_threshold_ < 0)
  {
    return size_t(std::max(int(children_nodes_.size()) + failure_threshold_ + 1, 0));
  }
  return size_t(failure_threshold_);
}

void ParallelNode::setSuccessThreshold(int threshold)
{
  success_threshold_ = threshold;
}

void ParallelNode::setFailureThreshold(int threshold)
{
  failure_threshold_ = threshold;
}

}  // namespace BT
