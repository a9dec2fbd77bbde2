// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// TreeMonitor driven by a scripted monitoring port and a clock the test sets:
// how the server's recorded changes land on armctl's clock, and when the
// monitor gives up on the recording, samples, or loads the tree again; and
// what it refuses of a hostile port.
#include <gtest/gtest.h>

#include <cstdio>
#include <deque>
#include <ostream>
#include <string>
#include <vector>

#include "tree/monitor_port.hpp"
#include "tree/tree_monitor.hpp"
#include "tree/value_nesting.hpp"

namespace vantrelo_arm_tools
{
namespace tree
{
namespace
{

// uid 1 is the root (node 0), uids 2 and 3 its children (nodes 1 and 2).
constexpr const char * kTreeXml =
  R"(<root BTCPP_format="4"><BehaviorTree ID="Main" _fullpath="">)"
  R"(<Sequence name="root" _uid="1"><AlwaysSuccess name="a" _uid="2"/>)"
  R"(<AlwaysSuccess name="b" _uid="3"/></Sequence></BehaviorTree></root>)";
constexpr uint8_t kIdle = 0;
constexpr uint8_t kRunning = 1;
constexpr uint8_t kSuccess = 2;

// Answers from a script; start_recording() takes `round_trip` seconds of the test's clock.
class ScriptedPort : public MonitorPort
{
public:
  explicit ScriptedPort(double & clock) : clock_(clock) {}

  std::string address() const override { return "scripted:1667"; }
  std::string full_tree_xml() override
  {
    ++tree_requests;
    return tree_xml;
  }
  std::vector<StatusEntry> statuses() override
  {
    ++status_requests;
    return status_values;
  }
  // The main tree's blackboard, with one entry "value" of `value_nesting` arrays inside one
  // another when that is above 0 (built without recursion, as a decoder would).
  nlohmann::json blackboards(const std::vector<std::string> &) override
  {
    nlohmann::json boards = nlohmann::json::object();
    if (value_nesting > 0) {
      nlohmann::json * inner = &boards[""]["value"];
      *inner = nlohmann::json::array();
      for (int level = 1; level < value_nesting; ++level) {
        inner->push_back(nlohmann::json::array());
        inner = &inner->back();
      }
    }
    return boards;
  }
  int64_t start_recording() override
  {
    ++recording_starts;
    if (refuses_recording) {
      throw MonitorRefused("not_supported");
    }
    clock_ += round_trip;
    return 0;
  }
  void stop_recording() override {}
  std::vector<TransitionEntry> transitions() override
  {
    if (recorded.empty()) {
      return {};
    }
    auto batch = recorded.front();
    recorded.pop_front();
    return batch;
  }
  const std::string & tree_id() const override { return id; }

  double round_trip{0.2};
  bool refuses_recording{false};
  std::string tree_xml{kTreeXml};
  int value_nesting{0};
  std::string id = std::string(16, 'a');
  std::vector<StatusEntry> status_values{{1, kIdle}, {2, kIdle}, {3, kIdle}};
  std::deque<std::vector<TransitionEntry>> recorded;
  int tree_requests{0};
  int status_requests{0};
  int recording_starts{0};

private:
  double & clock_;
};

// "1.500 n0 running": the time, node index and status word of each change.
class EventLog : public MonitorListener
{
public:
  void on_tree(double, const TreeModel &, const std::string &) override { ++trees; }
  void on_status(
    double time, const TreeModel &, int node, const NodeStatus &, const NodeStatus & to) override
  {
    char line[64];
    std::snprintf(line, sizeof(line), "%.3f n%d %s", time, node, status_word(to).c_str());
    changes.emplace_back(line);
  }
  void on_entry(double, const std::string &, const nlohmann::json &) override {}

  int trees{0};
  std::vector<std::string> changes;
};

// A monitor on a scripted port, connected (asking for a recording) at 1.0 on the test's clock;
// the changes it reported while connecting are cleared.
struct ConnectedMonitor
{
  explicit ConnectedMonitor(bool refuse_recording = false)
  {
    port.refuses_recording = refuse_recording;
    monitor.add_listener(&log);
    monitor.connect(true);
    log.changes.clear();
  }

