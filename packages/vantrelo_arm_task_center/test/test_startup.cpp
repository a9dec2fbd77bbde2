// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// Start-up and shutdown of the arm_task_center executable, run as a process
// with a parameter file: parameters, tree loading, arm configuration, signals.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "process_test_support/child_process.hpp"
#include "vantrelo_arm_test_support/task_center_setup.hpp"
#include "vantrelo_protocol/fixed_names.hpp"

using namespace std::chrono_literals;
using test_support::ChildProcess;
using test_support::TaskCenterSetup;
namespace fixed_names = vantrelo_protocol::fixed_names;

namespace
{

// Takes arguments and environment from the set-up as it stands at the call, so parameters, trees
// and arm configurations have to be written first. The set-up must also outlive the returned
// process, which is why the tests declare it before the node.
std::unique_ptr<ChildProcess> StartNode(
  const TaskCenterSetup & setup, const std::vector<std::string> & extra_args = {})
{
  return std::make_unique<ChildProcess>(
    NODE_EXECUTABLE, setup.NodeArguments(extra_args), setup.Environment());
}

// SIGINT as an operator's Ctrl-C: the node must end with status 0 within 5 s.
::testing::AssertionResult EndsCleanlyOnSigint(ChildProcess & node)
{
  node.Signal(SIGINT);
  const std::optional<int> status = node.WaitExit(5s);
  // An empty optional never equals 0, so this one comparison rejects both a wrong status and a
  // process that is still running. The message below tells the two apart.
  if (status == 0) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure()
         << (status ? "exit status " + std::to_string(*status) : "still running 5 s after SIGINT")
         << "; standard error:\n"
         << node.Stderr();
}

// Bold cyan, then a reset. Because the codes enclose the text on both sides, searching for the
// result also pins where the logged text begins and ends: "[1 ]" cannot match the start of a
// longer list.
std::string Colour(const std::string & text) { return "\033[1;36m" + text + "\033[0m"; }

}  // namespace

// The parameter is the number of the signal to send.
class SignalEndsNode : public ::testing::TestWithParam<int>
{
};

TEST_P(SignalEndsNode, ExitsWithStatusZero)
{
  TaskCenterSetup setup;
  auto node = StartNode(setup);
  // Waits for the end of initialisation, so the signal meets a node that is up. Signals that
  // arrive earlier are the subject of InterruptedStartup.
  ASSERT_TRUE(node->WaitForLineContaining("observe_joints_:", 10s)) << node->Stderr();
  // Taken before the signal goes out, so the recorded time covers the whole stop. It is only
  // written to the test report; the one limit enforced is the 5 s wait.
  const auto signalled = std::chrono::steady_clock::now();
  node->Signal(GetParam());
  const auto status = node->WaitExit(5s);
  const auto took = std::chrono::steady_clock::now() - signalled;
  ASSERT_TRUE(status.has_value()) << "still running 5 s after the signal";
  EXPECT_EQ(*status, 0) << node->Stderr();
  RecordProperty(
    "exit_ms", std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(took).count()));
}

INSTANTIATE_TEST_SUITE_P(SigintAndSigterm, SignalEndsNode, ::testing::Values(SIGINT, SIGTERM));
// A closed terminal or session: a stop as well, not the default action's 129.
INSTANTIATE_TEST_SUITE_P(Sighup, SignalEndsNode, ::testing::Values(SIGHUP));

// The argument must be a string literal, as it is joined to its neighbours at compile time. The
// closing newline pins the end of the printed value: "got 0\n" does not match a message that ends
// in "got 0.5\n".
#define THRESHOLD_ERROR(value)                                                      \
  "parameter 'env_stop_threshold' must be a finite number greater than 0 (at most " \
  "3.4028235e+38), "                                                                \
  "got " value "\n"
#define TIMEOUT_ERROR(value)                                                                    \
  "parameter 'exception_handle_timeout' must be a positive, finite number of seconds, at most " \
  "86400 (one day), got " value "\n"

// The upper limit leaves room for the second port: 65534 + 1 = 65535, the highest port number
// there is.
#define MONITOR_PORT_ERROR(value)                                                           \
  "parameter 'monitor_port' must be an integer from 1 to 65534 (monitoring also takes the " \
  "port above it), got " value "\n"

