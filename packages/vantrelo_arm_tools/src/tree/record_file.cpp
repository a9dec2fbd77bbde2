// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

#include "tree/record_file.hpp"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <limits>
#include <stdexcept>
#include <string>
#include <utility>

#include "tree/untrusted_text.hpp"
#include "tree/value_nesting.hpp"

namespace vantrelo_arm_tools
{
namespace tree
{
namespace
{

// A line longer than this is not one of ours.
constexpr size_t kMaxLineBytes = 16 * 1024 * 1024;

// The text takes 20 characters and a terminator, which fits the 32-byte buffer.
std::string utc_now()
{
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm utc{};
  gmtime_r(&now, &utc);
  char text[32];
  std::strftime(text, sizeof(text), "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
}

// read_record() reads these two keys back, so renaming one here breaks the replay of records.
nlohmann::json status_json(const NodeStatus & status)
{
  return {{"status", status_name(status.status)}, {"reset", status.reset}};
}

// What is wrong within one line; read_record adds the file and line number.
class LineError : public std::runtime_error
{
public:
  using std::runtime_error::runtime_error;
};

// Parses one line, refusing nesting deeper than kMaxValueNesting while parsing
// (the parser itself does not recurse, but everything after it does).
nlohmann::json parse_line(const std::string & text)
{
  // The callback's exception leaves parse() at once, so a line nested too deeply is dropped before
  // its value is complete.
  return nlohmann::json::parse(
    text, [](int depth, nlohmann::json::parse_event_t event, nlohmann::json &) {
      const bool opens = event == nlohmann::json::parse_event_t::object_start ||
                         event == nlohmann::json::parse_event_t::array_start;
      // The outermost object opens at depth 0, so depths 0 to kMaxValueNesting - 1 are accepted,
      // which is exactly kMaxValueNesting levels.
      if (opens && depth >= kMaxValueNesting) {
        throw LineError(
          "objects and arrays nested deeper than " + std::to_string(kMaxValueNesting) + " levels");
      }
      // Returning false would silently drop the element from the result.
      return true;
    });
}

// An integer field within [min, max]: get<uint16_t>() and get<int>() would
// wrap a larger one silently into another node's uid or parent.
int64_t integer_field(const nlohmann::json & line, const char * key, int64_t min, int64_t max)
{
  const nlohmann::json & value = line.at(key);
  bool in_range = false;
  // The parser stores non-negative integers as unsigned and negative ones as signed, so both are
  // handled. A float such as 3.0 fits neither branch and is refused.
  if (value.is_number_unsigned()) {
    const uint64_t number = value.get<uint64_t>();
    // The upper bound is tested first, so the cast to int64_t cannot wrap. For a uid, 70000 fails
    // here instead of becoming 4464.
    in_range = number <= static_cast<uint64_t>(max) && static_cast<int64_t>(number) >= min;
  } else if (value.is_number_integer()) {
    const int64_t number = value.get<int64_t>();
    in_range = number >= min && number <= max;
  }
  if (!in_range) {
    // The value comes from the file, so it is made fit for a terminal and cut to 40 bytes before
    // it enters the message.
    std::string seen = terminal_safe(safe_dump(value));
    if (seen.size() > 40) {
      seen = seen.substr(0, 40) + "...";
    }
    throw LineError(
      std::string(key) + " " + seen + " is not an integer in " + std::to_string(min) + ".." +
      std::to_string(max));
  }
  return value.get<int64_t>();
}

uint16_t uid_field(const nlohmann::json & line)
{
  return static_cast<uint16_t>(integer_field(line, "uid", 0, 65535));
}

}  // namespace

// An existing file at this path is emptied. The start line is written straight away, so a failing
// write shows up here and not at the first event.
RecordWriter::RecordWriter(const std::string & path, const std::string & address)
: path_(path), out_(path, std::ios::out | std::ios::trunc)
{
  if (!out_) {
    throw RecordError("cannot write the record file '" + path + "'");
  }
  write({{"event", "start"}, {"t", 0.0}, {"utc", utc_now()}, {"monitor", address}});
}

void RecordWriter::write(const nlohmann::json & line)
{
  out_ << safe_dump(line) << '\n';
  // A record is read while it grows, and must survive a kill.
  out_.flush();
  if (!out_) {
    throw RecordError("writing the record file '" + path_ + "' failed");
  }
}

// "parent" is an index into the nodes array, not a uid, so the array must keep the model's order
// for read_record() to rebuild the tree.
void RecordWriter::on_tree(double time, const TreeModel & model, const std::string & tree_id_hex)
{
  nlohmann::json nodes = nlohmann::json::array();
  for (const auto & node : model.nodes) {
    nodes.push_back(
      {{"uid", node.uid},
       {"name", node.name},
       {"type", node.type},
       {"kind", node.kind},
       {"parent", node.parent}});
  }
  write(
    {{"event", "tree"},
     {"t", time},
     {"tree_id", tree_id_hex},
     {"main_tree", model.main_tree_id},
     {"nodes", nodes}});
}

// node is an index into model.nodes and must be valid, as it is not checked. The line carries the
// uid, by which read_record() finds the node again; the name and the two "from" fields are not
// read back there.
void RecordWriter::on_status(
  double time, const TreeModel & model, int node, const NodeStatus & from, const NodeStatus & to)
{
  const TreeNodeInfo & info = model.nodes[static_cast<size_t>(node)];
  nlohmann::json line = {{"event", "status"}, {"t", time}, {"uid", info.uid}, {"name", info.name}};
  line.update(status_json(to));
  line["from"] = status_name(from.status);
  line["from_reset"] = from.reset;
  write(line);
}

void RecordWriter::on_entry(double time, const std::string & key, const nlohmann::json & value)
{
  write({{"event", "entry"}, {"t", time}, {"key", key}, {"value", value}});
}

// Reads line by line and applies each event to the replay as it comes, so a tree must precede the
// status changes that refer to it. A malformed line ends the reading with an error; nothing
// partial is returned.
Replay read_record(const std::string & path, size_t max_runs)
{
  std::ifstream in(path);
  if (!in) {
    throw RecordError("cannot read the record file '" + path + "'");
  }
  Replay replay;
  std::string text;
  size_t line_number = 0;
  auto fail = [&](const std::string & what) {
    throw RecordError(path + " line " + std::to_string(line_number) + ": " + what);
  };
  while (std::getline(in, text)) {
    // Counted before blank lines are skipped, so the number in an error matches what an editor
    // shows.
    ++line_number;
    if (text.size() > kMaxLineBytes) {
      fail("line longer than " + std::to_string(kMaxLineBytes) + " bytes");
    }
    if (text.find_first_not_of(" \t\r") == std::string::npos) {
      continue;
    }
    nlohmann::json line;
    try {
      line = parse_line(text);
      const std::string event = line.at("event").get<std::string>();
      const double time = line.at("t").get<double>();
      if (event == "tree") {
        TreeModel model;
        model.main_tree_id = line.value("main_tree", std::string());
        for (const auto & entry : line.at("nodes")) {
          TreeNodeInfo node;
          node.uid = uid_field(entry);
          node.name = entry.at("name").get<std::string>();
          node.type = entry.at("type").get<std::string>();
          node.kind = entry.value("kind", std::string());
          node.parent =
            static_cast<int>(integer_field(entry, "parent", -1, std::numeric_limits<int>::max()));
          const int index = static_cast<int>(model.nodes.size());
          // Node 0 must have parent -1, and node 3 may name only 0, 1 or 2. This rules out cycles
          // and a second root, and keeps the lookups of the parent below in range.
          if (
            node.parent >= index || (node.parent < 0 && index != 0) ||
            (node.parent >= 0 && index == 0)) {
            fail(
              "node " + std::to_string(index) + " names parent " + std::to_string(node.parent) +
              ": parents come before their children and only the first node is the root");
          }
          if (node.parent >= 0) {
            // The parent is already in the model with its final depth, so one pass is enough.
            node.depth = model.nodes[static_cast<size_t>(node.parent)].depth + 1;
            model.nodes[static_cast<size_t>(node.parent)].children.push_back(index);
          }
          model.nodes.push_back(node);
        }
        if (model.nodes.empty()) {
          fail("a tree without nodes");
        }
        model.rebuild_index();
        replay.model = std::move(model);
        // A later tree line replaces both model and history, so status changes read before it are
        // dropped and the following uids are looked up in the new tree. The size is taken from
        // replay.model because model has just been moved from.
        replay.history = std::make_unique<RunHistory>(replay.model.nodes.size(), max_runs);
      } else if (event == "status") {
        if (!replay.history) {
          fail("a status change before the tree");
        }
        const uint16_t uid = uid_field(line);
        const int node = replay.model.index_of(uid);
        const std::string name = line.at("status").get<std::string>();
        const auto status = status_from_name(name);
        if (node < 0) {
          fail("uid " + std::to_string(uid) + " is not a node of the tree");
        }
        if (!status) {
          fail("unknown status '" + name + "'");
        }
        // A line without "reset" counts as not reset.
        replay.history->on_status(time, node, NodeStatus{*status, line.value("reset", false)});
      } else if (event == "entry") {
        // An entry before the first tree is skipped, unlike a status change, which is an error
        // there.
        if (replay.history) {
          replay.history->on_entry(time, line.at("key").get<std::string>(), line.at("value"));
        }
      } else if (event != "start") {
        fail("unknown event '" + event + "'");
      }
      // Takes the maximum, so a line with an earlier time cannot move the end back. Start lines
      // and skipped entries count too.
      replay.last_time = std::max(replay.last_time, time);
    } catch (const nlohmann::json::exception & error) {
      fail(error.what());
    } catch (const LineError & error) {
      fail(error.what());
    }
  }
  // Reached with an empty file, or one that holds only start and entry lines.
  if (!replay.history) {
    throw RecordError(path + ": no tree in the record (is it a file of armctl tree --record?)");
  }
  return replay;
}

}  // namespace tree
}  // namespace vantrelo_arm_tools
