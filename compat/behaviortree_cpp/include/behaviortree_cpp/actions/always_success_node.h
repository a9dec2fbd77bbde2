// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: MIT

// AlwaysSuccess: an action that succeeds at once.
#pragma once

#include "behaviortree_cpp/action_node.h"

namespace BT
{

class AlwaysSuccessNode : public SyncActionNode
{
public:
  AlwaysSuccessNode(const std::string& name) : SyncActionNode(name, {})
  {
    setRegistrationID("AlwaysSuccess");
  }

private:
  virtual BT::NodeStatus tick() override
  {
    return NodeStatus::SUCCESS;
  }
};

}  // namespace BT
