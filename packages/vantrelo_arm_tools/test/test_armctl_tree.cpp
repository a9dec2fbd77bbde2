// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// armctl tree against the sample task center running tasks: the snapshot
// during a hold, the record of a success and of a failing grab, the offline
// timeline, the page in a headless browser, and a monitoring port that is absent.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>
#include <zmq.hpp>
#include <zmq_addon.hpp>

#include "armctl_run.hpp"
#include "nlohmann/json.hpp"
#include "process_test_support/child_process.hpp"
#include "tree_test_support.hpp"
#include "vantrelo_arm_tools/tree/groot_client.hpp"
#include "vantrelo_arm_tools/tree/tree_model.hpp"

namespace
{

using namespace std::chrono_literals;
using vantrelo_arm_tools::test::run_armctl;
using vantrelo_arm_tools::test::SampleNode;

// Empty when the process has a network of its own, otherwise the reason why it has none. main sets
// it before any test runs; the tests use it to choose a port or to skip.
std::optional<std::string> g_shared_network_reason;

// A file of this process's own: suites of two workspaces (or two ROS 2
// stacks) may run at once on one machine, and two recorders appending to one
// file garble each other's lines.
std::string TempPath(const std::string & stem, const std::string & extension)
{
  return ::testing::TempDir() + "/" + stem + "_" + std::to_string(::getpid()) + "." + extension;
}

// The same port appears as the number 1667 in the fixture and the browser test, so a change here
// has to be made there too.
constexpr const char * kMonitorPort = "1667";
constexpr const char * kHoldLine = "holding still until the stop request clears";
constexpr const char * kFrontTopic = "/perception/front/objects";

// The sample tree's nodes, depth-first.
const std::vector<std::string> kSampleTreeNames{
  "clean_trash",
  "accept_task_mode",
  "is_clean_trash_task",
  "refuse_task_mode",
  "unsupported_task_mode",
  "clean_or_retreat",
  "grab_and_release",
  "move_to_observe_pose",
  "retry_grab",
  "grab_trash",
  "move_to_release_pose",
  "place_trash",
  "return_to_observe_pose",
  "task_succeeded",
  "fail_after_retreat",
  "retreat_to_observe_pose"};

// Arguments for a goal that waits up to 20 s for the server and 60 s for the result. In these
// tests class 3 ends in success and class 250 in a grab that fails.
std::vector<std::string> goal_arguments(int class_id)
{
  return {"send-goal",     "--task-mode", "1",         "--class-id", std::to_string(class_id),
          "--wait-server", "20",          "--timeout", "60"};
}

// Arguments that publish one object at 10 Hz on the front detector topic for the given number of
// seconds. The tests use "0.5,0.4" to make the arm hold and "4.0,3.0" to let it go on.
std::vector<std::string> objects_arguments(const std::string & object, double seconds)
{
  return {"objects",  "--topic",    kFrontTopic,
          "--object", object,       "--rate",
          "10",       "--duration", std::to_string(seconds)};
}

// Finds the first line holding the name between spaces, so "clean_trash" does not match
// "is_clean_trash_task". The pointer refers into the caller's vector and is null when no line
// matches.
const std::string * line_with(const std::vector<std::string> & lines, const std::string & name)
{
  for (const auto & line : lines) {
    if (line.find(" " + name + " ") != std::string::npos) {
      return &line;
    }
  }
  return nullptr;
}

// Starts one sample task center per test and skips the test where that node cannot run.
class SampleTaskCenter : public ::testing::Test
{
protected:
  void SetUp() override
  {
    const std::string node =
      vantrelo_arm_tools::test::find_installed("lib/vantrelo_arm_task_center/arm_task_center");
    const std::string params = vantrelo_arm_tools::test::find_installed(
      "share/vantrelo_arm_task_center/params/arm_task_center.yaml");
    if (node.empty() || params.empty()) {
      GTEST_SKIP() << "the task center is not installed on AMENT_PREFIX_PATH (build the "
                      "workspace and source install/setup.bash)";
    }
    // On a shared network another process may hold the fixed port, and the test would then talk to
    // the wrong node. In a private network the check is not needed.
    if (g_shared_network_reason && !vantrelo_arm_tools::test::tcp_port_free(1667)) {
      GTEST_SKIP() << "port 1667 is taken by another process and this test cannot have a "
                      "network of its own ("
                   << *g_shared_network_reason << ")";
    }
    node_ = std::make_unique<SampleNode>(node, params);
    // Waiting for this log line keeps armctl from being started before the node has loaded its
    // tree.
    ASSERT_TRUE(node_->wait_for_log("load BehaviorTree success!", 30s)) << node_->log();
  }

