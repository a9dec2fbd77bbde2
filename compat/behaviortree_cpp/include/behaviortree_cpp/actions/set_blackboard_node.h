// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: MIT

// SetBlackboard: writes "value" (a literal or another entry's "{key}") into
// the entry named by "output_key".
#pragma once

#include "behaviortree_cpp/action_node.h"

namespace BT
{

class SetBlackboardNode : public SyncActionNode
{
public:
  SetBlackboardNode(const std::string& name, const NodeConfig& config)
    : SyncActionNode(name, config)
  {
    setRegistrationID("SetBlackboard");
  }

  static PortsList providedPorts()
  {
    return { InputPort("value", "Value to be written into the output_key"),
             BidirectionalPort("output_key",
                               "Name of the blackboard entry where the "
                               "value should be written") };
  }

private:
  virtual BT::NodeStatus tick() override;
};

}  // namespace BT