// One bad parameter in an otherwise complete set-up, so the error found can be put down to that
// parameter alone.
struct StartupFailureCase
{
  // Becomes part of the gtest name, so it may hold only letters, digits and underscores and must
  // be unique within the suite.
  const char * name;
  const char * parameter;
  // YAML text, not a plain value, so its spelling selects the type: 1 is an integer, 1.0 a double
  // and '1667' with its quotes a string.
  std::optional<std::string> value;  // nullopt: left out
  // A part of the message is enough; it is searched for from the start-up failure line onwards.
  const char * expected_error;
};

class StartupFailure : public ::testing::TestWithParam<StartupFailureCase>
{
};

// Applies one change to the default parameters, starts the node and expects it to end by itself
// with status 1, with no signal sent.
TEST_P(StartupFailure, EndsWithStatusOneAndTheErrorText)
{
  const auto & c = GetParam();
  TaskCenterSetup setup;
  // A value replaces the set-up's default; without one the default is erased, so the node sees the
  // parameter as not set at all.
  if (c.value) {
    setup.params()[c.parameter] = *c.value;
  } else {
    setup.params().erase(c.parameter);
  }
  auto node = StartNode(setup);
  const auto status = node->WaitExit(10s);
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(*status, 1);
  const std::string err = node->Stderr();
  const auto failed_line = err.find("arm_task_center: start-up failed: ");
  ASSERT_NE(failed_line, std::string::npos) << err;
  // The search starts at the failure line, so a parameter name that appears in earlier output does
  // not count as the reported error.
  EXPECT_NE(err.find(c.expected_error, failed_line), std::string::npos) << err;
}

// The numeric cases sit at or beyond the limits. 1.0e+300 is a finite double but far above the
// float maximum of about 3.4e+38, 86400.5 is half a second over a day, and 65535 is a valid port
// whose neighbour 65536 is not. The expected texts hold the number as the node prints it, not as
// the file spells it: 0.0 becomes 0 and 1.0e+300 becomes 1e+300. The lambda turns each case's name
// into its test name.
INSTANTIATE_TEST_SUITE_P(
  Parameters, StartupFailure,
  ::testing::Values(
    StartupFailureCase{
      "TopicsMissing", "objects_detect_topics", std::nullopt, "objects_detect_topics"},
    StartupFailureCase{
      "TopicsAsSingleString", "objects_detect_topics", "/objects",
      "expected [string_array] got [string]"},
    StartupFailureCase{
      "ThresholdAsInteger", "env_stop_threshold", "1",
      "parameter 'env_stop_threshold' has invalid type"},
    StartupFailureCase{
      "ActionNameAsNumber", "arm_task_center_action", "5",
      "parameter 'arm_task_center_action' has invalid type"},
    StartupFailureCase{"InvalidStopTopic", "arm_stop_topic", "'bad topic'", "Invalid topic name"},
    StartupFailureCase{
      "ExceptionTopicMissingAtInit", "exception_handle_topic", std::nullopt,
      "exception_handle_topic"},
    StartupFailureCase{
      "CameraFrameMissingAtInit", "arm_camera_frame_id", std::nullopt, "arm_camera_frame_id"},
    StartupFailureCase{
      "PluginsMissingAtInit", "plugin_lib_names", std::nullopt, "plugin_lib_names"},
    StartupFailureCase{
      "ErrorNumbersAsStrings", "exception_handle_errornum", "[a, b]",
      "expected [integer_array] got [string_array]"},
    StartupFailureCase{
      "UnloadablePlugin", "plugin_lib_names", "[/nonexistent/libnothing.so]",
      "/nonexistent/libnothing.so"},
    StartupFailureCase{
      "NegativeExceptionTimeout", "exception_handle_timeout", "-1.0", "exception_handle_timeout"},
    StartupFailureCase{"ThresholdNotANumber", "env_stop_threshold", ".nan", THRESHOLD_ERROR("nan")},
    StartupFailureCase{"ThresholdInfinite", "env_stop_threshold", ".inf", THRESHOLD_ERROR("inf")},
    StartupFailureCase{"ThresholdZero", "env_stop_threshold", "0.0", THRESHOLD_ERROR("0")},
    StartupFailureCase{"ThresholdNegative", "env_stop_threshold", "-0.5", THRESHOLD_ERROR("-0.5")},
    StartupFailureCase{
      "ThresholdBeyondFloat", "env_stop_threshold", "1.0e+300", THRESHOLD_ERROR("1e+300")},
    StartupFailureCase{
      "ExceptionTimeoutBeyondADay", "exception_handle_timeout", "1.0e+300",
      TIMEOUT_ERROR("1e+300")},
    StartupFailureCase{
      "ExceptionTimeoutJustOverADay", "exception_handle_timeout", "86400.5",
      TIMEOUT_ERROR("86400.5")},
    StartupFailureCase{
      "ExceptionTimeoutNotANumber", "exception_handle_timeout", ".nan", TIMEOUT_ERROR("nan")},
    StartupFailureCase{"MonitorPortZero", "monitor_port", "0", MONITOR_PORT_ERROR("0")},
    StartupFailureCase{
      "MonitorPortWithoutThePortAbove", "monitor_port", "65535", MONITOR_PORT_ERROR("65535")},
    StartupFailureCase{
      "MonitorPortAsString", "monitor_port", "'1667'", MONITOR_PORT_ERROR("1667 (string)")}),
  [](const auto & info) { return std::string(info.param.name); });

