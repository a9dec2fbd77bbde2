// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

#include "tree/tree_monitor.hpp"

#include <algorithm>
#include <optional>
#include <utility>

#include "hex_text.hpp"
#include "tree/value_nesting.hpp"

namespace vantrelo_arm_tools
{
namespace tree
{
namespace
{

// The real publisher keeps its newest 1000 recorded changes, ours as well.
constexpr size_t kServerTransitionCap = 1000;

}  // namespace

TreeMonitor::TreeMonitor(MonitorPort & port, size_t max_runs, Clock clock)
: client_(port), max_runs_(max_runs), address_(port.address()), clock_(std::move(clock))
{
  if (!clock_) {
    clock_ = [start = std::chrono::steady_clock::now()] {
      return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
  }
}

double TreeMonitor::seconds_since_start() const { return clock_(); }

void TreeMonitor::connect(bool record)
{
  // Recording first: a change after the statuses were read is then recorded.
  if (record) {
    start_recording();
  }
  load_tree();
  poll_statuses();
  poll_blackboard();
}

void TreeMonitor::start_recording()
{
  const double asked = seconds_since_start();
  try {
    client_.start_recording();
  } catch (const MonitorRefused &) {
    // An older publisher, or one without recording: statuses are sampled.
    recording_ = false;
    return;
  }
  // The server took its start time between question and answer.
  recording_start_ = (asked + seconds_since_start()) / 2;
  last_transition_usec_ = 0;
  recording_ = true;
}

void TreeMonitor::load_tree()
{
  std::shared_ptr<const TreeModel> model;
  try {
    model = std::make_shared<const TreeModel>(parse_tree_xml(client_.full_tree_xml()));
  } catch (const TreeXmlError & error) {
    throw TreeXmlError(
      "the tree monitoring port at " + address_ +
      " sent a tree armctl cannot show: " + error.what());
  }
  const double now = std::max(seconds_since_start(), last_event_time_);
  {
    std::scoped_lock lock(mutex_);
    model_ = model;
    tree_id_hex_ = hex_text(client_.tree_id());
    history_ = std::make_unique<RunHistory>(model->nodes.size(), max_runs_);
    ++version_;
  }
  last_event_time_ = now;
  for (auto * listener : listeners_) {
    listener->on_tree(now, *model, tree_id_hex_);
  }
  // Every node's first status is an event, so that a replay starts from the
  // same picture.
  loaded_at_ = seconds_since_start();
  const std::vector<StatusEntry> entries = client_.statuses();
  std::vector<NodeStatus> first(model->nodes.size());
  for (const auto & entry : entries) {
    const int node = model->index_of(entry.uid);
    if (node >= 0) {
      first[static_cast<size_t>(node)] = decode_status_byte(entry.value).value_or(NodeStatus{});
    }
  }
  for (size_t node = 0; node < first.size(); ++node) {
    {
      std::scoped_lock lock(mutex_);
      history_->on_status(now, static_cast<int>(node), first[node]);
    }
    for (auto * listener : listeners_) {
      listener->on_status(now, *model, static_cast<int>(node), NodeStatus{}, first[node]);
    }
  }
}

void TreeMonitor::poll_statuses()
{
  if (recording_) {
    poll_transitions();
  } else {
    sample_statuses();
  }
}

void TreeMonitor::poll_transitions()
{
  const std::vector<TransitionEntry> entries = client_.transitions();
  if (!model_ || hex_text(client_.tree_id()) != tree_id_hex_) {
    // A rebuilt tree has a new server, which records only when asked.
    start_recording();
    load_tree();
    return;
  }
  const double now = seconds_since_start();
  for (const auto & entry : entries) {
    if (entry.usec < last_transition_usec_) {
      // Another client (armctl, Groot2) started the recording anew: its times
      // no longer relate to ours, and it takes changes away from us.
      recording_ = false;
      sample_statuses();
      return;
    }
    last_transition_usec_ = entry.usec;
    const double when = recording_start_ + static_cast<double>(entry.usec) / 1e6;
    const int node = model_->index_of(entry.uid);
    if (when < loaded_at_ || node < 0) {
      continue;
    }
    NodeStatus to{static_cast<Status>(entry.status), false};
    if (to.status == Status::kIdle) {
      // Shown as the sampled statuses show it: what the node ended with, reset.
      std::scoped_lock lock(mutex_);
      to = history_->current()[static_cast<size_t>(node)];
      to.reset = to.status != Status::kIdle;
    }
    // The clock estimate may be off by the start's round trip; keep the order.
    apply_status(std::clamp(when, last_event_time_, std::max(now, last_event_time_)), node, to);
  }
  if (entries.size() >= kServerTransitionCap) {
    // The server keeps only its newest changes: older ones may be gone.
    sample_statuses();
  }
}

void TreeMonitor::sample_statuses()
{
  const std::vector<StatusEntry> entries = client_.statuses();
  if (!model_ || hex_text(client_.tree_id()) != tree_id_hex_) {
    load_tree();
    return;
  }
  const double now = std::max(seconds_since_start(), last_event_time_);
  std::vector<std::pair<int, NodeStatus>> changed;
  {
    std::scoped_lock lock(mutex_);
    for (const auto & entry : entries) {
      const int node = model_->index_of(entry.uid);
      const auto decoded = decode_status_byte(entry.value);
      if (node >= 0 && decoded && history_->current()[static_cast<size_t>(node)] != *decoded) {
        changed.emplace_back(node, *decoded);
      }
    }
  }
  // Seen at the same moment, the root's end comes after its children's, so
  // that their last changes belong to the run they ended.
  std::stable_partition(changed.begin(), changed.end(), [](const auto & change) {
    return change.first != 0 || change.second.status == Status::kRunning;
  });
  for (const auto & [node, status] : changed) {
    apply_status(now, node, status);
  }
}

bool TreeMonitor::apply_status(double time, int node, const NodeStatus & status)
{
  NodeStatus from;
  {
    std::scoped_lock lock(mutex_);
    from = history_->current()[static_cast<size_t>(node)];
    if (from == status) {
      return false;
    }
    history_->on_status(time, node, status);
    ++version_;
  }
  last_event_time_ = time;
  for (auto * listener : listeners_) {
    listener->on_status(time, *model_, node, from, status);
  }
  return true;
}

void TreeMonitor::finish()
{
  if (!recording_) {
    return;
  }
  std::optional<MonitorError> lost;
  try {
    poll_transitions();
  } catch (const MonitorError & error) {
    lost = error;
  }
  // Leave the server as it was found, even when the last changes are lost.
  recording_ = false;
  try {
    client_.stop_recording();
  } catch (const MonitorError &) {
  }
  if (lost) {
    throw *lost;
  }
}

void TreeMonitor::poll_blackboard()
{
  if (!model_) {
    return;
  }
  const nlohmann::json boards = client_.blackboards(model_->blackboard_names);
  // Checked before anything copies a value (blackboard name -> entry name -> value).
  if (nests_deeper_than(boards, kMaxValueNesting + 2)) {
    throw MonitorError(
      "the tree monitoring port at " + address_ + " sent a blackboard nested deeper than " +
      std::to_string(kMaxValueNesting) + " levels");
  }
  // The main tree may answer under its path and its ID: the first one wins.
  std::map<std::string, nlohmann::json> merged;
  for (const auto & name : model_->blackboard_names) {
    auto board = boards.find(name);
    if (board == boards.end() || !board->is_object()) {
      continue;
    }
    for (const auto & [key, value] : board->items()) {
      merged.emplace(key, value);
    }
  }
  const double now = std::max(seconds_since_start(), last_event_time_);
  last_event_time_ = now;
  for (const auto & [key, value] : merged) {
    {
      std::scoped_lock lock(mutex_);
      auto known = history_->entries().find(key);
      if (known != history_->entries().end() && known->second == value) {
        continue;
      }
      history_->on_entry(now, key, value);
      ++version_;
    }
    for (auto * listener : listeners_) {
      listener->on_entry(now, key, value);
    }
  }
}

MonitorSnapshot TreeMonitor::snapshot() const
{
  std::scoped_lock lock(mutex_);
  MonitorSnapshot snapshot;
  snapshot.model = model_;
  snapshot.tree_id_hex = tree_id_hex_;
  snapshot.version = version_;
  snapshot.now = seconds_since_start();
  if (history_) {
    snapshot.statuses = history_->current();
    snapshot.entries = history_->entries();
    snapshot.runs = history_->runs();
    snapshot.dropped_runs = history_->dropped_runs();
  }
  return snapshot;
}

}  // namespace tree
}  // namespace vantrelo_arm_tools
