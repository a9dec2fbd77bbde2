// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// The node under DDS Security (ROS_SECURITY_* and --enclave): with Enforce and
// enclaves from one keystore it serves armctl's goals, calls armctl's
// exception service and its heartbeat reaches armctl echo, while this
// unsecured test process sees none of it; each enclave may do only what its
// role needs (a detector's sends no goal and sets no parameter); a missing
// enclave stops start-up under Enforce and, under Permissive, leaves the node
// talking unsecured.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "process_test_support/child_process.hpp"
#include "process_test_support/keystore.hpp"
#include "vantrelo_arm_test_support/ros_peer.hpp"
#include "vantrelo_arm_test_support/task_center_setup.hpp"

using namespace std::chrono_literals;
using test_support::ChildProcess;
using test_support::Keystore;
using test_support::ModeArgument;
using test_support::TaskCenterSetup;
using test_support::TestTaskMode;

namespace
{

// The test's CMake sets GENUINE_RCL_MAJOR to the major version of the rcl the
// node runs on, 0 where compat's rclcpp stands in for rclcpp and rcl.
constexpr bool kGenuineRcl = GENUINE_RCL_MAJOR > 0;

// Works on its own copy of the environment, so setup_.Environment() stays free of security
// settings. A call that passes it on unwrapped therefore still starts an unsecured process, which
// the first test relies on.
std::map<std::string, std::string> Secured(
  std::map<std::string, std::string> env, const std::string & keystore,
  const std::string & strategy = "Enforce")
{
  // rcl reads the other two variables only when this one is exactly "true". Of the strategies,
  // only "Enforce" makes a missing enclave fatal, which is why the last two tests differ in that
  // one argument.
  env["ROS_SECURITY_ENABLE"] = "true";
  env["ROS_SECURITY_STRATEGY"] = strategy;
  env["ROS_SECURITY_KEYSTORE"] = keystore;
  return env;
}

// Appends the enclave behind armctl's own arguments, because whatever follows --ros-args is parsed
// as ROS arguments. With({"param", "get"}, "/armctl") gives: param get --ros-args --enclave
// /armctl.
std::vector<std::string> With(std::vector<std::string> args, const std::string & enclave)
{
  args.insert(args.end(), {"--ros-args", "--enclave", enclave});
  return args;
}

// make-keystore's options for a role, with the test set-up's names.
std::vector<std::string> Role(const std::string & role)
{
  // Permissions are granted by name, so these names must equal the ones the tests pass to armctl.
  // If they drifted apart, a goal or heartbeat would be denied for the wrong name and not for the
  // role under test. --objects-topic is repeated, once for each topic.
  return {
    "--role",
    role,
    "--action",
    "/test/arm_task_center",
    "--exception-service",
    "/test/exception_handle",
    "--exception-topic",
    "/test/exception_report",
    "--stop-topic",
    "/test/stop",
    "--objects-topic",
    "/test/objects_a",
    "--objects-topic",
    "/test/objects_b"};
}

// Splits at newlines and drops empty lines, so a trailing newline adds nothing to the count:
// "a\n\nb\n" gives two lines. A line holding only spaces still counts.
std::vector<std::string> NonEmptyLines(const std::string & text)
{
  std::vector<std::string> lines;
  std::stringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty()) {
      lines.push_back(line);
    }
  }
  return lines;
}

// gtest builds a fresh fixture, and so a fresh TaskCenterSetup, for each test. The keystore is
// left to the test bodies because each needs other enclaves in it. Processes are locals of the
// body too, so they are gone before setup_ is destroyed.
class SecuredNode : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // A fatal failure in SetUp makes gtest skip the test body, so no test tries to start an empty
    // path.
    armctl_ = test_support::InstalledArmctl();
    ASSERT_FALSE(armctl_.empty()) << "armctl not found in AMENT_PREFIX_PATH";
  }

  // Hands the enclave to setup_.NodeArguments as extra arguments and does not use With, which is
  // for armctl's command lines. The environment still decides whether the enclave has any effect.
  std::unique_ptr<ChildProcess> StartNode(
    const std::map<std::string, std::string> & env, const std::string & enclave)
  {
    return std::make_unique<ChildProcess>(
      NODE_EXECUTABLE, setup_.NodeArguments({"--enclave", enclave}), env);
  }

  // Adds neither security variables nor an enclave: the caller chooses both, so the same helper
  // runs secured and unsecured armctl calls.
  std::unique_ptr<ChildProcess> RunArmctl(
    const std::map<std::string, std::string> & env, const std::vector<std::string> & args)
  {
    return std::make_unique<ChildProcess>(armctl_, args, env);
  }

  TaskCenterSetup setup_;
  std::string armctl_;
};

}  // namespace