// The limit itself is allowed: 86400.0 starts, while the 86400.5 case above is refused. Together
// they fix the comparison as "greater than", not "greater than or equal".
TEST(StartupLimits, ExceptionTimeoutOfOneDayIsAccepted)
{
  TaskCenterSetup setup;
  setup.params()["exception_handle_timeout"] = "86400.0";
  auto node = StartNode(setup);
  ASSERT_TRUE(node->WaitForLineContaining("observe_joints_:", 10s)) << node->Stderr();
  EXPECT_TRUE(EndsCleanlyOnSigint(*node));
}

// A missing file is handled differently from a broken one: it is reported once and not retried,
// and the process stays up until it is told to stop.
TEST(TreeLoading, AbsentTreeFileLogsOneErrorAndTheNodeStillServes)
{
  TaskCenterSetup setup;
  setup.params()["arm_behavior_tree"] = "missing.xml";
  auto node = StartNode(setup);
  ASSERT_TRUE(node->WaitForLineContaining("load BehaviorTree failed!", 10s)) << node->Stderr();
  // Time for about three attempts at the 100 ms retry interval. If the missing file were retried,
  // the count of one below would fail.
  std::this_thread::sleep_for(300ms);
  ASSERT_TRUE(EndsCleanlyOnSigint(*node));

  EXPECT_EQ(node->LinesContaining("[ERROR] load BehaviorTree failed!").size(), 1U);
  // The node gives up before it logs a tree path, and the joint lists are not logged either. The
  // output is read after the process has ended, so a late line would be seen here.
  EXPECT_TRUE(node->LinesContaining("bt_xml_file:").empty());
  EXPECT_TRUE(node->LinesContaining("load BehaviorTree success!").empty());
  EXPECT_TRUE(node->LinesContaining("release_joints_").empty());
}

TEST(TreeLoading, UnbuildableTreeIsRetriedEvery100msUntilShutdown)
{
  TaskCenterSetup setup;
  // The file exists and is well-formed XML; only the node type is unknown. The failure therefore
  // comes from building the tree and not from finding the file.
  setup.WriteTree("broken.xml", R"(<root BTCPP_format="4"><BehaviorTree ID="Main">
      <NoSuchNodeType/></BehaviorTree></root>)");
  setup.params()["arm_behavior_tree"] = "broken.xml";
  auto node = StartNode(setup);
  ASSERT_TRUE(node->WaitForLineContaining("Exception when loading BT:", 10s)) << node->Stderr();
  // The retry count is judged over this window, so changing its length means changing both limits
  // below.
  std::this_thread::sleep_for(1s);
  ASSERT_TRUE(EndsCleanlyOnSigint(*node));

  const auto warnings = node->LinesContaining("[WARN] Exception when loading BT: ");
  // About ten attempts a second; a loaded machine may manage fewer.
  EXPECT_GE(warnings.size(), 5U);
  // Leaves room for attempts made before and after the one-second sleep, yet fails if the loop
  // stops pausing: 16 attempts at 100 ms would need about 1.6 s.
  EXPECT_LE(warnings.size(), 16U);
  EXPECT_NE(warnings.front().find("NoSuchNodeType"), std::string::npos) << warnings.front();
  // The path must be the first line on standard output, ahead of any warning. The pattern allows
  // any directory in front but is anchored at both ends, so the file name must close the line.
  const auto first = node->StdoutLines().front();
  EXPECT_TRUE(std::regex_search(
    first, std::regex(R"(^  1 \[INFO\] bt_xml_file: .*/behavior_trees/broken\.xml$)")))
    << first;
  EXPECT_TRUE(node->LinesContaining("load BehaviorTree success!").empty());
}

