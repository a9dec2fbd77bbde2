// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// What TreeMonitor asks of the tree monitoring port: GrootClient over the
// network, or a scripted stand-in in the unit tests.
#ifndef TREE__MONITOR_PORT_HPP_
#define TREE__MONITOR_PORT_HPP_

#include <cstdint>
#include <stdexcept>
#include <string>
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

// Every call but address() and tree_id() asks the port and may throw MonitorError.
class MonitorPort
{
public:
  virtual ~MonitorPort() = default;

  // "127.0.0.1:1667", for messages.
  virtual std::string address() const = 0;

  virtual std::string full_tree_xml() = 0;
  virtual std::vector<StatusEntry> statuses() = 0;
  // An object: blackboard name -> object of entries (null values for entries
  // the server cannot export). Names the server does not know are left out.
  virtual nlohmann::json blackboards(const std::vector<std::string> & names) = 0;

  // The server records every status change from now on (and forgets what it
  // had). Returns the server's wall-clock time of the start in microseconds.
  // MonitorRefused from a server without recording.
  virtual int64_t start_recording() = 0;
  virtual void stop_recording() = 0;
  // What was recorded since the last call, oldest first; the server forgets it.
  virtual std::vector<TransitionEntry> transitions() = 0;

  // The 16 bytes the server sent with its last answer; a new value means the
  // tree was rebuilt (a restarted node).
  virtual const std::string & tree_id() const = 0;
};

}  // namespace tree
}  // namespace vantrelo_arm_tools

#endif  // TREE__MONITOR_PORT_HPP_
