// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// Which changes of its parameters the running node can honour. The proximity
// threshold is read on every detector message, so it can change at run time;
// rclcpp's own parameters are rclcpp's to judge; every other parameter the node
// was started with is read once at start-up, and accepting a change to it would
// report a success that changes nothing (and `param dump` would carry the
// unused value into the next start). Parameters declared later (a tree node's
// own, on the node it shares) are their declarer's to judge.
#ifndef ARM_TASK_CENTER__PARAMETER_CHANGES_HPP_
#define ARM_TASK_CENTER__PARAMETER_CHANGES_HPP_

#include <optional>
#include <rclcpp/parameter.hpp>
#include <string>
#include <vector>

namespace vantrelo_arm
{

// Why `value` cannot serve as "env_stop_threshold" once stored as a float
// (not finite, or not above 0), or nothing when it can.
std::optional<std::string> StopThresholdProblem(double value);

struct ParameterChangeVerdict
{
  bool accepted = false;
  // The rule a refused change breaks, naming the parameter and the value.
  std::string reason;
  // The threshold an accepted change sets, if it sets one.
  std::optional<float> stop_threshold;
};

// Judges one atomic change (a declaration, a set, or an undeclaration by a
// value of type NOT_SET) as rclcpp hands it to the node's set-parameters
// callback. `start_up_names`: the node's parameters at start-up, sorted.
ParameterChangeVerdict JudgeParameterChange(
  const std::vector<rclcpp::Parameter> & parameters,
  const std::vector<std::string> & start_up_names);

}  // namespace vantrelo_arm

#endif  // ARM_TASK_CENTER__PARAMETER_CHANGES_HPP_
