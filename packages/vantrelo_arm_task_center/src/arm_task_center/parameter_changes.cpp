// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// Parameter changes at run time: the rules, and the node's set-parameters
// callback that applies an accepted proximity threshold.
#include "parameter_changes.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <common/logger.hpp>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "vantrelo_arm_task_center/arm_task_center.hpp"

namespace vantrelo_arm
{

namespace
{

constexpr char kStopThreshold[] = "env_stop_threshold";
// A refusal quotes the value it saw, but not a whole megabyte of it.
constexpr std::size_t kShownValueLength = 64;

// rclcpp's own parameters: rclcpp checks them and acts on them itself.
bool BelongsToRclcpp(const std::string & name)
{
  return name == "use_sim_time" || name.rfind("qos_overrides.", 0) == 0;
}

std::string ShownValue(const rclcpp::Parameter & parameter)
{
  std::string text = parameter.value_to_string();
  if (text.size() > kShownValueLength) {
    text.resize(kShownValueLength);
    text += "...";
  }
  return text;
}

ParameterChangeVerdict Refused(std::string reason)
{
  ParameterChangeVerdict verdict;
  verdict.reason = std::move(reason);
  return verdict;
}

}  // namespace

std::optional<std::string> StopThresholdProblem(double value)
{
  // A threshold of NaN or 0 never stops the arm, one of infinity always does.
  const auto stored = static_cast<float>(value);
  if (std::isfinite(stored) && stored > 0.0F) {
    return std::nullopt;
  }
  return fmt::format(
    "parameter '{}' must be a finite number greater than 0 (at most {}), got {}", kStopThreshold,
    std::numeric_limits<float>::max(), value);
}

ParameterChangeVerdict JudgeParameterChange(
  const std::vector<rclcpp::Parameter> & parameters,
  const std::vector<std::string> & start_up_names)
{
  ParameterChangeVerdict verdict;
  for (const rclcpp::Parameter & parameter : parameters) {
    const std::string & name = parameter.get_name();
    const bool undeclares = parameter.get_type() == rclcpp::PARAMETER_NOT_SET;
    if (
      BelongsToRclcpp(name) ||
      !std::binary_search(start_up_names.begin(), start_up_names.end(), name)) {
      continue;
    }
    if (name != kStopThreshold) {
      if (undeclares) {
        return Refused(fmt::format(
          "parameter '{}' is read at start-up and cannot be undeclared; restart the node to "
          "change it",
          name));
      }
      return Refused(
        fmt::format("parameter '{}' is read at start-up; restart the node to change it", name));
    }
    if (undeclares) {
      return Refused(fmt::format(
        "parameter '{}' cannot be undeclared: the proximity monitor reads it", kStopThreshold));
    }
    if (parameter.get_type() != rclcpp::PARAMETER_DOUBLE) {
      return Refused(fmt::format(
        "parameter '{}' must be a double (a finite number greater than 0), got {} '{}'",
        kStopThreshold, rclcpp::to_string(parameter.get_type()), ShownValue(parameter)));
    }
    if (const auto problem = StopThresholdProblem(parameter.as_double())) {
      return Refused(*problem);
    }
    verdict.stop_threshold = static_cast<float>(parameter.as_double());
  }
  // The callback applies the threshold before rclcpp stores the change; a
  // callback of rclcpp's own (the use_sim_time check) may still refuse the
  // other parameters of the same change after it.
  if (verdict.stop_threshold && parameters.size() > 1) {
    return Refused(fmt::format(
      "parameter '{}' must be set on its own, not together with other parameters", kStopThreshold));
  }
  verdict.accepted = true;
  return verdict;
}

rcl_interfaces::msg::SetParametersResult ArmTaskCenter::SetParametersCallback(
  const std::vector<rclcpp::Parameter> & parameters)
{
  const ParameterChangeVerdict verdict = JudgeParameterChange(parameters, start_up_parameters_);
  rcl_interfaces::msg::SetParametersResult result;
  result.successful = verdict.accepted;
  result.reason = verdict.reason;
  if (!verdict.accepted || !verdict.stop_threshold) {
    return result;
  }
  float old_threshold = 0.0F;
  {
    std::lock_guard<std::mutex> lock(update_mutex_);
    old_threshold = env_stop_threshold_;
    env_stop_threshold_ = *verdict.stop_threshold;
    // The flags follow at once, not only with each topic's next message: a
    // detector that reports rarely must not keep the arm moving (or stopped)
    // under the old threshold.
    for (std::size_t i = 0; i < object_too_close_.size(); ++i) {
      object_too_close_[i] = env_stop_threshold_ > nearest_object_distance_[i];
    }
  }
  LOG_INFO(
    "Parameter 'env_stop_threshold' changed from {} to {}", old_threshold, *verdict.stop_threshold);
  return result;
}

}  // namespace vantrelo_arm