TEST_F(SecuredNode, ServesSecuredArmctlAndNothingReachesAnUnsecuredPeer)
{
  // Declared ahead of the processes in each test so that it is destroyed after them, as they read
  // their enclaves from it.
  Keystore keystore({"/arm_task_center"}, Role("node"));
  keystore.Add({"/armctl", "/echo"}, Role("operator"));
  keystore.Add({"/exception_service"}, Role("exception-service"));
  const auto env = Secured(setup_.Environment(), keystore.path());
  auto node = StartNode(env, "/arm_task_center");
  // The node logs this line at the end of its initialisation, so waiting for it keeps a start-up
  // failure apart from a communication failure further down.
  ASSERT_TRUE(node->WaitForLineContaining("observe_joints_:", 20s)) << node->Stderr();

  // Has to run before the goal is sent, since the 555 outcome makes the node call this service.
  // Its output is checked only after the goal has ended.
  auto service = RunArmctl(
    env, With(
           {"exception-service", "--service", "/test/exception_handle", "--answer", "true"},
           "/exception_service"));
  auto echo = RunArmctl(
    env, With(
           {"echo", "--stop-topic", "/test/stop", "--exception-topic", "/test/exception_report"},
           "/echo"));
  // Also proves that heartbeats are being sent, without which the unsecured peer's silence below
  // would mean nothing.
  EXPECT_TRUE(echo->WaitForLineContaining("status ", 20s))
    << "no heartbeat reached the secured armctl echo: " << echo->Stderr();

  auto goal = RunArmctl(
    env, With(
           {"send-goal", "--action", "/test/arm_task_center", "--task-mode",
            ModeArgument(TestTaskMode::kSucceedsWith555), "--class-id", "7", "--wait-server", "20",
            "--timeout", "30"},
           "/armctl"));
  // Longer than armctl's own limits together (20 s for the server and 30 s for the result), so
  // armctl reports its own failure before this wait gives up.
  const auto goal_status = goal->WaitExit(60s);
  ASSERT_TRUE(goal_status.has_value());
  EXPECT_EQ(*goal_status, 0) << goal->Stderr();
  EXPECT_TRUE(service->WaitForLineContaining("555", 5s))
    << "the node did not call the secured exception service: " << service->Stderr();

  // This test process runs unsecured: no action server, no heartbeat.
  test_support::RosPeer stranger;
  // Expected to use up the full 3 s. That time also gives heartbeats a chance to arrive, so the
  // empty list checked next is a real result. The secured goal above has already shown that the
  // action server exists.
  EXPECT_FALSE(stranger.WaitForActionServer(std::chrono::seconds(3)));
  EXPECT_TRUE(stranger.StatusMessages().empty());
  // The same goal as before, but with the plain environment and no enclave, so security is the
  // only thing that can make the outcome differ.
  auto unsecured_goal = RunArmctl(
    setup_.Environment(), {"send-goal", "--action", "/test/arm_task_center", "--task-mode",
                           ModeArgument(TestTaskMode::kSucceedsWith555), "--class-id", "7",
                           "--wait-server", "3", "--timeout", "5"});
  const auto unsecured_status = unsecured_goal->WaitExit(20s);
  ASSERT_TRUE(unsecured_status.has_value());
  EXPECT_EQ(*unsecured_status, 1) << "an unsecured armctl got an answer from the secured node";
}