// A tree and the moment at which a stop signal hits its loading. The tree decides how
// initialisation goes on from there, and last_line shows that it still ran to its end.
struct InterruptedStartupCase
{
  const char * name;
  const char * tree_xml;
  // The test signals once this line is out; nullptr: the tree signals while it is built.
  const char * signal_after;
  // Read only when signal_after is set. Otherwise a node in the tree raises the signal, and this
  // value merely records which one.
  int signal_number;
  // init() ran to its end (before the executor exists) and logged this.
  const char * last_line;
};

class InterruptedStartup : public ::testing::TestWithParam<InterruptedStartupCase>
{
};

// rclcpp refuses an executor on a context that a signal has shut down: the
// process entry must take that as the stop it is, not abort.
TEST_P(InterruptedStartup, IsANormalStopWithStatusZero)
{
  const auto & c = GetParam();
  // The exact point at which the signal lands differs from run to run, so each case gets three
  // tries, each with a new set-up and process. The trace adds the round to any failure message.
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    TaskCenterSetup setup;
    setup.WriteTree("case.xml", c.tree_xml);
    setup.params()["arm_behavior_tree"] = "case.xml";
    auto node = StartNode(setup);
    // With no line to wait for, the test sends nothing: the process has to end through the signal
    // its own tree raises.
    if (c.signal_after != nullptr) {
      ASSERT_TRUE(node->WaitForLineContaining(c.signal_after, 10s)) << node->Stderr();
      node->Signal(c.signal_number);
    }
    const auto status = node->WaitExit(10s);
    ASSERT_TRUE(status.has_value()) << "still running 10 s after the signal";
    EXPECT_EQ(*status, 0) << node->Stderr();
    // The C++ runtime prints this when an exception escapes. It is checked along with the status
    // so that an abort is named as such in the failure.
    EXPECT_EQ(node->Stderr().find("terminate called"), std::string::npos) << node->Stderr();
    // A stop during start-up must not be reported as a failed start-up, which is the path that
    // ends with status 1.
    EXPECT_EQ(node->Stderr().find("start-up failed"), std::string::npos) << node->Stderr();
    EXPECT_EQ(node->LinesContaining(c.last_line).size(), 1U);
  }
}

// Fails on every attempt, which keeps initialisation in its retry loop for as long as the test
// needs to send a signal.
constexpr const char * kUnbuildableTree = R"(<root BTCPP_format="4"><BehaviorTree ID="Main">
    <NoSuchNodeType/></BehaviorTree></root>)";
// The signal is raised while the tree is being built, late in initialisation, so no timing in the
// test is involved.
constexpr const char * kSigintOnBuildTree = R"(<root BTCPP_format="4"><BehaviorTree ID="Main">
    <RaiseSigintOnBuild/></BehaviorTree></root>)";
constexpr const char * kSigtermOnBuildTree = R"(<root BTCPP_format="4"><BehaviorTree ID="Main">
    <RaiseSigtermOnBuild/></BehaviorTree></root>)";

// The two trees lead to different last lines. In the retry cases the signal ends the loop and the
// load counts as failed. In the build cases the tree is still completed, so initialisation goes on
// to log the joint lists.
INSTANTIATE_TEST_SUITE_P(
  SignalPoints, InterruptedStartup,
  ::testing::Values(
    InterruptedStartupCase{
      "SigintDuringTreeLoadRetries", kUnbuildableTree, "Exception when loading BT:", SIGINT,
      "load BehaviorTree failed!"},
    InterruptedStartupCase{
      "SigtermDuringTreeLoadRetries", kUnbuildableTree, "Exception when loading BT:", SIGTERM,
      "load BehaviorTree failed!"},
    InterruptedStartupCase{
      "SigintJustBeforeInitReturns", kSigintOnBuildTree, nullptr, SIGINT, "observe_joints_:"},
    InterruptedStartupCase{
      "SigtermJustBeforeInitReturns", kSigtermOnBuildTree, nullptr, SIGTERM, "observe_joints_:"}),
  [](const auto & info) { return std::string(info.param.name); });