  double now{1.0};
  ScriptedPort port{now};
  TreeMonitor monitor{port, 20, [this] { return now; }};
  EventLog log;
};

// One poll of the statuses at `at`, the port having recorded `recorded` since the last.
struct Poll
{
  double at;
  std::vector<TransitionEntry> recorded;
  // The blackboard is read first, at the same time.
  bool blackboard_first{false};
};

struct MonitorCase
{
  const char * name;
  std::vector<Poll> polls;
  std::vector<StatusEntry> sampled;
  // Changes after connecting; armctl asks at 1.0 and the server answers at 1.2,
  // so the recording started at 1.1 and the tree was loaded at 1.2.
  std::vector<std::string> changes;
  bool still_recording;
  // Status samples after connecting (connecting takes one).
  int samples;
};

void PrintTo(const MonitorCase & c, std::ostream * out) { *out << c.name; }

std::vector<TransitionEntry> SameNodeRunningFor(size_t count)
{
  std::vector<TransitionEntry> entries;
  for (size_t i = 0; i < count; ++i) {
    entries.push_back({400000 + i, 3, kRunning});
  }
  return entries;
}

class RecordedStatuses : public ::testing::TestWithParam<MonitorCase>
{
};

TEST_P(RecordedStatuses, LandOnArmctlsClock)
{
  const MonitorCase & c = GetParam();
  ConnectedMonitor connected;
  auto & [now, port, monitor, log] = connected;
  ASSERT_TRUE(monitor.recording());
  const int samples_at_connect = port.status_requests;

  port.status_values = c.sampled;
  for (const Poll & poll : c.polls) {
    now = poll.at;
    if (poll.blackboard_first) {
      monitor.poll_blackboard();
    }
    port.recorded.push_back(poll.recorded);
    monitor.poll_statuses();
  }
  EXPECT_EQ(log.changes, c.changes);
  EXPECT_EQ(monitor.recording(), c.still_recording);
  EXPECT_EQ(port.status_requests - samples_at_connect, c.samples);
  EXPECT_EQ(log.trees, 1);
}

const std::vector<StatusEntry> kAllIdle{{1, kIdle}, {2, kIdle}, {3, kIdle}};

INSTANTIATE_TEST_SUITE_P(
  Cases, RecordedStatuses,
  ::testing::Values(
    MonitorCase{
      "MicrosecondsCountFromTheRecordingsStart",
      {{3.0, {{400000, 1, kRunning}, {900000, 2, kRunning}}}},
      kAllIdle,
      {"1.500 n0 running", "2.000 n1 running"},
      true,
      0},
    MonitorCase{
      "ATimeAfterNowIsNow",
      {{3.0, {{5000000, 1, kRunning}}}},
      kAllIdle,
      {"3.000 n0 running"},
      true,
      0},
    MonitorCase{
      "ATimeBeforeTheLastEventIsTheLastEvent",
      {{2.5, {}, true}, {3.0, {{400000, 1, kRunning}}}},
      kAllIdle,
      {"2.500 n0 running"},
      true,
      0},
    MonitorCase{
      "ChangesBeforeTheTreeWasLoadedAreInItsStatuses",
      {{3.0, {{50000, 1, kRunning}}}},
      kAllIdle,
      {},
      true,
      0},
    MonitorCase{
      "IdleShowsWhatTheNodeEndedWithReset",
      {{3.0, {{400000, 2, kRunning}, {600000, 2, kSuccess}, {700000, 2, kIdle}}}},
      kAllIdle,
      {"1.500 n1 running", "1.700 n1 success", "1.800 n1 (success)"},
      true,
      0},
    MonitorCase{
      "ATimeGoingBackwardsIsAnotherClientRestartingTheRecording",
      {{3.0, {{900000, 1, kRunning}}}, {4.0, {{100000, 2, kRunning}}}},
      {{1, kRunning}, {2, kSuccess}, {3, kIdle}},
      {"2.000 n0 running", "4.000 n1 success"},
      false,
      1},
    MonitorCase{
      "AFullBatchMayHaveLostChangesSoTheStatusesAreSampled",
      {{3.0, SameNodeRunningFor(1000)}},
      {{1, kIdle}, {2, kSuccess}, {3, kRunning}},
      {"1.500 n2 running", "3.000 n1 success"},
      true,
      1},
    MonitorCase{
      "ABatchBelowTheCapIsTrusted",
      {{3.0, SameNodeRunningFor(999)}},
      {{1, kIdle}, {2, kSuccess}, {3, kRunning}},
      {"1.500 n2 running"},
      true,
      0}),
  [](const auto & info) { return std::string(info.param.name); });

TEST(TreeMonitorReload, ANewTreeIdLoadsTheTreeAndRestartsTheRecording)
{
  ConnectedMonitor connected;
  auto & [now, port, monitor, log] = connected;
  const std::string first_id = monitor.snapshot().tree_id_hex;

  now = 5.0;
  port.id = std::string(16, 'b');
  port.status_values = {{1, kRunning}, {2, kIdle}, {3, kIdle}};
  port.recorded.push_back({{400000, 2, kRunning}});
  monitor.poll_statuses();

  EXPECT_EQ(port.recording_starts, 2);
  EXPECT_EQ(port.tree_requests, 2);
  EXPECT_EQ(log.trees, 2);
  EXPECT_TRUE(monitor.recording());
  const MonitorSnapshot snapshot = monitor.snapshot();
  EXPECT_NE(snapshot.tree_id_hex, first_id);
  EXPECT_EQ(snapshot.tree_id_hex, "62626262626262626262626262626262");
  // The new tree's statuses are what the new server said, not the old recording's change.
  ASSERT_EQ(snapshot.statuses.size(), 3u);
  EXPECT_EQ(snapshot.statuses[0].status, Status::kRunning);
  EXPECT_EQ(snapshot.statuses[1].status, Status::kIdle);
}

TEST(TreeMonitorReload, APortWithoutRecordingIsSampledAndReloadsOnANewTreeId)
{
  ConnectedMonitor connected(true);
  auto & [now, refusing, monitor, log] = connected;
  EXPECT_FALSE(monitor.recording());

  now = 2.0;
  refusing.status_values = {{1, kRunning}, {2, kRunning}, {3, kIdle}};
  monitor.poll_statuses();
  // Seen at once, the root's start comes first (its end would come last).
  EXPECT_EQ(log.changes, (std::vector<std::string>{"2.000 n0 running", "2.000 n1 running"}));

  refusing.id = std::string(16, 'c');
  monitor.poll_statuses();
  EXPECT_EQ(log.trees, 2);
  EXPECT_EQ(refusing.tree_requests, 2);
}

std::string NestedSequences(int depth)
{
  std::string xml = R"(<root BTCPP_format="4"><BehaviorTree ID="Main" _fullpath="">)";
  for (int level = 0; level < depth; ++level) {
    xml += "<Sequence _uid=\"" + std::to_string(level + 1) + "\">";
  }
  for (int level = 0; level < depth; ++level) {
    xml += "</Sequence>";
  }
  return xml + "</BehaviorTree></root>";
}

struct HostileCase
{
  const char * name;
  std::string tree_xml;
  int value_nesting;
  // What connecting throws; empty: it connects.
  std::string error;
  // Whether the error is a MonitorError (armctl retries) rather than the end of the watch.
  bool retried;
};

void PrintTo(const HostileCase & c, std::ostream * out) { *out << c.name; }

class HostilePort : public ::testing::TestWithParam<HostileCase>
{
};

// Each refusal is one line that names the port; nothing recurses on what was refused.
TEST_P(HostilePort, IsRefusedWithOneLineNamingThePort)
{
  const HostileCase & c = GetParam();
  double now = 1.0;
  ScriptedPort port{now};
  port.tree_xml = c.tree_xml;
  port.value_nesting = c.value_nesting;
  TreeMonitor monitor{port, 20, [&now] { return now; }};
  std::string error;
  bool retried = false;
  try {
    monitor.connect(true);
  } catch (const MonitorError & thrown) {
    error = thrown.what();
    retried = true;
  } catch (const std::exception & thrown) {
    error = thrown.what();
  }
  EXPECT_EQ(error, c.error);
  EXPECT_EQ(retried, c.retried);
  if (c.error.empty() && c.value_nesting > 0) {
    EXPECT_EQ(monitor.snapshot().entries.count("value"), 1u);
  }
}

INSTANTIATE_TEST_SUITE_P(
  Cases, HostilePort,
  ::testing::Values(
    HostileCase{"AValueOf64LevelsIsShown", kTreeXml, kMaxValueNesting, "", false},
    HostileCase{
      "AValueNestedDeeperIsRefused", kTreeXml, kMaxValueNesting + 1,
      "the tree monitoring port at scripted:1667 sent a blackboard nested deeper than 64 levels",
      true},
    HostileCase{
      "AValueNestedAMillionLevelsIsRefused", kTreeXml, 1000000,
      "the tree monitoring port at scripted:1667 sent a blackboard nested deeper than 64 levels",
      true},
    HostileCase{
      "ATreeNestedAHundredThousandElementsIsRefused", NestedSequences(100000), 0,
      "the tree monitoring port at scripted:1667 sent a tree armctl cannot show: "
      "the tree XML nests deeper than 100 elements",
      false}),
  [](const auto & info) { return std::string(info.param.name); });

// GrootClient's check of the port's MessagePack answer before nlohmann's reader (which
// recurses once per level) decodes it.
TEST(BlackboardAnswer, MessagePackNestedTooDeepIsFoundWithoutDecodingIt)
{
  const auto arrays = [](size_t levels) { return std::string(levels, '\x91') + '\xc0'; };
  EXPECT_FALSE(msgpack_nests_deeper_than(arrays(64), 64));
  EXPECT_TRUE(msgpack_nests_deeper_than(arrays(65), 64));
  EXPECT_TRUE(msgpack_nests_deeper_than(arrays(10000000), 64));
  // {"a": [[nil]]}: maps count as levels too.
  EXPECT_FALSE(msgpack_nests_deeper_than(
    std::string(
      "\x81\xa1"
      "a\x91\x91\xc0",
      6),
    3));
  EXPECT_TRUE(msgpack_nests_deeper_than(
    std::string(
      "\x81\xa1"
      "a\x91\x91\xc0",
      6),
    2));
  // What is not MessagePack is the decoder's to report.
  EXPECT_FALSE(msgpack_nests_deeper_than(std::string(1, '\xc1'), 64));
  EXPECT_FALSE(msgpack_nests_deeper_than(arrays(10).substr(0, 5), 64));
}

}  // namespace
}  // namespace tree
}  // namespace vantrelo_arm_tools
