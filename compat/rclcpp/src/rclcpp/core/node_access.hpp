// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// Internal access to a Node's core, which executors serve; kept out of Node's
// public API.
#ifndef RCLCPP__CORE__NODE_ACCESS_HPP_
#define RCLCPP__CORE__NODE_ACCESS_HPP_

#include <memory>

#include "rclcpp/core/node_core.hpp"
#include "rclcpp/node.hpp"

namespace rclcpp::detail
{

struct NodeAccess
{
  static std::shared_ptr<NodeCore> core(const Node & node);
};

}  // namespace rclcpp::detail

#endif  // RCLCPP__CORE__NODE_ACCESS_HPP_