// Six levels of trees, each a Sequence of ten SubTrees of the next: a file of
// about 2 kB that expands into millions of nodes.
std::string NestedSubtreesXml()
{
  // The file holds seven trees, so the root has to be named; L0 is also the tree named in the
  // refusal message.
  std::string xml = R"(<root BTCPP_format="4" main_tree_to_execute="L0">)";
  // Each level multiplies the next by ten, so L6 is reached 10^6 times. Fully expanded that is
  // 1,111,110 SubTree nodes, 111,111 Sequences and 1,000,000 leaves, about 2.2 million nodes and
  // far above the limit of 100000.
  for (int level = 0; level < 6; level++) {
    xml += "<BehaviorTree ID=\"L" + std::to_string(level) + "\"><Sequence>";
    for (int i = 0; i < 10; i++) {
      xml += "<SubTree ID=\"L" + std::to_string(level + 1) + "\"/>";
    }
    xml += "</Sequence></BehaviorTree>";
  }
  // L6 has no SubTree and so ends the nesting. It must be defined because L5 refers to it.
  return xml + R"(<BehaviorTree ID="L6"><AlwaysSuccess/></BehaviorTree></root>)";
}

TEST(TreeLoading, TreeExpandingPastTheNodeLimitIsRefusedAndSigtermEndsTheRetries)
{
  TaskCenterSetup setup;
  setup.WriteTree("nested.xml", NestedSubtreesXml());
  setup.params()["arm_behavior_tree"] = "nested.xml";
  auto node = StartNode(setup);
  const auto warning = node->WaitForLineContaining("Exception when loading BT:", 30s);
  ASSERT_TRUE(warning.has_value()) << node->Stderr();
  const std::string path = setup.share_dir() + "/behavior_trees/nested.xml";
  // The build stops at the first node over the limit, number 100001, and does not expand the rest
  // first. That is what keeps each attempt short enough for a stop to get through.
  EXPECT_NE(
    warning->find(
      "[WARN] Exception when loading BT: In file [" + path +
      "]: The tree [L0] has more than 100000 nodes once its SubTrees are expanded: the build "
      "stopped at node 100001"),
    std::string::npos)
    << *warning;

  // The signal may come during a build attempt: the attempt is bounded and the
  // retries stop once the middleware has shut down.
  ASSERT_TRUE(node->WaitForCount("Exception when loading BT:", 3, 30s)) << node->Stderr();
  const auto signalled = std::chrono::steady_clock::now();
  node->Signal(SIGTERM);
  // Covers an attempt in progress when the signal arrives as well as the stop itself.
  const auto status = node->WaitExit(10s);
  const auto took = std::chrono::steady_clock::now() - signalled;
  ASSERT_TRUE(status.has_value()) << "still running 10 s after SIGTERM";
  EXPECT_EQ(*status, 0) << node->Stderr();
  EXPECT_TRUE(node->LinesContaining("load BehaviorTree success!").empty());
  RecordProperty(
    "exit_ms", std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(took).count()));
}

// The name is appended as plain text, so its leading slash gives a double one: "/behavior_trees/"
// + "/test_tree.xml". Joining with std::filesystem's operator/ would instead drop the directory
// and use the absolute path.
TEST(TreeLoading, AbsolutePathIsStillAppendedBelowTheTreeDirectory)
{
  TaskCenterSetup setup;
  setup.params()["arm_behavior_tree"] = "/test_tree.xml";
  auto node = StartNode(setup);
  // Matches the success and the failure message alike, as only the path that was logged matters
  // here.
  ASSERT_TRUE(node->WaitForLineContaining("load BehaviorTree", 10s)) << node->Stderr();
  ASSERT_TRUE(EndsCleanlyOnSigint(*node));
  const auto lines = node->LinesContaining("bt_xml_file: ");
  ASSERT_EQ(lines.size(), 1U);
  EXPECT_NE(lines[0].find("/behavior_trees//test_tree.xml"), std::string::npos) << lines[0];
}

// The complete text of an arm configuration file, with either the two lines it must produce or the
// error that must end start-up.
struct ArmConfigCase
{
  const char * name;
  const char * yaml;
  // Given without colour codes, which the test adds. A case that expects an error leaves both
  // lines null.
  const char * release_line;  // nullptr: no joint-list line at all
  const char * observe_line;
  const char * error;  // nullptr: start-up succeeds
};

