// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: MIT

// Parallel: ticks every child on each tick; succeeds when success_count
// children succeeded, fails when failure_count failed (negative counts are
// relative to the number of children, -1 meaning all of them).
#pragma once

#include <set>

#include "behaviortree_cpp/control_node.h"

namespace BT
{

class ParallelNode : public ControlNode
{
public:
  ParallelNode(const std::string& name);

  ParallelNode(const std::string& name, const NodeConfig& config);

  static PortsList providedPorts()
  {
    return { InputPort<int>(THRESHOLD_SUCCESS, -1,
                            "number of children that need to succeed to trigger a SUCCESS"),
             InputPort<int>(THRESHOLD_FAILURE, 1,
                            "number of children that need to fail to trigger a FAILURE") };
  }

  ~ParallelNode() override = default;

  void halt() override;

  size_t successThreshold() const;
  size_t failureThreshold() const;
  void setSuccessThreshold(int threshold);
  void setFailureThreshold(int threshold);

private:
  int success_threshold_;
  int failure_threshold_;

  std::set<size_t> completed_list_;

  size_t success_count_ = 0;
  size_t failure_count_ = 0;

  bool read_parameter_from_ports_;
  static constexpr const char* THRESHOLD_SUCCESS = "success_count";
  static constexpr const char* THRESHOLD_FAILURE = "failure_count";

  virtual BT::NodeStatus tick() override;

  void clear();
};

}  // namespace BT
