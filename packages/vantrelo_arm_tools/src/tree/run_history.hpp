// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// What the monitor saw, cut into runs: a run starts when the root node starts
// RUNNING and ends when it stops. Each run keeps every status change and
// blackboard change inside it, for the timeline pictures. The live view and
// the offline renderer feed it the same events.
#ifndef TREE__RUN_HISTORY_HPP_
#define TREE__RUN_HISTORY_HPP_

#include <cstddef>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "nlohmann/json.hpp"
#include "tree/node_status.hpp"

namespace vantrelo_arm_tools
{
namespace tree
{

struct StatusChange
{
  double time;
  int node;
  NodeStatus to;
};

struct EntryChange
{
  double time;
  std::string key;
  nlohmann::json value;
};

struct Run
{
  int number{0};
  double start{0.0};
  std::optional<double> end;
  // The root's status at the end (SUCCESS or FAILURE, usually).
  NodeStatus outcome;
  // The monitor started while this run was already going.
  bool joined_late{false};
  // Every node's status when the run started, by node index.
  std::vector<NodeStatus> initial;
  std::map<std::string, nlohmann::json> initial_entries;
  std::vector<StatusChange> changes;
  std::vector<EntryChange> entry_changes;
};

class RunHistory
{
public:
  RunHistory(size_t node_count, size_t max_runs);

  // Feed in time order. The first status seen for the root, if RUNNING,
  // starts a run that joined late.
  void on_status(double time, int node, const NodeStatus & status);
  void on_entry(double time, const std::string & key, const nlohmann::json & value);

  const std::deque<Run> & runs() const { return runs_; }
  const std::vector<NodeStatus> & current() const { return current_; }
  const std::map<std::string, nlohmann::json> & entries() const { return entries_; }
  // Runs dropped because more than max_runs were seen.
  int dropped_runs() const { return dropped_; }

private:
  size_t max_runs_;
  std::vector<NodeStatus> current_;
  std::map<std::string, nlohmann::json> entries_;
  std::deque<Run> runs_;
  bool open_{false};
  bool first_root_status_{true};
  int next_number_{1};
  int dropped_{0};
};

}  // namespace tree
}  // namespace vantrelo_arm_tools

#endif  // TREE__RUN_HISTORY_HPP_
