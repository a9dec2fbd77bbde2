// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: MIT

// RetryUntilSuccessful: ticks a failing child again, up to num_attempts times
// (-1: without limit).
#pragma once

#include "behaviortree_cpp/decorator_node.h"

namespace BT
{

class RetryNode : public DecoratorNode
{
public:
  RetryNode(const std::string& name, int NTries);

  RetryNode(const std::string& name, const NodeConfig& config);

  ~RetryNode() override = default;

  static PortsList providedPorts()
  {
    return { InputPort<int>(NUM_ATTEMPTS,
                            "Execute again a failing child up to N times. "
                            "Use -1 to create an infinite loop.") };
  }

  void halt() override;

private:
  int max_attempts_;
  int try_count_;
  bool read_parameter_from_ports_;
  static constexpr const char* NUM_ATTEMPTS = "num_attempts";

  NodeStatus tick() override;
};

}  // namespace BT
