// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// Parameter changes sent to the running executable, through armctl and
// through rclcpp's parameters client: the proximity threshold takes effect at
// once, every other parameter of the node refuses the change with a reason.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "vantrelo_arm_test_support/node_process_test.hpp"

using namespace std::chrono_literals;
using test_support::ChildProcess;

namespace
{

// Changes parameters of a node running as its own process and checks the answer, the node's log
// and, for the threshold, the arm stop messages that follow. Requests go two ways: through the
// armctl executable, whose exit status and text are checked, and through a SyncParametersClient in
// this process. The fixture starts the node before the client and waits for its parameter service,
// so a test can send changes straight away. The base fixture supplies the node process and the
// peer that publishes objects and records stops.
constexpr char kNodeName[] = "/vantrelo_arm_task_center";

struct ArmctlOutcome
{
  // Compared with std::optional<int>(0) or (1) in the tests, so an empty status fails the check
  // just as a wrong exit code does.
  std::optional<int> status;
  std::string output;
};

class LiveParameters : public test_support::NodeProcessTest
{
protected:
  void SetUp() override
  {
    armctl_ = test_support::InstalledArmctl();
    ASSERT_FALSE(armctl_.empty()) << "armctl not found in AMENT_PREFIX_PATH";
    // An ASSERT inside StartNode only leaves StartNode; this wrapper makes SetUp stop as well.
    ASSERT_NO_FATAL_FAILURE(StartNode());
    // The client spins a node of its own, as armctl does.
    client_node_ = std::make_shared<rclcpp::Node>("parameter_probe");
    client_ = std::make_shared<rclcpp::SyncParametersClient>(client_node_, kNodeName);
    ASSERT_TRUE(client_->wait_for_service(10s));
  }

  void TearDown() override
  {
    // The client goes before the node it was built on, and both go before the base fixture takes
    // down the rest.
    client_.reset();
    client_node_.reset();
    NodeProcessTest::TearDown();
  }

  // Runs "armctl param" with the given arguments and waits up to 20 s for its exit before reading
  // the output. Stdout and stderr are joined, so a test can search for a message without knowing
  // which stream carries it.
  ArmctlOutcome ArmctlParam(const std::vector<std::string> & args)
  {
    std::vector<std::string> full{"param"};
    full.insert(full.end(), args.begin(), args.end());
    ChildProcess armctl(armctl_, full);
    ArmctlOutcome outcome;
    outcome.status = armctl.WaitExit(20s);
    outcome.output = armctl.StdoutText() + armctl.Stderr();
    return outcome;
  }

  // One parameter is sent, so exactly one result is due. The default result returned otherwise has
  // successful == false and would look like a refusal, which is why the missing answer is recorded
  // as a failure of its own.
  rcl_interfaces::msg::SetParametersResult SetWithClient(const rclcpp::Parameter & parameter)
  {
    const auto results = client_->set_parameters({parameter}, 5s);
    if (results.size() != 1) {
      ADD_FAILURE() << "no answer to setting " << parameter.get_name();
      return rcl_interfaces::msg::SetParametersResult();
    }
    return results.front();
  }

  // Sends the goal without waiting for its result, then waits for the log line that shows
  // execution has begun. The short sleep lets the task get under way before the test goes on.
  void StartTaskThatRunsUntilShutdown()
  {
    ASSERT_TRUE(peer_.SendGoalAsync(8, 1, 5s));
    ASSERT_TRUE(node_->WaitForLineContaining("Start executing arm task", 5s));
    std::this_thread::sleep_for(200ms);
  }

  std::string armctl_;
  rclcpp::Node::SharedPtr client_node_;
  std::shared_ptr<rclcpp::SyncParametersClient> client_;
};

}  // namespace

