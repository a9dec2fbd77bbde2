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
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "nlohmann/json.hpp"

namespace vantrelo_arm_tools
{
namespace tree
{

class MonitorError : public std::runtime_error
{
public:
  explicit MonitorError(const std::string & message) : std::runtime_error(message) {}
};

// Nothing came back within the timeout (nothing listens, or it is stuck).
class MonitorNoAnswer : public MonitorError
{
public:
  using MonitorError::MonitorError;
};

// The server answered with an error (for instance "not_supported").
class MonitorRefused : public MonitorError
{
public:
  using MonitorError::MonitorError;
};

struct StatusEntry
{
  uint16_t uid;
  uint8_t value;
};

// One status change the server recorded: the node's new status (0..4, IDLE
// included, never 10 + previous) and when, in microseconds since the start of
// the recording.
struct TransitionEntry
{
  uint64_t usec;
  uint16_t uid;
  uint8_t status;
};

class GrootClient
{
public:
  GrootClient(std::string host, int port, std::chrono::milliseconds timeout);
  ~GrootClient();
  GrootClient(const GrootClient &) = delete;
  GrootClient & operator=(const GrootClient &) = delete;

  // "127.0.0.1:1667", for messages.
  std::string address() const;

  std::string full_tree_xml();
  std::vector<StatusEntry> statuses();
  // An object: blackboard name -> object of entries (null values for entries
  // the server cannot export). Names the server does not know are left out.
  nlohmann::json blackboards(const std::vector<std::string> & names);

  // The server records every status change from now on (and forgets what it
  // had). Returns the server's wall-clock time of the start in microseconds.
  // MonitorRefused from a server without recording.
  int64_t start_recording();
  void stop_recording();
  // What was recorded since the last call, oldest first; the server forgets it.
  std::vector<TransitionEntry> transitions();

  // The 16 bytes the server sends with every answer; a new value means the
  // tree was rebuilt (a restarted node).
  const std::string & tree_id() const { return tree_id_; }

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