class ArmConfiguration : public ::testing::TestWithParam<ArmConfigCase>
{
};

// The joint lines are checked in both branches: once each after a good start, and not at all after
// a failed one, so a configuration error must surface before either list is logged.
TEST_P(ArmConfiguration, LogsTheJointListsOrEndsStartUp)
{
  const auto & c = GetParam();
  TaskCenterSetup setup;
  setup.WriteArmConfig("case.yaml", c.yaml);
  setup.params()["arm_config_path"] = "case.yaml";
  auto node = StartNode(setup);
  if (c.error != nullptr) {
    // The comparison needs a status that is present and equal to 1, so a node still running after
    // 10 s fails here as well.
    ASSERT_EQ(node->WaitExit(10s), std::optional<int>(1)) << node->Stderr();
    EXPECT_NE(node->Stderr().find(c.error), std::string::npos) << node->Stderr();
  } else {
    ASSERT_TRUE(node->WaitForLineContaining("observe_joints_:", 10s)) << node->Stderr();
    ASSERT_TRUE(EndsCleanlyOnSigint(*node));
  }
  const auto release = node->LinesContaining("release_joints_:");
  const auto observe = node->LinesContaining("observe_joints_:");
  if (c.release_line == nullptr) {
    EXPECT_TRUE(release.empty());
  } else {
    ASSERT_EQ(release.size(), 1U);
    // Matches the level tag, the colour codes and the whole text in one piece, so an extra or
    // missing joint shows up.
    EXPECT_NE(release[0].find("[INFO] " + Colour(c.release_line)), std::string::npos) << release[0];
  }
  if (c.observe_line == nullptr) {
    EXPECT_TRUE(observe.empty());
  } else {
    ASSERT_EQ(observe.size(), 1U);
    EXPECT_NE(observe[0].find("[INFO] " + Colour(c.observe_line)), std::string::npos) << observe[0];
  }
}

INSTANTIATE_TEST_SUITE_P(
  Files, ArmConfiguration,
  ::testing::Values(
    ArmConfigCase{
      "ThreeJoints", "release_joints: [0.0, -1.5708, 1.2]\n", "release_joints_: [0 -1.5708 1.2 ]",
      "observe_joints_: []", nullptr},
    ArmConfigCase{
      "StreamNotation",
      "release_joints: [0, 1.5708, 3.14159265, 0.00001, 1234567.0, -0.0, .inf, -.inf, .nan]\n"
      "observe_joints: [0.785398163397]\n",
      "release_joints_: [0 1.5708 3.14159 1e-05 1.23457e+06 -0 inf -inf nan ]",
      "observe_joints_: [0.785398 ]", nullptr},
    ArmConfigCase{"EmptyFile", "", "release_joints_: []", "observe_joints_: []", nullptr},
    ArmConfigCase{
      "ObserveMissing", "release_joints: [1]\n", "release_joints_: [1 ]", "observe_joints_: []",
      nullptr},
    ArmConfigCase{
      "ScalarInsteadOfList", "release_joints: 0.5\nobserve_joints: [2]\n", "release_joints_: []",
      "observe_joints_: [2 ]", nullptr},
    ArmConfigCase{
      "WordInList", "release_joints: [0.1, abc]\nobserve_joints: [2]\n", nullptr, nullptr,
      "bad conversion"},
    ArmConfigCase{"RootIsScalar", "just a word\n", nullptr, nullptr, "operator[] call on a scalar"},
    ArmConfigCase{
      "MappingInsteadOfList", "release_joints: {a: 1}\n", nullptr, nullptr, "invalid node"}),
  [](const auto & info) { return std::string(info.param.name); });

// With no file name, the path that is opened is the configuration directory itself. Opening it
// does not quietly give empty lists, as an empty file would; the read fails and start-up ends with
// status 1.
TEST(ArmConfigurationFile, UnsetPathReadsTheConfigDirectoryAndFails)
{
  TaskCenterSetup setup;
  setup.params().erase("arm_config_path");
  auto node = StartNode(setup);
  ASSERT_EQ(node->WaitExit(10s), std::optional<int>(1)) << node->Stderr();
  EXPECT_NE(node->Stderr().find("Is a directory"), std::string::npos) << node->Stderr();
}