TEST_F(LiveParameters, NewThresholdStopsTheArmAtTheNewDistanceAtOnce)
{
  StartTaskThatRunsUntilShutdown();
  peer_.ClearRecords();
  peer_.PublishObjectsFor(0, {{3.0, 0.0}}, 600ms);
  std::this_thread::sleep_for(200ms);
  // First shows that 3 m is harmless under the starting threshold of 1.2 m, so the stops seen
  // later can only come from the change to 5.0.
  ASSERT_TRUE(peer_.StopMessages().empty()) << "an object at 3 m stopped the arm at 1.2 m";

  // The detector says nothing more: the flag of its last message is judged
  // again under the new threshold.
  const ArmctlOutcome set = ArmctlParam({"set", kNodeName, "env_stop_threshold", "5.0"});
  EXPECT_EQ(set.status, std::optional<int>(0)) << set.output;
  EXPECT_NE(set.output.find("Set parameter successful"), std::string::npos) << set.output;
  std::this_thread::sleep_for(500ms);
  const auto stops = peer_.StopMessages();
  // At least two messages are required within the wait, so a stop sent just once does not pass: it
  // has to be repeated while the object counts as too near.
  ASSERT_GE(stops.size(), 2U) << "no stop at 5 m for an object at 3 m";
  EXPECT_EQ(stops.front().text, "Stop");
  const ArmctlOutcome get = ArmctlParam({"get", kNodeName, "env_stop_threshold"});
  EXPECT_NE(get.output.find("Double value is: 5.0"), std::string::npos) << get.output;

  // New messages are judged under it too, and a lower threshold clears the stop.
  peer_.PublishObjectsFor(0, {{3.0, 0.0}}, 300ms);
  EXPECT_TRUE(SetWithClient(rclcpp::Parameter("env_stop_threshold", 2.0)).successful);
  // Lets stops already on their way arrive before the records are cleared; otherwise they would be
  // counted against the new 2 m threshold.
  std::this_thread::sleep_for(300ms);
  peer_.ClearRecords();
  peer_.PublishObjectsFor(0, {{3.0, 0.0}}, 500ms);
  EXPECT_TRUE(peer_.StopMessages().empty()) << "still stopping at 2 m for an object at 3 m";
  // The counterpart of the check above: 1.5 m is below 2 m, so the lowered threshold must still
  // stop the arm.
  peer_.PublishObjectsFor(0, {{1.5, 0.0}}, 500ms);
  EXPECT_FALSE(peer_.StopMessages().empty()) << "no stop at 2 m for an object at 1.5 m";

  EXPECT_EQ(Count("[INFO] Parameter 'env_stop_threshold' changed from 1.2 to 5"), 1U);
  EXPECT_EQ(Count("[INFO] Parameter 'env_stop_threshold' changed from 5 to 2"), 1U);
  // Together with the two lines above, this shows that there were two change messages and no
  // third.
  EXPECT_EQ(Count("Parameter 'env_stop_threshold' changed"), 2U);
}

// These are macros and not constants because the cases rely on adjacent string literals being
// joined. THRESHOLD_RULE ends in a space for that reason, and START_UP_ONLY needs a literal as its
// argument.
#define THRESHOLD_RULE "parameter 'env_stop_threshold' must be a finite number greater than 0 "
#define THRESHOLD_TYPE_RULE \
  "parameter 'env_stop_threshold' must be a double (a finite number greater than 0), got "
#define START_UP_ONLY(name) \
  "parameter '" name "' is read at start-up; restart the node to change it"

