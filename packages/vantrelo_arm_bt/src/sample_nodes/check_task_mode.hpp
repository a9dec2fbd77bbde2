// CheckTaskMode: succeeds when the goal's task mode ({task_mode}) is the one a
// branch of the tree performs.
#pragma once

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
