// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// The /parameter_events publisher's QoS parameters: policy names and declarations.
#include "rclcpp/params/parameter_events_qos.hpp"

#include <stdexcept>
#include <string>
#include <utility>

#include "rclcpp/exceptions/exceptions.hpp"

namespace rclcpp::detail
{

namespace
{

// Declares one parameter per QoS policy of a publisher and checks that each resulting value can be
// read back as that policy. The loop over kPolicies drives it: current_value turns a profile field
// into a parameter value, declare_parameter may replace it with an override, and apply converts
// the outcome back. The name tables serve both directions, through name_of and value_of, so a
// policy value needs a table entry to survive the round trip.
enum class Policy { Depth, Durability, History, Reliability };

struct PolicyName
{
  Policy policy;
  const char * name;
};

constexpr PolicyName kPolicies[] = {
  {Policy::Depth, "depth"},
  {Policy::Durability, "durability"},
  {Policy::History, "history"},
  {Policy::Reliability, "reliability"},
};

template <typename Enum>
struct EnumName
{
  Enum value;
  const char * name;
};

// rmw's names of the policy values (Humble's set).
constexpr EnumName<rmw_qos_durability_policy_t> kDurabilities[] = {
  {RMW_QOS_POLICY_DURABILITY_SYSTEM_DEFAULT, "system_default"},
  {RMW_QOS_POLICY_DURABILITY_TRANSIENT_LOCAL, "transient_local"},
  {RMW_QOS_POLICY_DURABILITY_VOLATILE, "volatile"},
};
constexpr EnumName<rmw_qos_history_policy_t> kHistories[] = {
  {RMW_QOS_POLICY_HISTORY_SYSTEM_DEFAULT, "system_default"},
  {RMW_QOS_POLICY_HISTORY_KEEP_LAST, "keep_last"},
  {RMW_QOS_POLICY_HISTORY_KEEP_ALL, "keep_all"},
};
constexpr EnumName<rmw_qos_reliability_policy_t> kReliabilities[] = {
  {RMW_QOS_POLICY_RELIABILITY_SYSTEM_DEFAULT, "system_default"},
  {RMW_QOS_POLICY_RELIABILITY_RELIABLE, "reliable"},
  {RMW_QOS_POLICY_RELIABILITY_BEST_EFFORT, "best_effort"},
};

// The array is taken by reference so that N is deduced and the loop covers the whole table. A
// value without an entry comes out as "unknown", a text that value_of does not accept.
template <typename Enum, std::size_t N>
const char * name_of(const EnumName<Enum> (&names)[N], Enum value)
{
  for (const auto & entry : names) {
    if (entry.value == value) {
      return entry.name;
    }
  }
  return "unknown";
}

// The inverse of name_of. The match is exact and case-sensitive: "reliable" is found, "Reliable"
// throws. `kind` only serves the error message.
template <typename Enum, std::size_t N>
Enum value_of(const EnumName<Enum> (&names)[N], const char * kind, const ParameterValue & value)
{
  const std::string & text = value.get<std::string>();
  for (const auto & entry : names) {
    if (text == entry.name) {
      return entry.value;
    }
  }
  throw std::invalid_argument(std::string("unknown QoS policy ") + kind + " value: " + text);
}

// The topic keeps its leading slash: "/parameter_events" gives
// "qos_overrides./parameter_events.publisher.", to which the caller adds a policy name such as
// "depth".
std::string parameter_prefix(const std::string & topic)
{
  return "qos_overrides." + topic + ".publisher.";
}

ParameterValue current_value(Policy policy, const rmw_qos_profile_t & profile)
{
  switch (policy) {
    case Policy::Depth:
      return ParameterValue(static_cast<int64_t>(profile.depth));
    case Policy::Durability:
      return ParameterValue(name_of(kDurabilities, profile.durability));
    case Policy::History:
      return ParameterValue(name_of(kHistories, profile.history));
    case Policy::Reliability:
      return ParameterValue(name_of(kReliabilities, profile.reliability));
  }
  // Each enumerator returns above, so this is reached only by a Policy value outside the
  // enumeration.
  return ParameterValue();
}

void apply(Policy policy, const ParameterValue & value, rmw_qos_profile_t & profile)
{
  switch (policy) {
    case Policy::Depth:
      // rclcpp casts without a check.
      profile.depth = static_cast<std::size_t>(value.get<int64_t>());
      break;
    case Policy::Durability:
      profile.durability = value_of(kDurabilities, "durability", value);
      break;
    case Policy::History:
      profile.history = value_of(kHistories, "history", value);
      break;
    case Policy::Reliability:
      profile.reliability = value_of(kReliabilities, "reliability", value);
      break;
  }
}

}  // namespace

void declare_parameter_events_qos_parameters(
  node_interfaces::NodeParameters & parameters, const std::string & topic,
  const rclcpp::QoS & default_qos)
{
  const std::string prefix = parameter_prefix(topic);
  // Each policy is declared and checked before the next one. If a durability value throws, depth
  // and durability are already declared, while history and reliability are not.
  for (const PolicyName & entry : kPolicies) {
    rcl_interfaces::msg::ParameterDescriptor descriptor;
    descriptor.description =
      std::string("qos policy {") + entry.name + "} for publisher {" + topic + "}";
    descriptor.read_only = true;
    const std::string name = prefix + entry.name;
    ParameterValue value;
    try {
      value = parameters.declare_parameter(
        name, current_value(entry.policy, default_qos.get_rmw_qos_profile()), descriptor);
    } catch (const rclcpp::exceptions::ParameterAlreadyDeclaredException &) {
      // Declared from the overrides already (dynamically typed and writable), as in rclcpp.
      value = parameters.get_parameter(name).get_parameter_value();
    }
    // A scratch copy, dropped at the end of the iteration. apply is called for the exceptions it
    // throws on a bad value, and default_qos stays unchanged.
    rmw_qos_profile_t unused = default_qos.get_rmw_qos_profile();
    apply(entry.policy, value, unused);
  }
}

}  // namespace rclcpp::detail
