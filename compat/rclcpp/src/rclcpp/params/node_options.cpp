// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// Node options: plain values; the arguments are parsed when the node is created.
#include "rclcpp/node_options.hpp"

#include <string>
#include <vector>

#include "rclcpp/contexts/default_context.hpp"

namespace rclcpp
{

// A node built from untouched options therefore shares the process-wide default context.
NodeOptions::NodeOptions() : context_(rclcpp::contexts::get_global_default_context()) {}

// Hands out a shared pointer by value, so the caller keeps the context alive independently of
// these options.
rclcpp::Context::SharedPtr NodeOptions::context() const { return context_; }

// Like the other setters, it returns the object itself so that calls can be chained. The pointer
// is stored unchecked, null included.
NodeOptions & NodeOptions::context(rclcpp::Context::SharedPtr context)
{
  context_ = context;
  return *this;
}

// The reference is to the member itself: a later call of the setter changes what it shows, and it
// must not outlive the options.
const std::vector<std::string> & NodeOptions::arguments() const { return arguments_; }

// Replaces the whole list instead of appending, so a second call discards the arguments of the
// first.
NodeOptions & NodeOptions::arguments(const std::vector<std::string> & arguments)
{
  arguments_ = arguments;
  return *this;
}

// The writable reference lets a caller add single overrides in place, which the arguments do not
// offer.
std::vector<rclcpp::Parameter> & NodeOptions::parameter_overrides() { return parameter_overrides_; }

const std::vector<rclcpp::Parameter> & NodeOptions::parameter_overrides() const
{
  return parameter_overrides_;
}

// Copies the given list over the current one, dropping overrides added earlier through the
// writable reference.
NodeOptions & NodeOptions::parameter_overrides(
  const std::vector<rclcpp::Parameter> & parameter_overrides)
{
  parameter_overrides_ = parameter_overrides;
  return *this;
}

bool NodeOptions::use_global_arguments() const { return use_global_arguments_; }

// Only records the choice; the argument list held here is not altered by it.
NodeOptions & NodeOptions::use_global_arguments(bool use_global_arguments)
{
  use_global_arguments_ = use_global_arguments;
  return *this;
}

bool NodeOptions::enable_rosout() const { return enable_rosout_; }

NodeOptions & NodeOptions::enable_rosout(bool enable_rosout)
{
  enable_rosout_ = enable_rosout;
  return *this;
}

bool NodeOptions::use_intra_process_comms() const { return use_intra_process_comms_; }

NodeOptions & NodeOptions::use_intra_process_comms(bool use_intra_process_comms)
{
  use_intra_process_comms_ = use_intra_process_comms;
  return *this;
}

bool NodeOptions::enable_topic_statistics() const { return enable_topic_statistics_; }

NodeOptions & NodeOptions::enable_topic_statistics(bool enable_topic_statistics)
{
  enable_topic_statistics_ = enable_topic_statistics;
  return *this;
}

bool NodeOptions::start_parameter_services() const { return start_parameter_services_; }

// Independent of the parameter event publisher: switching one off leaves the other flag as it was.
NodeOptions & NodeOptions::start_parameter_services(bool start_parameter_services)
{
  start_parameter_services_ = start_parameter_services;
  return *this;
}

bool NodeOptions::start_parameter_event_publisher() const
{
  return start_parameter_event_publisher_;
}

NodeOptions & NodeOptions::start_parameter_event_publisher(bool start_parameter_event_publisher)
{
  start_parameter_event_publisher_ = start_parameter_event_publisher;
  return *this;
}

bool NodeOptions::allow_undeclared_parameters() const { return allow_undeclared_parameters_; }

NodeOptions & NodeOptions::allow_undeclared_parameters(bool allow_undeclared_parameters)
{
  allow_undeclared_parameters_ = allow_undeclared_parameters;
  return *this;
}

bool NodeOptions::automatically_declare_parameters_from_overrides() const
{
  return automatically_declare_parameters_from_overrides_;
}

// Sets the flag alone. It neither reads the overrides nor changes allow_undeclared_parameters, so
// the order of these setter calls does not matter.
NodeOptions & NodeOptions::automatically_declare_parameters_from_overrides(
  bool automatically_declare)
{
  automatically_declare_parameters_from_overrides_ = automatically_declare;
  return *this;
}

}  // namespace rclcpp
