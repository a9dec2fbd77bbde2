// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// How a node is created: its context, its own command-line arguments, parameter overrides and
// the parameter-declaration policy. Setters return the options so that calls chain.
#ifndef RCLCPP__NODE_OPTIONS_HPP_
#define RCLCPP__NODE_OPTIONS_HPP_

#include <string>
#include <vector>

#include "rclcpp/context.hpp"
#include "rclcpp/parameter.hpp"

namespace rclcpp
{

class NodeOptions
{
public:
  /// Defaults: the global default context, no arguments, no overrides, global arguments used,
  /// rosout and parameter services on, no intra-process comms or topic statistics, undeclared
  /// parameters not allowed, no automatic declaration from overrides.
  NodeOptions();

  rclcpp::Context::SharedPtr context() const;

  NodeOptions & context(rclcpp::Context::SharedPtr context);

  /// Parsed like the command line: ROS arguments only count inside "--ros-args".
  const std::vector<std::string> & arguments() const;

  NodeOptions & arguments(const std::vector<std::string> & arguments);

  std::vector<rclcpp::Parameter> & parameter_overrides();

  const std::vector<rclcpp::Parameter> & parameter_overrides() const;

  NodeOptions & parameter_overrides(const std::vector<rclcpp::Parameter> & parameter_overrides);

  template <typename ParameterT>
  NodeOptions & append_parameter_override(const std::string & name, const ParameterT & value)
  {
    this->parameter_overrides().emplace_back(name, rclcpp::ParameterValue(value));
    return *this;
  }

  bool use_global_arguments() const;

  NodeOptions & use_global_arguments(bool use_global_arguments);

  bool enable_rosout() const;

  NodeOptions & enable_rosout(bool enable_rosout);

  bool use_intra_process_comms() const;

  NodeOptions & use_intra_process_comms(bool use_intra_process_comms);

  bool enable_topic_statistics() const;

  NodeOptions & enable_topic_statistics(bool enable_topic_statistics);

  bool start_parameter_services() const;

  NodeOptions & start_parameter_services(bool start_parameter_services);

  bool start_parameter_event_publisher() const;

  NodeOptions & start_parameter_event_publisher(bool start_parameter_event_publisher);

  bool allow_undeclared_parameters() const;

  NodeOptions & allow_undeclared_parameters(bool allow_undeclared_parameters);

  bool automatically_declare_parameters_from_overrides() const;

  NodeOptions & automatically_declare_parameters_from_overrides(
    bool automatically_declare_parameters_from_overrides);

private:
  rclcpp::Context::SharedPtr context_;
  std::vector<std::string> arguments_;
  std::vector<rclcpp::Parameter> parameter_overrides_;
  bool use_global_arguments_ = true;
  bool enable_rosout_ = true;
  bool use_intra_process_comms_ = false;
  bool enable_topic_statistics_ = false;
  bool start_parameter_services_ = true;
  bool start_parameter_event_publisher_ = true;
  bool allow_undeclared_parameters_ = false;
  bool automatically_declare_parameters_from_overrides_ = false;
};

}  // namespace rclcpp

#endif  // RCLCPP__NODE_OPTIONS_HPP_
