// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: MIT

// Fallback: ticks its children in order until one succeeds.
#pragma once

#include "behaviortree_cpp/control_node.h"

namespace BT
{

class FallbackNode : public ControlNode
{
public:
  FallbackNode(const std::string& name, bool make_asynch = false);
  ~FallbackNode() override = default;

  void halt() override;

private:
  size_t current_child_idx_ = 0;
  size_t skipped_count_ = 0;
  bool asynch_ = false;

  BT::NodeStatus tick() override;
};

}  // namespace BT