  std::unique_ptr<SampleNode> node_;
};

TEST(ArmctlTreeWithoutNode, AbsentMonitoringPortIsAClearErrorWithExit1)
{
  // A port where nothing listens, in this test's own network or far from the node's.
  const std::string port = g_shared_network_reason ? "19667" : kMonitorPort;
  // One command line for each way of running: a single snapshot, following the tree and serving
  // the page. All three must fail alike when the port does not answer.
  const std::vector<std::vector<std::string>> cases{
    {"tree", "--once", "--port", port, "--timeout", "0.5"},
    {"tree", "--port", port, "--timeout", "0.5"},
    {"tree", "--serve", "--listen", "127.0.0.1:18670", "--port", port, "--timeout", "0.5"},
  };
  for (const auto & arguments : cases) {
    const auto outcome = run_armctl(arguments, 20s);
    EXPECT_EQ(outcome.exit_code, 1) << arguments[1];
    EXPECT_NE(outcome.error_text.find("127.0.0.1:" + port), std::string::npos)
      << outcome.error_text;
    EXPECT_NE(outcome.error_text.find("no answer"), std::string::npos) << outcome.error_text;
  }
}

// Bad usage and unreadable records exit with 2, unlike the 1 of a port that does not answer.
TEST(ArmctlTreeWithoutNode, RefusesBadOptionsAndRecordFiles)
{
  const std::string bad_record = TempPath("armctl_tree_bad", "jsonl");
  std::ofstream(bad_record) << "{\"event\":\"start\",\"t\":0}\n{\"event\":\"status\",\"t\":1}\n";
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases{
    {{"tree", "--host", "127.0.0.1;tcp://10.0.0.1"}, "not a host name"},
    {{"tree", "--serve", "--listen", "127.0.0.1"}, "HOST:PORT"},
    {{"tree", "--serve", "--listen", "127.0.0.1:99999"}, "not a port"},
    {{"tree", "--render", bad_record}, "go together"},
    {{"tree", "--once", "--record", "x.jsonl"}, "--once"},
    {{"tree", "--render", bad_record, "--svg", "out.svg"}, "line 2"},
  };
  for (const auto & [arguments, message] : cases) {
    const auto outcome = run_armctl(arguments, 20s);
    EXPECT_EQ(outcome.exit_code, 2) << arguments.back();
    EXPECT_NE(outcome.error_text.find(message), std::string::npos) << outcome.error_text;
  }
}

// Every status a node took in one run, in order, repeats and the reset flag dropped.
using RunStatuses = std::map<std::string, std::vector<std::string>>;

// What read_runs_of gathers for one run of the tree. times[name][i] is the moment at which
// statuses[name][i] began, so both lists of a node have the same length.
struct RecordedRun
{
  RunStatuses statuses;
  // When each of those statuses began.
  std::map<std::string, std::vector<double>> times;
  // Changes of "status_code" from the run's start to the next run's.
  std::vector<nlohmann::json> status_codes;
};

// Splits a record into runs. A run opens when the root turns RUNNING without the reset flag and
// closes when the root takes another status; node statuses outside a run are ignored. Times that
// go backwards in the file fail the test.
std::vector<RecordedRun> read_runs_of(const std::string & path, const std::string & root)
{
  std::vector<RecordedRun> runs;
  bool open = false;
  double last_time = 0;
  std::ifstream in(path);
  std::string text;
  while (std::getline(in, text)) {
    const auto line = nlohmann::json::parse(text);
    const double time = line.at("t").get<double>();
    EXPECT_GE(time, last_time) << text;
    last_time = time;
    if (line["event"] == "status") {
      const std::string name = line["name"];
      const std::string status = line["status"];
      // A line with the reset flag tells of a status being cleared, so it must not open a new run.
      if (name == root && status == "RUNNING" && !line["reset"].get<bool>()) {
        runs.emplace_back();
        open = true;
      }
      if (!open) {
        continue;
      }
      // Repeats are folded, so RUNNING, RUNNING, SUCCESS becomes RUNNING, SUCCESS, and the time is
      // stored in the same branch to keep both lists in step. A retried node still shows each
      // attempt, because FAILURE stands between two RUNNINGs.
      auto & list = runs.back().statuses[name];
      if (list.empty() || list.back() != status) {
        list.push_back(status);
        runs.back().times[name].push_back(time);
      }
      // Checked after the status is stored, so the root's final SUCCESS or FAILURE still belongs
      // to the run it ends.
      if (name == root && status != "RUNNING") {
        open = false;
      }
    } else if (line["event"] == "entry" && line["key"] == "status_code" && !runs.empty()) {
      // The blackboard is read less often than the statuses: the code a run
      // leaves may show up just after its end.
      runs.back().status_codes.push_back(line["value"]);
    }
  }
  return runs;
}

std::vector<RecordedRun> read_runs(const std::string & path)
{
  return read_runs_of(path, "clean_trash");
}

// A monitoring port as publishers without recording serve it: tree, statuses
// and blackboard, and "not_supported" for the recording requests. The root
// runs for the first half second, then succeeds.
class PortWithoutRecording
{
public:
  // The socket is set up and bound before the thread starts and is used by that thread alone
  // afterwards, since a ZeroMQ socket must not be shared between threads at once.
  explicit PortWithoutRecording(int port) : socket_(context_, zmq::socket_type::rep)
  {
    // With no linger, closing the context does not wait for a reply that a departed client never
    // fetched.
    socket_.set(zmq::sockopt::linger, 0);
    // The 50 ms limit on receiving lets serve() look at stop_ regularly; without it the
    // destructor's join could wait forever for a request.
    socket_.set(zmq::sockopt::rcvtimeo, 50);
    socket_.bind("tcp://127.0.0.1:" + std::to_string(port));
    thread_ = std::thread([this] { serve(); });
  }
  ~PortWithoutRecording()
  {
    stop_ = true;
    thread_.join();
  }

private:
  // Answers requests until stop_ is set. The root's half second counts from the start of this
  // thread, not from the first request.
  void serve()
  {
    const auto start = std::chrono::steady_clock::now();
    const std::string tree =
      R"(<root BTCPP_format="4"><BehaviorTree ID="Main" _fullpath="">)"
      R"(<Sequence name="root" _uid="1"><AlwaysSuccess name="leaf" _uid="2"/></Sequence>)"
      R"(</BehaviorTree></root>)";
    while (!stop_) {
      zmq::multipart_t request;
      if (!request.recv(socket_)) {
        continue;
      }
      const std::string header = request[0].to_string();
      zmq::multipart_t reply;
      // The request type is the second byte of a six-byte header. A header of any other length
      // becomes '?' and gets the "not_supported" answer.
      const char type = header.size() == 6 ? header[1] : '?';
      if (type == 'T' || type == 'S' || type == 'B') {
        reply.addstr(header + std::string(16, 'x'));
        // Each node takes three bytes below, a two-byte uid with the low byte first and then its
        // status, so {1, 0, 2} means uid 1 with success. The brace form keeps the zero bytes,
        // which a C string literal passed to std::string would cut off.
        const bool running = std::chrono::steady_clock::now() - start < 500ms;
        // uid 1 running or success, uid 2 idle or reset from success.
        const std::string statuses{1, 0, static_cast<char>(running ? 1 : 2),
                                   2, 0, static_cast<char>(running ? 0 : 12)};
        reply.addstr(type == 'T' ? tree : type == 'S' ? statuses : std::string("\x80"));
      } else {
        reply.addstr("error");
        reply.addstr("not_supported");
      }
      // A reply socket must answer one request before it can receive the next, so both branches
      // above fill a reply.
      reply.send(socket_);
    }
  }