TEST_F(SecuredNode, DetectorEnclaveSendsNoGoalAndSetsNoParameter)
{
  Keystore keystore({"/arm_task_center"}, Role("node"));
  keystore.Add({"/armctl"}, Role("operator"));
  keystore.Add({"/detector"}, Role("detector"));
  const auto env = Secured(setup_.Environment(), keystore.path());
  auto node = StartNode(env, "/arm_task_center");
  ASSERT_TRUE(node->WaitForLineContaining("observe_joints_:", 20s)) << node->Stderr();

  // What the detector is for still works.
  auto objects = RunArmctl(
    env, With(
           {"objects", "--topic", "/test/objects_a", "--object", "3,3", "--count", "3",
            "--wait-subscribers", "1"},
           "/detector"));
  // This success comes first on purpose: it shows that the detector's enclave is usable, so the
  // refusals below come from its permissions and not from a broken keystore.
  const auto objects_status = objects->WaitExit(30s);
  ASSERT_TRUE(objects_status.has_value());
  EXPECT_EQ(*objects_status, 0) << "the detector's enclave cannot publish its objects: "
                                << objects->Stderr();

  auto goal = RunArmctl(
    env, With(
           {"send-goal", "--action", "/test/arm_task_center", "--task-mode", "3", "--class-id", "7",
            "--wait-server", "5", "--timeout", "5"},
           "/detector"));
  const auto goal_status = goal->WaitExit(30s);
  ASSERT_TRUE(goal_status.has_value());
  EXPECT_NE(*goal_status, 0);
  // A non-zero status alone would not do, because a goal that was accepted and then failed or
  // timed out could give one too.
  EXPECT_EQ(goal->StdoutText().find("goal accepted"), std::string::npos) << goal->StdoutText();

  auto set = RunArmctl(
    env,
    With(
      {"param", "set", "/vantrelo_arm_task_center", "env_stop_threshold", "5.0", "--timeout", "5"},
      "/detector"));
  const auto set_status = set->WaitExit(30s);
  ASSERT_TRUE(set_status.has_value());
  EXPECT_NE(*set_status, 0);
  EXPECT_EQ(set->StdoutText().find("successful"), std::string::npos) << set->StdoutText();

  // The operator reads the parameter: unchanged.
  auto get = RunArmctl(
    env, With(
           {"param", "get", "/vantrelo_arm_task_center", "env_stop_threshold", "--timeout", "10"},
           "/armctl"));
  const auto get_status = get->WaitExit(30s);
  ASSERT_TRUE(get_status.has_value());
  EXPECT_EQ(*get_status, 0) << get->Stderr();
  // Read through the operator's enclave, this catches a set that took effect although the detector
  // never saw the reply: the value would then be 5.0.
  EXPECT_NE(get->StdoutText().find("1.2"), std::string::npos) << get->StdoutText();
}

TEST_F(SecuredNode, MissingEnclaveUnderEnforceStopsStartUpWithOneLine)
{
  // The keystore itself is valid and lacks only the node's enclave, so the failure tested is the
  // missing directory and nothing else.
  Keystore keystore({"/armctl"}, Role("operator"));
  auto node = StartNode(Secured(setup_.Environment(), keystore.path()), "/arm_task_center");
  const auto status = node->WaitExit(20s);
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(*status, 1);
  const auto lines = NonEmptyLines(node->Stderr());
  ASSERT_EQ(lines.size(), 1U) << node->Stderr();
  // rfind with position 0 can match only at the start of the line, so this is a "starts with"
  // check. Text that follows the sentence is accepted.
  EXPECT_EQ(
    lines[0].rfind(
      "arm_task_center: start-up failed: failed to initialize rcl: SECURITY ERROR: directory '" +
        keystore.path() + "/enclaves/arm_task_center' does not exist.",
      0),
    0U)
    << lines[0];
}

TEST_F(SecuredNode, MissingEnclaveUnderPermissiveWarnsAndTalksUnsecured)
{
  Keystore keystore({"/armctl"}, Role("operator"));
  auto node =
    StartNode(Secured(setup_.Environment(), keystore.path(), "Permissive"), "/arm_task_center");
  ASSERT_TRUE(node->WaitForLineContaining("observe_joints_:", 20s)) << node->Stderr();
  // Genuine rcl falls back to unsecured DDS without a word; compat says why.
  if (!kGenuineRcl) {
    EXPECT_NE(
      node->Stderr().find(
        "SECURITY ERROR: directory '" + keystore.path() +
        "/enclaves/arm_task_center' does not exist. ROS_SECURITY_STRATEGY is not 'Enforce': "
        "starting without DDS Security"),
      std::string::npos)
      << node->Stderr();
  }

  // Lives in this unsecured test process, so finding the action server and getting a result is
  // itself the proof that the node talks without security. It is the reverse of the stranger in
  // the first test.
  test_support::RosPeer peer;
  peer.ServeExceptionHandling(true, 0ms);
  ASSERT_TRUE(peer.WaitForActionServer(std::chrono::seconds(20)));
  const auto outcome = peer.SendGoal(TestTaskMode::kSucceedsWith555, 7, 30s);
  EXPECT_TRUE(outcome.accepted);
  EXPECT_TRUE(outcome.result_received);
  EXPECT_TRUE(outcome.success);
  EXPECT_FALSE(peer.StatusMessages().empty());
}