TEST(StartupBlackboard, HoldsTheNodeTheForwardedParametersAndTheTopicList)
{
  TaskCenterSetup setup;
  auto node = StartNode(setup);
  // Printed by the TaskModeScript node of the set-up's default tree, so it shows the blackboard as
  // a tree node finds it.
  const auto line = node->WaitForLineContaining("TaskModeScript blackboard: ", 10s);
  ASSERT_TRUE(line) << node->Stderr();
  ASSERT_TRUE(EndsCleanlyOnSigint(*node));

  // Split the logged list; the tree's own port entries and the proximity
  // worker's flag may or may not be there yet when the tree is built.
  std::set<std::string> entries;
  // 12 is the length of "blackboard: ", so the list starts right after it. Entries are separated
  // by commas, so a forwarded value that contained one would be split in two.
  std::stringstream list(line->substr(line->find("blackboard: ") + 12));
  for (std::string entry; std::getline(list, entry, ',');) {
    if (
      entry != fixed_names::kStopFlagKey && entry != fixed_names::kTaskModeKey &&
      entry != fixed_names::kStatusCodeKey) {
      entries.insert(entry);
    }
  }
  // Compared as a whole set: a missing entry fails and so does an additional one, while order does
  // not matter. A newly forwarded parameter therefore has to be added here. The topic list and the
  // node are listed by key alone, the other entries as key=value.
  const std::set<std::string> expected{
    "arm_camera_frame_id=arm_camera_link",
    "arm_ctrl_io_topic=/arm/ctrl_io",
    "arm_grab_service=/arm/grab",
    "arm_gripper_ctrl_topic=/arm/gripper",
    "arm_jointstate_topic=/arm/joint_states",
    "arm_movejoints_service=/arm/movejoints",
    "arm_perception_service=/perception/arm",
    "arm_place_aim_pose_service=/arm/place_aim_pose",
    "arm_place_return_service=/arm/place_return",
    "arm_place_service=/arm/place",
    "arm_recover_topic=/arm/recover",
    "arm_release_service=/arm/release",
    "arm_transition_pose_service=/arm/transition_pose",
    "arm_voice_broadcast_topic=/voice/broadcast",
    "aruco_config_path=/opt/arm/aruco.yaml",
    "clean_toilet_service=/arm/clean_toilet",
    "exception_handle_topic=/test/exception_report",
    "fix_trajectory_path=/opt/arm/trajectories",
    "grab_trash_pose_service=/perception/grab_pose",
    "objects_detect_topics",
    "vantrelo_arm_bt_shared_node",
  };
  EXPECT_EQ(entries, expected);
}

// A stop comes on another thread (the stop-signal watcher) while the tree is
// being built: the tree's nodes built after it still find the node on the
// blackboard, and start-up ends as a normal stop.
TEST(StartupBlackboard, StillHoldsTheNodeForTreeNodesBuiltAfterAShutdown)
{
  TaskCenterSetup setup;
  // Order matters: the tree is built from top to bottom, so ShutdownOnBuild has acted by the time
  // TaskModeScript is built and looks at the blackboard.
  setup.WriteTree("case.xml", R"(<root BTCPP_format="4"><BehaviorTree ID="Main"><Sequence>
    <ShutdownOnBuild/>
    <TaskModeScript task_mode="{task_mode}" status_code="{status_code}"/>
    </Sequence></BehaviorTree></root>)");
  setup.params()["arm_behavior_tree"] = "case.xml";
  auto node = StartNode(setup);
  // The test sends no signal; the shutdown from within the tree must be enough to end the process.
  EXPECT_EQ(node->WaitExit(10s), std::optional<int>(0)) << node->Stderr();
  const auto lines = node->LinesContaining("TaskModeScript blackboard: ");
  ASSERT_EQ(lines.size(), 1U) << node->Stderr();
  EXPECT_NE(lines[0].find("vantrelo_arm_bt_shared_node"), std::string::npos) << lines[0];
  // The shutdown does not cut initialisation short: the tree still loads, and the joint lists are
  // logged, once each.
  EXPECT_EQ(node->LinesContaining("load BehaviorTree success!").size(), 1U);
  EXPECT_EQ(node->LinesContaining("observe_joints_:").size(), 1U);
}
