// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// Watches a tree through the monitoring port: fetches its shape once (again
// when the node rebuilds it), then follows its statuses and blackboard, turns
// what changed into events for the listeners and keeps the run history.
// Statuses come from the server's recording of every change, with its time,
// where the server records; else they are sampled, and a node that changes
// twice between two samples shows only the second change. The polls run on
// the caller's thread; snapshot() may be called from any thread.
#ifndef TREE__TREE_MONITOR_HPP_
#define TREE__TREE_MONITOR_HPP_

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "nlohmann/json.hpp"
#include "tree/monitor_port.hpp"
#include "tree/node_status.hpp"
#include "tree/run_history.hpp"
#include "tree/tree_model.hpp"

namespace vantrelo_arm_tools
{
namespace tree
{

class MonitorListener
{
public:
  virtual ~MonitorListener() = default;
  // A (new) tree; every node's status follows as on_status events.
  virtual void on_tree(double time, const TreeModel & model, const std::string & tree_id_hex) = 0;
  virtual void on_status(
    double time, const TreeModel & model, int node, const NodeStatus & from,
    const NodeStatus & to) = 0;
  virtual void on_entry(double time, const std::string & key, const nlohmann::json & value) = 0;
};

struct MonitorSnapshot
{
  std::shared_ptr<const TreeModel> model;
  std::string tree_id_hex;
  // Increases with every change; views redraw when it moves.
  uint64_t version{0};
  // Seconds since the monitor started.
  double now{0.0};
  std::vector<NodeStatus> statuses;
  std::map<std::string, nlohmann::json> entries;
  std::deque<Run> runs;
  int dropped_runs{0};
};

class TreeMonitor
{
public:
  // Seconds on the monitor's own clock (the steady clock unless a test sets one).
  using Clock = std::function<double()>;

  // With no `clock`, times count from construction on the steady clock.
  TreeMonitor(MonitorPort & port, size_t max_runs, Clock clock = {});

  void add_listener(MonitorListener * listener) { listeners_.push_back(listener); }

  // Fetches the tree, the statuses and the blackboard once; with `record`,
  // asks the server to record every status change from then on. Throws
  // MonitorError (MonitorNoAnswer when nothing answers).
  void connect(bool record);
  // The status changes since the last poll: recorded ones, or a sample.
  void poll_statuses();
  void poll_blackboard();
  // Takes the last recorded changes and ends the server's recording (as far
  // as the server answers).
  void finish();

  // Statuses come from the server's recording (else: sampled).
  bool recording() const { return recording_; }

  MonitorSnapshot snapshot() const;
  double seconds_since_start() const;
  const std::string & address() const { return address_; }

private:
  void load_tree();
  void sample_statuses();
  void poll_transitions();
  void start_recording();
  // Feeds one change to the history and the listeners; false when it is no
  // change from the node's current status.
  bool apply_status(double time, int node, const NodeStatus & status);

  MonitorPort & client_;
  size_t max_runs_;
  std::string address_;
  Clock clock_;
  std::vector<MonitorListener *> listeners_;

  mutable std::mutex mutex_;
  std::shared_ptr<const TreeModel> model_;
  std::string tree_id_hex_;
  std::unique_ptr<RunHistory> history_;
  uint64_t version_{0};

  bool recording_{false};
  // This monitor's time of the server's recording start.
  double recording_start_{0.0};
  uint64_t last_transition_usec_{0};
  // Recorded changes before this time are in the statuses the tree was loaded with.
  double loaded_at_{0.0};
  // Events are handed on in time order.
  double last_event_time_{0.0};
};

}  // namespace tree
}  // namespace vantrelo_arm_tools

#endif  // TREE__TREE_MONITOR_HPP_