TEST_F(LiveParameters, RefusedChangesNameTheRuleAndChangeNothing)
{
  struct Case
  {
    rclcpp::Parameter parameter;
    std::string reason;
    // How armctl writes the value; nullptr: armctl has no way to send it.
    const char * armctl_text;
  };
  // A value that was never set has the type "not set", and sending it asks the node to undeclare
  // the parameter.
  const rclcpp::ParameterValue undeclare;
  // The limit 3.4028235e+38 is the largest float, so 1e39 is finite as a double and still refused.
  // The integer -1 breaks the type rule before its value matters, while -1.0 breaks the range
  // rule.
  const std::vector<Case> cases = {
    {rclcpp::Parameter("env_stop_threshold", std::numeric_limits<double>::quiet_NaN()),
     THRESHOLD_RULE "(at most 3.4028235e+38), got nan", ".nan"},
    {rclcpp::Parameter("env_stop_threshold", -1.0),
     THRESHOLD_RULE "(at most 3.4028235e+38), got -1", "-1.0"},
    {rclcpp::Parameter("env_stop_threshold", 1e39),
     THRESHOLD_RULE "(at most 3.4028235e+38), got 1e+39", nullptr},
    {rclcpp::Parameter("env_stop_threshold", -1), THRESHOLD_TYPE_RULE "integer '-1'", nullptr},
    {rclcpp::Parameter("env_stop_threshold", "far"), THRESHOLD_TYPE_RULE "string 'far'", "far"},
    {rclcpp::Parameter("env_stop_threshold", undeclare),
     "parameter 'env_stop_threshold' cannot be undeclared: the proximity monitor reads it",
     nullptr},
    {rclcpp::Parameter("plugin_lib_names", std::vector<std::string>{"/tmp/evil.so"}),
     START_UP_ONLY("plugin_lib_names"), "[/tmp/evil.so]"},
    {rclcpp::Parameter("plugin_lib_names", undeclare),
     "parameter 'plugin_lib_names' is read at start-up and cannot be undeclared; restart the "
     "node to change it",
     nullptr},
    {rclcpp::Parameter("arm_behavior_tree", "other.xml"), START_UP_ONLY("arm_behavior_tree"),
     nullptr},
    {rclcpp::Parameter("objects_detect_topics", std::vector<std::string>{"/elsewhere"}),
     START_UP_ONLY("objects_detect_topics"), nullptr},
    {rclcpp::Parameter("arm_stop_topic", "/elsewhere"), START_UP_ONLY("arm_stop_topic"), nullptr},
    {rclcpp::Parameter("exception_handle_errornum", std::vector<int64_t>{1}),
     START_UP_ONLY("exception_handle_errornum"), nullptr},
    {rclcpp::Parameter("arm_grab_service", "/elsewhere"), START_UP_ONLY("arm_grab_service"),
     nullptr},
    // rclcpp's own read-only QoS overrides stay refused by rclcpp.
    {rclcpp::Parameter("qos_overrides./parameter_events.publisher.depth", int64_t{5}),
     "parameter 'qos_overrides./parameter_events.publisher.depth' cannot be set because it is "
     "read-only",
     nullptr},
  };
  for (const Case & c : cases) {
    const std::string & name = c.parameter.get_name();
    SCOPED_TRACE(name + " = " + c.parameter.value_to_string());
    // Read before the attempt, so the comparison after it needs no table of default values.
    const auto before = client_->get_parameters({name}, 5s);
    ASSERT_EQ(before.size(), 1U);

    const auto result = SetWithClient(c.parameter);
    EXPECT_FALSE(result.successful);
    EXPECT_EQ(result.reason, c.reason);
    if (c.armctl_text != nullptr) {
      // The same change is sent again through armctl, which must exit with 1 and pass the node's
      // reason on word for word.
      const ArmctlOutcome set = ArmctlParam({"set", kNodeName, name, c.armctl_text});
      EXPECT_EQ(set.status, std::optional<int>(1)) << set.output;
      EXPECT_NE(set.output.find("Setting parameter failed: " + c.reason), std::string::npos)
        << set.output;
    }

    const auto after = client_->get_parameters({name}, 5s);
    ASSERT_EQ(after.size(), 1U) << name << " is gone";
    // Type and text are both compared, as values of different types can print alike.
    EXPECT_EQ(after.front().get_type(), before.front().get_type());
    EXPECT_EQ(after.front().value_to_string(), before.front().value_to_string());
  }
  // None of the refused changes may have been logged as applied.
  EXPECT_EQ(Count("changed from"), 0U);

  // What a dump writes for the next start is what this start runs with.
  const ArmctlOutcome dump = ArmctlParam({"dump", kNodeName});
  EXPECT_EQ(dump.output.find("evil"), std::string::npos) << dump.output;
}

TEST_F(LiveParameters, RclcppsOwnParametersStayRclcpps)
{
  EXPECT_TRUE(SetWithClient(rclcpp::Parameter("use_sim_time", true)).successful);
  EXPECT_TRUE(SetWithClient(rclcpp::Parameter("use_sim_time", false)).successful);

  // The threshold is set on its own: another callback of rclcpp's may still
  // refuse the rest of a combined change after the node has applied it.
  const auto combined = client_->set_parameters_atomically(
    {rclcpp::Parameter("env_stop_threshold", 2.0), rclcpp::Parameter("use_sim_time", false)}, 5s);
  EXPECT_FALSE(combined.successful);
  EXPECT_EQ(
    combined.reason,
    "parameter 'env_stop_threshold' must be set on its own, not together with other parameters");
  // Still the starting value: a refused combination must not leave its first half applied.
  EXPECT_DOUBLE_EQ(client_->get_parameter<double>("env_stop_threshold"), 1.2);
  EXPECT_EQ(Count("changed from"), 0U);
}