  // Declared before the socket because the socket is built from it and has to be destroyed before
  // it.
  zmq::context_t context_;
  zmq::socket_t socket_;
  std::atomic_bool stop_{false};
  std::thread thread_;
};

// Without recorded changes armctl has to poll the statuses and say so. The 1.5 s of recording
// reach past the root's change at 0.5 s, so exactly one run with RUNNING and SUCCESS must come
// out.
TEST(ArmctlTreeWithoutNode, SamplesStatusesFromAPortWithoutRecording)
{
  const std::string record = TempPath("armctl_tree_sampled", "jsonl");
  PortWithoutRecording port(19671);
  const auto outcome =
    run_armctl({"tree", "--port", "19671", "--record", record, "--duration", "1.5"}, 20s);
  EXPECT_EQ(outcome.exit_code, 0) << outcome.error_text;
  EXPECT_NE(outcome.error_text.find("does not record status changes"), std::string::npos)
    << outcome.error_text;
  const auto runs = read_runs_of(record, "root");
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].statuses.at("root"), (std::vector<std::string>{"RUNNING", "SUCCESS"}));
}

TEST_F(SampleTaskCenter, OnceShowsTheRunningPathDuringAHold)
{
  // The goal and the near object run in the background, because the snapshot has to be taken while
  // the arm is held in the middle of a run.
  test_support::ChildProcess goal(ARMCTL_PATH, goal_arguments(3));
  test_support::ChildProcess near(ARMCTL_PATH, objects_arguments("0.5,0.4", 30));
  ASSERT_TRUE(node_->wait_for_log(kHoldLine, 20s)) << node_->log();

  const auto snapshot = run_armctl({"tree", "--once"}, 20s);
  ASSERT_EQ(snapshot.exit_code, 0) << snapshot.error_text;
  const auto & lines = snapshot.lines;
  // Two heading lines and one line for each of the 16 nodes, 18 in all; the later checks index
  // into these lines.
  ASSERT_EQ(lines.size(), 2 + kSampleTreeNames.size());
  EXPECT_NE(lines[0].find("CleanTrash at 127.0.0.1:1667"), std::string::npos) << lines[0];
  EXPECT_NE(lines[1].find("run 1: running for"), std::string::npos) << lines[1];
  EXPECT_NE(lines[1].find("status_code: 102500000"), std::string::npos) << lines[1];
  // The output goes to a pipe here, so it must fit 80 columns and carry no escape sequences.
  for (const auto & line : lines) {
    EXPECT_LE(line.size(), 80u) << line;
    EXPECT_EQ(line.find('\x1b'), std::string::npos) << "colour on a pipe: " << line;
  }
  // name -> (on the running path, status word)
  const std::map<std::string, std::pair<bool, std::string>> expected{
    {"clean_trash", {true, "running"}},
    {"accept_task_mode", {false, "success"}},
    {"is_clean_trash_task", {false, "(success)"}},
    {"clean_or_retreat", {true, "running"}},
    {"grab_and_release", {true, "running"}},
    {"move_to_observe_pose", {true, "running"}},
    {"grab_trash", {false, "idle"}},
    {"retreat_to_observe_pose", {false, "idle"}}};
  for (const auto & name : kSampleTreeNames) {
    EXPECT_NE(line_with(lines, name), nullptr) << name;
  }
  for (const auto & [name, want] : expected) {
    const std::string * line = line_with(lines, name);
    ASSERT_NE(line, nullptr) << name;
    // A leading "> " marks a node on the running path, and the status word must end the line.
    EXPECT_EQ(line->rfind("> ", 0) == 0, want.first) << *line;
    EXPECT_EQ(line->substr(line->size() - want.second.size()), want.second) << *line;
  }

  // The near publisher has to be gone before the far one starts, or both would feed the same topic
  // and the hold might not clear. The goal can then finish with exit code 0.
  near.Signal(SIGINT);
  near.WaitExit(10s);
  test_support::ChildProcess far(ARMCTL_PATH, objects_arguments("4.0,3.0", 1.0));
  EXPECT_EQ(goal.WaitExit(60s), 0) << goal.Stderr();
}

