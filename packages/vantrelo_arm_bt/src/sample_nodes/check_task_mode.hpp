// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// CheckTaskMode: succeeds when the goal's task mode ({task_mode}) is the one a
// branch of the tree performs.
#ifndef SAMPLE_NODES__CHECK_TASK_MODE_HPP_
#define SAMPLE_NODES__CHECK_TASK_MODE_HPP_

#include <behaviortree_cpp/condition_node.h>

#include <string>

namespace vantrelo_arm::bt::sample_nodes
{

class CheckTaskMode : public BT::ConditionNode
{
public:
  CheckTaskMode(const std::string & name, const BT::NodeConfig & config);

  // "task_mode" (int32, the goal's {task_mode}) and "expected" (int32).
  static BT::PortsList providedPorts();

private:
  BT::NodeStatus tick() override;
};

}  // namespace vantrelo_arm::bt::sample_nodes

#endif  // SAMPLE_NODES__CHECK_TASK_MODE_HPP_
