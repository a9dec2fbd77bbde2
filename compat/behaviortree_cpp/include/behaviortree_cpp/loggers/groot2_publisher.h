// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: MIT

// Live monitoring of a tree by Groot2: a ZeroMQ server that answers Groot2's
// requests (the tree, the node statuses, the blackboards, the recorded status
// changes) while the tree runs.
#pragma once

#include <memory>
#include <mutex>
#include <set>

#include "behaviortree_cpp/loggers/abstract_logger.h"

namespace BT
{

// Serves Groot2 (protocol 2) on server_port (requests) and server_port+1
// (notifications) for as long as it lives: on 127.0.0.1 only, unless the
// environment variable BT_GROOT2_BIND_ADDRESS names another IPv4 address to
// listen on ("0.0.0.0": every interface); the DDS settings play no part. A
// peer whose request has more frames or bytes than any Groot2 request is
// disconnected. The tree must outlive the publisher. A port already used by
// another publisher, or that cannot be bound, raises LogicError.
class Groot2Publisher : public StatusChangeLogger
{
  static std::mutex used_ports_mutex;
  static std::set<unsigned> used_ports;

public:
  Groot2Publisher(const BT::Tree& tree, unsigned server_port = 1667);

  ~Groot2Publisher() override;

  Groot2Publisher(const Groot2Publisher& other) = delete;
  Groot2Publisher& operator=(const Groot2Publisher& other) = delete;
  Groot2Publisher(Groot2Publisher&& other) = delete;
  Groot2Publisher& operator=(Groot2Publisher&& other) = delete;

private:
  void callback(Duration timestamp, const TreeNode& node, NodeStatus prev_status,
                NodeStatus status) override;

  void flush() override;

  void serverLoop();

  struct PImpl;
  std::unique_ptr<PImpl> _p;
};

}  // namespace BT