TEST_F(SampleTaskCenter, RecordHoldsTheTransitionsOfASuccessAndAFailingGrab)
{
  const std::string record = TempPath("armctl_tree_record", "jsonl");
  const std::string picture = TempPath("armctl_tree_record", "svg");
  // The 60 s are an upper bound; the SIGINT below ends the recording once both goals are done.
  test_support::ChildProcess recorder(
    ARMCTL_PATH, {"tree", "--record", record, "--duration", "60"});
  // The first snapshot is drawn once the tree and its statuses are in the file.
  ASSERT_TRUE(recorder.WaitForLineContaining("tree CleanTrash", 20s)) << recorder.Stderr();

  EXPECT_EQ(run_armctl(goal_arguments(3), 60s).exit_code, 0);
  // Longer than one blackboard read: the first run's last code is read before
  // the next goal seeds the blackboard again.
  std::this_thread::sleep_for(300ms);
  EXPECT_EQ(run_armctl(goal_arguments(250), 60s).exit_code, 1);
  std::this_thread::sleep_for(300ms);
  recorder.Signal(SIGINT);
  // The file is read after the recorder has exited, so its last lines are complete.
  ASSERT_EQ(recorder.WaitExit(10s), 0) << recorder.Stderr();
  EXPECT_EQ(recorder.Stderr().find("does not record"), std::string::npos)
    << "the node's port records status changes: " << recorder.Stderr();

  const auto runs = read_runs(record);
  ASSERT_EQ(runs.size(), 2u);
  using List = std::vector<std::string>;
  // Names the nodes that matter for a success; others in the run are not compared. task_succeeded
  // goes straight to SUCCESS without ever being RUNNING.
  const RunStatuses success{
    {"clean_trash", {"RUNNING", "SUCCESS"}}, {"move_to_observe_pose", {"RUNNING", "SUCCESS"}},
    {"grab_trash", {"RUNNING", "SUCCESS"}},  {"move_to_release_pose", {"RUNNING", "SUCCESS"}},
    {"place_trash", {"RUNNING", "SUCCESS"}}, {"return_to_observe_pose", {"RUNNING", "SUCCESS"}},
    {"task_succeeded", {"SUCCESS"}}};
  // The task center's three attempts, each one running and failing.
  const RunStatuses failing_grab{
    {"clean_trash", {"RUNNING", "FAILURE"}},
    {"move_to_observe_pose", {"RUNNING", "SUCCESS"}},
    {"grab_trash", {"RUNNING", "FAILURE", "RUNNING", "FAILURE", "RUNNING", "FAILURE"}},
    {"retry_grab", {"RUNNING", "FAILURE"}},
    {"grab_and_release", {"RUNNING", "FAILURE"}},
    {"retreat_to_observe_pose", {"RUNNING", "SUCCESS"}},
    {"fail_after_retreat", {"RUNNING", "FAILURE"}}};
  for (const auto & [name, want] : success) {
    // A node that is absent from the run compares as an empty list, which gives a readable failure
    // instead of an exception from at().
    EXPECT_EQ(runs[0].statuses.count(name) ? runs[0].statuses.at(name) : List{}, want) << name;
  }
  // The retreat branch must not have run at all in the successful run.
  EXPECT_EQ(runs[0].statuses.count("retreat_to_observe_pose"), 0u);
  // The next goal's seed (102500000) may come after a run's own last code.
  const auto has_code = [](const RecordedRun & run, int code) {
    return std::find(run.status_codes.begin(), run.status_codes.end(), code) !=
           run.status_codes.end();
  };
  EXPECT_TRUE(has_code(runs[0], 102500200));
  for (const auto & [name, want] : failing_grab) {
    EXPECT_EQ(runs[1].statuses.count(name) ? runs[1].statuses.at(name) : List{}, want) << name;
  }
  EXPECT_EQ(runs[1].statuses.count("move_to_release_pose"), 0u);
  // Each attempt closes on nothing after its 400 ms: a recorded attempt that
  // is much shorter was not the node's own. The margin covers where armctl
  // places the port's times on its own clock.
  const auto grab_times =
    runs[1].times.count("grab_trash") ? runs[1].times.at("grab_trash") : std::vector<double>{};
  // The times alternate between the start of RUNNING and the start of FAILURE, so the pairs are
  // 0-1, 2-3 and 4-5. The bound attempt + 1 also covers an empty or odd list.
  for (size_t attempt = 0; attempt + 1 < grab_times.size(); attempt += 2) {
    EXPECT_GE(grab_times[attempt + 1] - grab_times[attempt], 0.3) << "attempt " << attempt / 2;
  }
  EXPECT_TRUE(has_code(runs[1], 102502001));

  // Drawn from the record file alone; the picture must show both runs and the failing run's code.
  const auto render = run_armctl({"tree", "--render", record, "--svg", picture}, 20s);
  ASSERT_EQ(render.exit_code, 0) << render.error_text;
  std::ifstream svg_file(picture);
  const std::string svg((std::istreambuf_iterator<char>(svg_file)), {});
  EXPECT_NE(svg.find("run 1: success after"), std::string::npos);
  EXPECT_NE(svg.find("run 2: failure after"), std::string::npos);
  // The angle brackets make this match the text of an element and not an attribute that holds the
  // name.
  EXPECT_NE(svg.find(">retreat_to_observe_pose<"), std::string::npos);
  EXPECT_NE(svg.find("102502001"), std::string::npos);
}

