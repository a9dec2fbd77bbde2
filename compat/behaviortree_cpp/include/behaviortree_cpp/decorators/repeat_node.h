// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: MIT

// Repeat: ticks a succeeding child again until it succeeded num_cycles times
// (-1: without limit); a failure ends the loop.
#pragma once

#include "behaviortree_cpp/decorator_node.h"

namespace BT
{

class RepeatNode : public DecoratorNode
{
public:
  RepeatNode(const std::string& name, int NTries);

  RepeatNode(const std::string& name, const NodeConfig& config);

  ~RepeatNode() override = default;

  static PortsList providedPorts()
  {
    return { InputPort<int>(NUM_CYCLES,
                            "Repeat a successful child up to N times. "
                            "Use -1 to create an infinite loop.") };
  }

private:
  int num_cycles_;
  int repeat_count_;
  bool read_parameter_from_ports_;
  static constexpr const char* NUM_CYCLES = "num_cycles";

  NodeStatus tick() override;

  void halt() override;
};

}  // namespace BT
