// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

#include "tree/run_history.hpp"

#include <utility>

namespace vantrelo_arm_tools
{
namespace tree
{

// Cuts a time-ordered stream of status and entry changes into numbered runs, opened and closed by
// node 0. Both handlers keep the current state up to date at all times, but append to the last run
// only while open_ is set. A limit below 1 is raised to 1, so that dropping the oldest run never
// removes the one just opened.
RunHistory::RunHistory(size_t node_count, size_t max_runs)
: max_runs_(max_runs < 1 ? 1 : max_runs), current_(node_count)
{
}

void RunHistory::on_status(double time, int node, const NodeStatus & status)
{
  if (node < 0 || static_cast<size_t>(node) >= current_.size()) {
    return;
  }
  const bool root = node == 0;
  const bool running = status.status == Status::kRunning && !status.reset;
  if (root && running && !open_) {
    Run run;
    run.number = next_number_++;
    run.start = time;
    run.joined_late = first_root_status_;
    // Copied before the new status is stored, so the root still has its earlier state here and its
    // start becomes the run's first change.
    run.initial = current_;
    run.initial_entries = entries_;
    runs_.push_back(std::move(run));
    open_ = true;
    if (runs_.size() > max_runs_) {
      runs_.pop_front();
      ++dropped_;
    }
  }
  if (root) {
    first_root_status_ = false;
  }
  current_[static_cast<size_t>(node)] = status;
  if (open_) {
    runs_.back().changes.push_back({time, node, status});
    if (root && !running) {
      runs_.back().end = time;
      runs_.back().outcome = status;
      open_ = false;
    }
  }
}

void RunHistory::on_entry(double time, const std::string & key, const nlohmann::json & value)
{
  entries_[key] = value;
  if (open_) {
    runs_.back().entry_changes.push_back({time, key, value});
  }
}

}  // namespace tree
}  // namespace vantrelo_arm_tools
