// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// A client of the tree monitoring port (the Groot2 protocol, version 2, on a
// ZeroMQ REQ socket): asks for the tree's XML, the node statuses, the
// blackboards and the server's recording of status changes. Every request
// waits a bounded time for its answer.
#ifndef TREE__GROOT_CLIENT_HPP_
#define TREE__GROOT_CLIENT_HPP_

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "nlohmann/json.hpp"
#include "tree/monitor_port.hpp"

namespace vantrelo_arm_tools
{
namespace tree
{

class GrootClient : public MonitorPort
{
public:
  GrootClient(std::string host, int port, std::chrono::milliseconds timeout);
  ~GrootClient();
  GrootClient(const GrootClient &) = delete;
  GrootClient & operator=(const GrootClient &) = delete;

  std::string address() const override;
  std::string full_tree_xml() override;
  std::vector<StatusEntry> statuses() override;
  nlohmann::json blackboards(const std::vector<std::string> & names) override;
  int64_t start_recording() override;
  void stop_recording() override;
  std::vector<TransitionEntry> transitions() override;
  const std::string & tree_id() const override { return tree_id_; }

private:
  // The answer's parts: the header, then `parts - 1` more.
  std::vector<std::string> request(char type, const std::string * body, size_t parts = 2);
  void open_socket();

  struct Zmq;
  std::string host_;
  int port_;
  std::chrono::milliseconds timeout_;
  std::unique_ptr<Zmq> zmq_;
  std::string tree_id_;
};

}  // namespace tree
}  // namespace vantrelo_arm_tools

#endif  // TREE__GROOT_CLIENT_HPP_
