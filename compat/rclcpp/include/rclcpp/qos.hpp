// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// rclcpp::QoS: the quality-of-service profile publishers and subscriptions are
// created with, a fluent wrapper around rmw_qos_profile_t.
#ifndef RCLCPP__QOS_HPP_
#define RCLCPP__QOS_HPP_

#include <cstddef>

#include "rcl/logging_rosout.h"
#include "rmw/qos_profiles.h"
#include "rmw/types.h"

namespace rclcpp
{

// Builds a profile in two stages: a QoSInitialization supplies history and depth, an initial
// rmw_qos_profile_t supplies the starting values of the other policies, and the chainable setters
// then change that one QoS object in place. The scoped enums take their values from the rmw
// constants, so a policy can be set in raw or typed form, while the policy getters return the
// typed one. The named profiles at the end are subclasses that differ just in their constructors
// and add no state.
enum class HistoryPolicy {
  KeepLast = RMW_QOS_POLICY_HISTORY_KEEP_LAST,
  KeepAll = RMW_QOS_POLICY_HISTORY_KEEP_ALL,
  SystemDefault = RMW_QOS_POLICY_HISTORY_SYSTEM_DEFAULT,
  Unknown = RMW_QOS_POLICY_HISTORY_UNKNOWN,
};

enum class ReliabilityPolicy {
  BestEffort = RMW_QOS_POLICY_RELIABILITY_BEST_EFFORT,
  Reliable = RMW_QOS_POLICY_RELIABILITY_RELIABLE,
  SystemDefault = RMW_QOS_POLICY_RELIABILITY_SYSTEM_DEFAULT,
  Unknown = RMW_QOS_POLICY_RELIABILITY_UNKNOWN,
};

enum class DurabilityPolicy {
  Volatile = RMW_QOS_POLICY_DURABILITY_VOLATILE,
  TransientLocal = RMW_QOS_POLICY_DURABILITY_TRANSIENT_LOCAL,
  SystemDefault = RMW_QOS_POLICY_DURABILITY_SYSTEM_DEFAULT,
  Unknown = RMW_QOS_POLICY_DURABILITY_UNKNOWN,
};

struct QoSInitialization
{
  rmw_qos_history_policy_t history_policy;
  size_t depth;

  QoSInitialization(rmw_qos_history_policy_t history_policy_arg, size_t depth_arg);

  // Only history and depth survive this step, because the struct has no other fields; the
  // reliability and durability of rmw_qos do not travel with the result.
  static QoSInitialization from_rmw(const rmw_qos_profile_t & rmw_qos);
};

struct KeepAll : public QoSInitialization
{
  KeepAll();
};

// Adds no fields, so binding or copying it as a QoSInitialization loses nothing: QoS(KeepLast(10))
// hands over the history policy and depth 10 intact.
struct KeepLast : public QoSInitialization
{
  explicit KeepLast(size_t depth);
};

class QoS
{
public:
  explicit QoS(
    const QoSInitialization & qos_initialization,
    const rmw_qos_profile_t & initial_profile = rmw_qos_profile_default);

  // Implicit on purpose: create_publisher<T>("topic", 10) means KEEP_LAST 10.
  QoS(size_t history_depth);  // NOLINT(runtime/explicit)

  // Gives write access to the profile, so a change made through this reference bypasses the
  // setters; do not keep the reference longer than the QoS object.
  rmw_qos_profile_t & get_rmw_qos_profile();
  const rmw_qos_profile_t & get_rmw_qos_profile() const;

  QoS & history(rmw_qos_history_policy_t history);
  QoS & history(HistoryPolicy history);
  QoS & keep_last(size_t depth);
  QoS & keep_all();
  QoS & reliability(rmw_qos_reliability_policy_t reliability);
  QoS & reliability(ReliabilityPolicy reliability);
  QoS & reliable();
  QoS & best_effort();
  QoS & durability(rmw_qos_durability_policy_t durability);
  QoS & durability(DurabilityPolicy durability);
  QoS & durability_volatile();
  QoS & transient_local();
  QoS & avoid_ros_namespace_conventions(bool avoid_the_ros_namespace_conventions);

  HistoryPolicy history() const;
  size_t depth() const;
  ReliabilityPolicy reliability() const;
  DurabilityPolicy durability() const;

private:
  rmw_qos_profile_t rmw_qos_profile_;
};

// The profiles of the topics and services every node has.
class ParameterEventsQoS : public QoS
{
public:
  explicit ParameterEventsQoS(
    const QoSInitialization & qos_initialization =
      QoSInitialization::from_rmw(rmw_qos_profile_parameter_events));
};

class ParametersQoS : public QoS
{
public:
  explicit ParametersQoS(
    const QoSInitialization & qos_initialization =
      QoSInitialization::from_rmw(rmw_qos_profile_parameters));
};

class RosoutQoS : public QoS
{
public:
  explicit RosoutQoS(
    const QoSInitialization & rmw_qos =
      QoSInitialization::from_rmw(rcl_qos_profile_rosout_default));
};

class ClockQoS : public QoS
{
public:
  // KeepLast(1) retains a single sample, so a reader that falls behind gets the newest time
  // instead of working through a backlog of old ones.
  explicit ClockQoS(const QoSInitialization & qos_initialization = KeepLast(1));
};

bool operator==(const QoS & left, const QoS & right);
bool operator!=(const QoS & left, const QoS & right);

}  // namespace rclcpp

#endif  // RCLCPP__QOS_HPP_
