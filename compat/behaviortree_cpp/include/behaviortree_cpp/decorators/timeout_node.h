// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: MIT

// Timeout: halts the child and fails when it is still running after msec
// milliseconds.
#pragma once

#include <atomic>

#include "behaviortree_cpp/decorator_node.h"
#include "behaviortree_cpp/utils/timer_queue.h"

namespace BT
{

class TimeoutNode : public DecoratorNode
{
public:
  TimeoutNode(const std::string& name, unsigned milliseconds);

  TimeoutNode(const std::string& name, const NodeConfig& config);

  ~TimeoutNode() override;

  static PortsList providedPorts()
  {
    return { InputPort<unsigned>("msec",
                                 "After a certain amount of time, "
                                 "halt() the child if it is still running.") };
  }

private:
  NodeStatus tick() override;

  void halt() override;

  unsigned msec_;
  bool read_parameter_from_ports_;
  bool timer_started_ = false;
  std::chrono::steady_clock::time_point deadline_;
  uint64_t timer_id_ = 0;
  // Declared last: destroyed first, while the members its handlers use live.
  TimerQueue<> timer_;
};

}  // namespace BT
