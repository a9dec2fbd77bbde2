// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: MIT

// ReactiveFallback: every tick starts again from the first child; a running
// child is halted as soon as an earlier one succeeds.
#pragma once

#include "behaviortree_cpp/control_node.h"

namespace BT
{

class ReactiveFallback : public ControlNode
{
public:
  ReactiveFallback(const std::string& name) : ControlNode(name, {}) {}

  static void EnableException(bool enable);

private:
  BT::NodeStatus tick() override;

  void halt() override;

  int running_child_ = -1;
};

}  // namespace BT
