// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// NodeCore: identity, graph registration and the node's callback groups.
#include "rclcpp/core/node_core.hpp"

#include <algorithm>
#include <utility>

#include "rclcpp/core/callback_group_access.hpp"
#include "rclcpp/core/context_access.hpp"

namespace rclcpp::detail
{

namespace
{

// ROS 2 names a node's logger after its namespace and name, dot-separated.
std::string logger_name(const NodeIdentity & identity)
{
  // The leading slash goes first so that it does not turn into a leading dot: "/arm/driver"
  // becomes "arm/driver", then "arm.driver". The name must not be empty, since substr(1) throws on
  // an empty string.
  std::string name = identity.fully_qualified_name.substr(1);
  std::replace(name.begin(), name.end(), '/', '.');
  return name;
}

}  // namespace

// identity_ and logger_ hold placeholders until the names are resolved in the body. The node joins
// the graph only after the argument, context and name checks, because a constructor that throws
// never runs the destructor that calls remove_node.
NodeCore::NodeCore(
  const std::string & node_name, const std::string & namespace_, const NodeOptions & options)
: context_(options.context()),
  local_args_(parse_arguments(options.arguments(), "failed to parse arguments")),
  identity_(),
  logger_(rclcpp::get_logger(node_name)),
  graph_id_(0),
  default_group_(std::make_shared<CallbackGroup>(CallbackGroupType::MutuallyExclusive))
{
  throw_if_unknown_ros_arguments(local_args_);
  // After the arguments, before the names, as rclcpp: its node makes a guard condition on the
  // context before rcl checks the names.
  ContextAccess::check_usable(context_.get());
  if (options.use_global_arguments()) {
    // Without global arguments the optional stays empty, and global_arguments() then hands a null
    // pointer to the name resolution below and in resolve().
    global_args_ = ContextAccess::global_arguments(*context_);
  }
  identity_ = resolve_node_identity(node_name, namespace_, local_args_, global_arguments());
  logger_ = rclcpp::get_logger(logger_name(identity_));
  participant_ = ContextAccess::participant(*context_);
  graph_id_ = participant_->add_node(identity_.namespace_, identity_.name);
  // groups_ keeps weak references only; the default group lives on through default_group_.
  groups_.push_back(default_group_);
}

NodeCore::~NodeCore() { participant_->remove_node(graph_id_); }

std::string NodeCore::resolve(const std::string & name, bool is_service, const char * entity) const
{
  // The entity only shapes the error text: a client passes "client", which gives "could not create
  // client".
  return resolve_topic_or_service_name(
    name, is_service, identity_, local_args_, global_arguments(),
    std::string("could not create ") + entity);
}

void NodeCore::add_group(const CallbackGroup::SharedPtr & group)
{
  std::lock_guard<std::mutex> lock(mutex_);
  // Groups that have died are dropped here, so the list does not grow with each short-lived group.
  // The other methods just skip them.
  groups_.erase(
    std::remove_if(
      groups_.begin(), groups_.end(), [](const auto & weak) { return weak.expired(); }),
    groups_.end());
  groups_.push_back(group);
  // associate() reaches only the groups present when it runs, so a group added later gets the
  // stored waker here.
  if (associated_ && group->automatically_add_to_executor_with_node()) {
    CallbackGroupAccess::wake_target(*group)->set(waker_);
    group->get_associated_with_executor_atomic() = true;
  }
}

bool NodeCore::has_group(const CallbackGroup::SharedPtr & group) const
{
  std::lock_guard<std::mutex> lock(mutex_);
  return std::any_of(
    groups_.begin(), groups_.end(), [&group](const auto & weak) { return weak.lock() == group; });
}

std::vector<CallbackGroup::SharedPtr> NodeCore::executor_groups()
{
  std::vector<CallbackGroup::SharedPtr> out;
  std::lock_guard<std::mutex> lock(mutex_);
  for (const auto & weak : groups_) {
    // The locked pointer moves into the result and keeps the group alive after the mutex is
    // released.
    auto group = weak.lock();
    if (group && group->automatically_add_to_executor_with_node()) {
      out.push_back(std::move(group));
    }
  }
  return out;
}

bool NodeCore::associate(const std::weak_ptr<Waker> & waker)
{
  std::lock_guard<std::mutex> lock(mutex_);
  // One association at a time: a second call returns false and leaves the first waker in place
  // until dissociate() runs.
  if (associated_) {
    return false;
  }
  associated_ = true;
  waker_ = waker;
  for (const auto & weak : groups_) {
    auto group = weak.lock();
    if (group && group->automatically_add_to_executor_with_node()) {
      CallbackGroupAccess::wake_target(*group)->set(waker);
      group->get_associated_with_executor_atomic() = true;
    }
  }
  return true;
}

void NodeCore::dissociate()
{
  std::lock_guard<std::mutex> lock(mutex_);
  associated_ = false;
  waker_.reset();
  for (const auto & weak : groups_) {
    auto group = weak.lock();
    if (group && group->automatically_add_to_executor_with_node()) {
      // An empty waker cuts the group's link to the executor. Groups that opted out of automatic
      // adding keep their own association.
      CallbackGroupAccess::wake_target(*group)->set(std::weak_ptr<Waker>());
      group->get_associated_with_executor_atomic() = false;
    }
  }
}

}  // namespace rclcpp::detail
