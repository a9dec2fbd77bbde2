// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// The status of one tree node as the monitoring port reports it: one byte,
// 0..4 for IDLE, RUNNING, SUCCESS, FAILURE, SKIPPED, and 10 + the previous
// status for a node that finished and was reset to IDLE (so a node that ran
// and ended between two looks still shows how it ended).
#ifndef TREE__NODE_STATUS_HPP_
#define TREE__NODE_STATUS_HPP_

#include <cstdint>
#include <optional>
#include <string>

namespace vantrelo_arm_tools
{
namespace tree
{

enum class Status : uint8_t { kIdle = 0, kRunning = 1, kSuccess = 2, kFailure = 3, kSkipped = 4 };

struct NodeStatus
{
  Status status{Status::kIdle};
  // The node is IDLE again; `status` is what it last finished with.
  bool reset{false};

  bool operator==(const NodeStatus & other) const
  {
    return status == other.status && reset == other.reset;
  }
  bool operator!=(const NodeStatus & other) const { return !(*this == other); }
};

// Decodes a status byte; nullopt for a value the protocol does not define.
std::optional<NodeStatus> decode_status_byte(uint8_t value);

// "IDLE", "RUNNING", "SUCCESS", "FAILURE", "SKIPPED".
const char * status_name(Status status);
std::optional<Status> status_from_name(const std::string & name);

// Lower-case word for the views: "running", or "(success)" for a reset node.
std::string status_word(const NodeStatus & status);

}  // namespace tree
}  // namespace vantrelo_arm_tools

#endif  // TREE__NODE_STATUS_HPP_