TEST_F(SampleTaskCenter, PageShowsTheTreeAndFollowsItLiveInABrowser)
{
  const std::string chromium =
    std::filesystem::exists("/usr/bin/chromium") ? "/usr/bin/chromium" : "";
  if (chromium.empty()) {
    GTEST_SKIP() << "no /usr/bin/chromium (scripts/setup installs Debian's chromium)";
  }
  test_support::ChildProcess server(
    ARMCTL_PATH, {"tree", "--serve", "--listen", "127.0.0.1:18667"});
  ASSERT_TRUE(server.WaitForLineContaining("serving the tree", 20s)) << server.Stderr();

  vantrelo_arm_tools::test::HeadlessBrowser browser(chromium);
  browser.navigate("http://127.0.0.1:18667/");
  nlohmann::json names;
  // The page fills itself after loading, so its names are polled for about 10 s. The comparison
  // after the loop also checks their depth-first order.
  for (int attempt = 0; attempt < 100; ++attempt) {
    names = browser.evaluate(
      "Array.from(document.querySelectorAll('#tree .node .name')).map(e => e.textContent)");
    if (names.is_array() && names.size() == kSampleTreeNames.size()) {
      break;
    }
    std::this_thread::sleep_for(100ms);
  }
  EXPECT_EQ(names, nlohmann::json(kSampleTreeNames));

  // The test watches the port itself to know when the node's status changed.
  vantrelo_arm_tools::tree::GrootClient watcher("127.0.0.1", 1667, 2000ms);
  const auto model = vantrelo_arm_tools::tree::parse_tree_xml(watcher.full_tree_xml());
  const auto moving = std::find_if(model.nodes.begin(), model.nodes.end(), [](const auto & node) {
    return node.name == "move_to_observe_pose";
  });
  ASSERT_NE(moving, model.nodes.end());
  // The page's element ids are "n" followed by the node's position in the parsed tree, so the
  // first node is n0.
  const std::string element = "n" + std::to_string(moving - model.nodes.begin());

  test_support::ChildProcess goal(ARMCTL_PATH, goal_arguments(3));
  test_support::ChildProcess near(ARMCTL_PATH, objects_arguments("0.5,0.4", 30));
  std::optional<std::chrono::steady_clock::time_point> changed;
  // Asks the port every 5 ms until the node reports running, which is value 1. The time taken here
  // is the reference for the page's delay.
  for (int attempt = 0; attempt < 2000 && !changed; ++attempt) {
    for (const auto & entry : watcher.statuses()) {
      if (entry.uid == moving->uid && entry.value == 1) {
        changed = std::chrono::steady_clock::now();
      }
    }
    std::this_thread::sleep_for(5ms);
  }
  ASSERT_TRUE(changed) << "move_to_observe_pose never ran";
  std::string shown;
  // Polls for up to 3 s although the limit checked below is 1 s, so a slow page fails with its
  // measured delay and not merely with a missing class.
  while (std::chrono::steady_clock::now() - *changed < 3s) {
    shown = browser.evaluate("document.getElementById('" + element + "').getAttribute('class')")
              .get<std::string>();
    if (shown.find("st-running") != std::string::npos) {
      break;
    }
    std::this_thread::sleep_for(20ms);
  }
  const auto delay = std::chrono::steady_clock::now() - *changed;
  EXPECT_NE(shown.find("st-running"), std::string::npos) << shown;
  EXPECT_LT(delay, 1s) << "the page showed the change only after "
                       << std::chrono::duration<double>(delay).count() << " s";

  // The picture for the README: the arm holding while an object is near.
  ASSERT_TRUE(node_->wait_for_log(kHoldLine, 20s));
  std::this_thread::sleep_for(1500ms);
  const std::string png = browser.screenshot();
  // The variable lets a caller choose where the picture is kept; otherwise it goes to the test's
  // temporary directory.
  const char * keep = std::getenv("ARMCTL_TREE_SCREENSHOT");
  std::ofstream(
    keep != nullptr ? keep : ::testing::TempDir() + "/armctl_tree_page.png", std::ios::binary)
    << png;
  // The running nodes' amber shows, among the other colours of a drawn page.
  const auto pixels = vantrelo_arm_tools::test::count_pixels(png, 0xe8, 0xa3, 0x17);
  EXPECT_GT(pixels.width, 0);
  EXPECT_GT(pixels.matching, 1000) << "no running node drawn";
  EXPECT_GT(pixels.colours, 16) << "the screenshot is (nearly) blank";

  // Ends the hold in the same way as the snapshot test, so the page can be seen to reach the end
  // of the run.
  near.Signal(SIGINT);
  near.WaitExit(10s);
  test_support::ChildProcess far(ARMCTL_PATH, objects_arguments("4.0,3.0", 1.0));
  EXPECT_EQ(goal.WaitExit(60s), 0) << goal.Stderr();
  std::string run;
  // The goal may return before the page has heard of the end, so the run line gets about 5 s to
  // catch up.
  for (int attempt = 0; attempt < 50; ++attempt) {
    run = browser.evaluate("document.getElementById('run').textContent").get<std::string>();
    if (run.find("run 1: success") != std::string::npos) {
      break;
    }
    std::this_thread::sleep_for(100ms);
  }
  EXPECT_NE(run.find("run 1: success after"), std::string::npos) << run;
}

}  // namespace

// The network is chosen before any test starts a process, because child processes inherit it: the
// node, armctl and the browser then all meet on the same loopback.
int main(int argc, char ** argv)
{
  // The node's monitoring port is fixed: a network of our own keeps other
  // tests' nodes (and ours) from meeting on it.
  g_shared_network_reason = vantrelo_arm_tools::test::enter_private_network();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
