// Watches a tree through the monitoring port: fetches its shape once (again
// when the node rebuilds it), then polls statuses and blackboard, turns what
// changed into events for the listeners and keeps the run history. The polls
// run on the caller's thread; snapshot() may be called from any thread.
#ifndef VANTRELO_ARM_TOOLS__TREE__TREE_MONITOR_HPP_
#define VANTRELO_ARM_TOOLS__TREE__TREE_MONITOR_HPP_

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "nlohmann/json.hpp"
#include "vantrelo_arm_tools/tree/groot_client.hpp"
#include "vantrelo_arm_tools/tree/node_status.hpp"
#include "vantrelo_arm_tools/tree/run_history.hpp"
#include "vantrelo_arm_tools/tree/tree_model.hpp"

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
  TreeMonitor(GrootClient & client, size_t max_runs);

  void add_listener(MonitorListener * listener) { listeners_.push_back(listener); }

  // Fetches the tree, the statuses and the blackboard once. Throws
  // MonitorError (MonitorNoAnswer when nothing answers).
  void connect();
  void poll_statuses();
  void poll_blackboard();

  MonitorSnapshot snapshot() const;
  double seconds_since_start() const;
  const std::string & address() const { return address_; }

private:
  void load_tree();

  GrootClient & client_;
  size_t max_runs_;
  std::string address_;
  std::chrono::steady_clock::time_point start_{std::chrono::steady_clock::now()};
  std::vector<MonitorListener *> listeners_;

  mutable std::mutex mutex_;
  std::shared_ptr<const TreeModel> model_;
  std::string tree_id_hex_;
  std::unique_ptr<RunHistory> history_;
  uint64_t version_{0};
};

}  // namespace tree
}  // namespace vantrelo_arm_tools

#endif  // VANTRELO_ARM_TOOLS__TREE__TREE_MONITOR_HPP_
