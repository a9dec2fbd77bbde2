// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// rclcpp::QoS: profile construction and the fluent setters.
#include "rclcpp/qos.hpp"

namespace rclcpp
{

// Builds and edits an rmw QoS profile held by value in QoS. A QoSInitialization carries just
// history and depth; the QoS constructor lays these over a base profile, and the derived classes
// differ mainly in which base they choose. The setters change the profile in place and return the
// object, so calls can be chained and a later one overrides an earlier one on the same field. The
// getters cast the stored rmw values to the rclcpp enums.
QoSInitialization::QoSInitialization(rmw_qos_history_policy_t history_policy_arg, size_t depth_arg)
: history_policy(history_policy_arg), depth(depth_arg)
{
}

// Any history other than KEEP_ALL becomes KEEP_LAST with the given depth. A profile with
// SYSTEM_DEFAULT and depth 10 therefore yields KEEP_LAST and 10, and a KEEP_ALL profile loses its
// depth, which becomes 0.
QoSInitialization QoSInitialization::from_rmw(const rmw_qos_profile_t & rmw_qos)
{
  if (rmw_qos.history == RMW_QOS_POLICY_HISTORY_KEEP_ALL) {
    return KeepAll();
  }
  return KeepLast(rmw_qos.depth);
}

KeepAll::KeepAll() : QoSInitialization(RMW_QOS_POLICY_HISTORY_KEEP_ALL, 0) {}

KeepLast::KeepLast(size_t depth) : QoSInitialization(RMW_QOS_POLICY_HISTORY_KEEP_LAST, depth) {}

// The base profile is copied first and its history and depth are then replaced, so those two
// fields of initial_profile have no effect. The other policies, such as reliability and
// durability, come from it unchanged.
QoS::QoS(const QoSInitialization & qos_initialization, const rmw_qos_profile_t & initial_profile)
: rmw_qos_profile_(initial_profile)
{
  rmw_qos_profile_.history = qos_initialization.history_policy;
  rmw_qos_profile_.depth = qos_initialization.depth;
}

QoS::QoS(size_t history_depth) : QoS(KeepLast(history_depth)) {}

ParameterEventsQoS::ParameterEventsQoS(const QoSInitialization & qos_initialization)
: QoS(qos_initialization, rmw_qos_profile_parameter_events)
{
}

ParametersQoS::ParametersQoS(const QoSInitialization & qos_initialization)
: QoS(qos_initialization, rmw_qos_profile_parameters)
{
}

RosoutQoS::RosoutQoS(const QoSInitialization & rmw_qos)
: QoS(rmw_qos, rcl_qos_profile_rosout_default)
{
}

// Clock samples are superseded by the next one: best effort, only the latest.
ClockQoS::ClockQoS(const QoSInitialization & qos_initialization) : QoS(qos_initialization)
{
  // Runs after the base constructor, so it replaces the reliability taken from the initial
  // profile.
  best_effort();
}

// The mutable reference lets a caller edit any field directly, without going through the setters.
rmw_qos_profile_t & QoS::get_rmw_qos_profile() { return rmw_qos_profile_; }
const rmw_qos_profile_t & QoS::get_rmw_qos_profile() const { return rmw_qos_profile_; }

// Changes the policy alone and keeps the depth, whereas keep_all() also zeroes it. Because
// operator== compares depth, history(RMW_QOS_POLICY_HISTORY_KEEP_ALL) on a profile of depth 10
// does not equal the result of keep_all().
QoS & QoS::history(rmw_qos_history_policy_t history)
{
  rmw_qos_profile_.history = history;
  return *this;
}

QoS & QoS::history(HistoryPolicy history)
{
  // The cast relies on the rclcpp enum having the same numeric values as rmw's. `this->` is needed
  // because the parameter hides the method's name.
  return this->history(static_cast<rmw_qos_history_policy_t>(history));
}

QoS & QoS::keep_last(size_t depth)
{
  rmw_qos_profile_.history = RMW_QOS_POLICY_HISTORY_KEEP_LAST;
  rmw_qos_profile_.depth = depth;
  return *this;
}

QoS & QoS::keep_all()
{
  rmw_qos_profile_.history = RMW_QOS_POLICY_HISTORY_KEEP_ALL;
  rmw_qos_profile_.depth = 0;
  return *this;
}

QoS & QoS::reliability(rmw_qos_reliability_policy_t reliability)
{
  rmw_qos_profile_.reliability = reliability;
  return *this;
}

QoS & QoS::reliability(ReliabilityPolicy reliability)
{
  return this->reliability(static_cast<rmw_qos_reliability_policy_t>(reliability));
}

QoS & QoS::reliable() { return reliability(RMW_QOS_POLICY_RELIABILITY_RELIABLE); }
QoS & QoS::best_effort() { return reliability(RMW_QOS_POLICY_RELIABILITY_BEST_EFFORT); }

QoS & QoS::durability(rmw_qos_durability_policy_t durability)
{
  rmw_qos_profile_.durability = durability;
  return *this;
}

QoS & QoS::durability(DurabilityPolicy durability)
{
  return this->durability(static_cast<rmw_qos_durability_policy_t>(durability));
}

QoS & QoS::durability_volatile() { return durability(RMW_QOS_POLICY_DURABILITY_VOLATILE); }
QoS & QoS::transient_local() { return durability(RMW_QOS_POLICY_DURABILITY_TRANSIENT_LOCAL); }

QoS & QoS::avoid_ros_namespace_conventions(bool avoid_the_ros_namespace_conventions)
{
  rmw_qos_profile_.avoid_ros_namespace_conventions = avoid_the_ros_namespace_conventions;
  return *this;
}

HistoryPolicy QoS::history() const { return static_cast<HistoryPolicy>(rmw_qos_profile_.history); }
size_t QoS::depth() const { return rmw_qos_profile_.depth; }

ReliabilityPolicy QoS::reliability() const
{
  return static_cast<ReliabilityPolicy>(rmw_qos_profile_.reliability);
}

DurabilityPolicy QoS::durability() const
{
  return static_cast<DurabilityPolicy>(rmw_qos_profile_.durability);
}

// rmw_time_t is a plain C struct without a comparison of its own, and the QoS comparison below
// needs one. Fields are compared without normalizing: 1 s and 0 ns differs from 0 s and 1000000000
// ns.
static bool operator==(const rmw_time_t & left, const rmw_time_t & right)
{
  return left.sec == right.sec && left.nsec == right.nsec;
}

bool operator==(const QoS & left, const QoS & right)
{
  const auto & l = left.get_rmw_qos_profile();
  const auto & r = right.get_rmw_qos_profile();
  return l.history == r.history && l.depth == r.depth && l.reliability == r.reliability &&
         l.durability == r.durability && l.deadline == r.deadline && l.lifespan == r.lifespan &&
         l.liveliness == r.liveliness &&
         l.liveliness_lease_duration == r.liveliness_lease_duration &&
         l.avoid_ros_namespace_conventions == r.avoid_ros_namespace_conventions;
}

bool operator!=(const QoS & left, const QoS & right) { return !(left == right); }

}  // namespace rclcpp
