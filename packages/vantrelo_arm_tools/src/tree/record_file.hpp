// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// The record of a monitoring session, one JSON object per line: "start",
// then "tree" (the nodes), "status" (a node's status changed) and "entry"
// (a blackboard entry changed), each with "t", seconds since the start.
// Reading it back replays the events into a run history for the timeline.
#ifndef TREE__RECORD_FILE_HPP_
#define TREE__RECORD_FILE_HPP_

#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>

#include "tree/run_history.hpp"
#include "tree/tree_model.hpp"
#include "tree/tree_monitor.hpp"

namespace vantrelo_arm_tools
{
namespace tree
{

class RecordError : public std::runtime_error
{
public:
  explicit RecordError(const std::string & message) : std::runtime_error(message) {}
};

class RecordWriter : public MonitorListener
{
public:
  // Throws RecordError when the file cannot be written.
  RecordWriter(const std::string & path, const std::string & address);

  void on_tree(double time, const TreeModel & model, const std::string & tree_id_hex) override;
  void on_status(
    double time, const TreeModel & model, int node, const NodeStatus & from,
    const NodeStatus & to) override;
  void on_entry(double time, const std::string & key, const nlohmann::json & value) override;

private:
  void write(const nlohmann::json & line);

  std::string path_;
  std::ofstream out_;
};

struct Replay
{
  TreeModel model;
  std::unique_ptr<RunHistory> history;
  double last_time{0.0};
};

// Replays the last tree of the file and what followed it. Throws RecordError
// naming the file, the line and what is wrong.
Replay read_record(const std::string & path, size_t max_runs);

}  // namespace tree
}  // namespace vantrelo_arm_tools

#endif  // TREE__RECORD_FILE_HPP_
