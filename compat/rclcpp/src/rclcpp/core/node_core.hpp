// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// Internal state of a Node shared with its entities: context, participant,
// identity and name resolution, callback groups, and the executor serving it.
#ifndef RCLCPP__CORE__NODE_CORE_HPP_
#define RCLCPP__CORE__NODE_CORE_HPP_

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "rclcpp/arguments/arguments.hpp"
#include "rclcpp/callback_group.hpp"
#include "rclcpp/context.hpp"
#include "rclcpp/core/wake.hpp"
#include "rclcpp/dds/participant.hpp"
#include "rclcpp/logger.hpp"
#include "rclcpp/names/node_names.hpp"
#include "rclcpp/node_options.hpp"

namespace rclcpp::detail
{

class NodeCore
{
public:
  NodeCore(
    const std::string & node_name, const std::string & namespace_, const NodeOptions & options);
  ~NodeCore();
  NodeCore(const NodeCore &) = delete;
  NodeCore & operator=(const NodeCore &) = delete;

  const Context::SharedPtr & context() const { return context_; }
  const std::shared_ptr<dds::Participant> & participant() const { return participant_; }
  uint64_t graph_id() const { return graph_id_; }
  const NodeIdentity & identity() const { return identity_; }
  const Arguments & local_arguments() const { return local_args_; }
  const Arguments * global_arguments() const { return global_args_ ? &*global_args_ : nullptr; }
  const rclcpp::Logger & logger() const { return logger_; }

  // Expands and remaps a topic or service name; throws the name errors.
  std::string resolve(const std::string & name, bool is_service, const char * entity) const;

  const CallbackGroup::SharedPtr & default_group() const { return default_group_; }
  void add_group(const CallbackGroup::SharedPtr & group);
  bool has_group(const CallbackGroup::SharedPtr & group) const;
  // The live groups an executor serves with the node.
  std::vector<CallbackGroup::SharedPtr> executor_groups();

  // Executor association; false when already associated.
  bool associate(const std::weak_ptr<Waker> & waker);
  void dissociate();

private:
  Context::SharedPtr context_;
  Arguments local_args_;
  std::optional<Arguments> global_args_;
  NodeIdentity identity_;
  rclcpp::Logger logger_;
  std::shared_ptr<dds::Participant> participant_;
  uint64_t graph_id_;
  CallbackGroup::SharedPtr default_group_;

  mutable std::mutex mutex_;
  std::vector<std::weak_ptr<CallbackGroup>> groups_;
  bool associated_ = false;
  std::weak_ptr<Waker> waker_;
};

}  // namespace rclcpp::detail

#endif  // RCLCPP__CORE__NODE_CORE_HPP_
