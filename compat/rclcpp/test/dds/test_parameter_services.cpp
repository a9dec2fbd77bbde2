// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// A node's parameters from another process through the parameters clients: listing, reading,
// describing, and every refusal of a set with the reason rclcpp gives. Parameter events for a
// declare and a set.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "fixture.hpp"
#include "process_test_support/child_process.hpp"
#include "rcl_interfaces/msg/parameter_event.hpp"
#include "rclcpp/rclcpp.hpp"
#include "wait_until.hpp"

using namespace std::chrono_literals;

namespace
{

// Checks parameter services and parameter events between nodes. The first fixture starts a peer
// process and talks to it through a blocking client, so each test begins with the peer's initial
// values and may change them freely. The event test needs no peer: it runs a second node on its
// own thread in this process and collects what that node publishes. In both, setup waits until the
// other side is ready before the first request goes out.
bool contains(const std::vector<std::string> & names, const std::string & name)
{
  return std::find(names.begin(), names.end(), name) != names.end();
}

class ParameterServices : public rclcpp_test::SpinningNode
{
protected:
  void SetUp() override
  {
    // The base goes first because the client below is built on node_.
    rclcpp_test::SpinningNode::SetUp();
    peer_ = std::make_unique<test_support::ChildProcess>(
      RCLCPP_TEST_PEER, std::vector<std::string>{"params"});
    // The peer prints "ready" when it is up. A failed ASSERT in SetUp skips the test body, but
    // TearDown still runs.
    ASSERT_TRUE(peer_->WaitForLineContaining("ready", 10s));
    client_ = std::make_shared<rclcpp::SyncParametersClient>(node_, "/param_peer");
    ASSERT_TRUE(client_->wait_for_service(10s));
  }

  void TearDown() override
  {
    // Released in reverse order of creation, before the base takes down its part. If SetUp stopped
    // early the client is still null, and resetting it does nothing.
    client_.reset();
    peer_.reset();
    rclcpp_test::SpinningNode::TearDown();
  }

  std::unique_ptr<test_support::ChildProcess> peer_;
  // Its calls block for up to the timeout they are given, so the tests on this fixture use the
  // results directly and do not call start_spinning.
  rclcpp::SyncParametersClient::SharedPtr client_;
};

TEST_F(ParameterServices, ListsNamesAndPrefixesByDepth)
{
  // Depth 0 sets no limit, so names at every level come back.
  const auto all = client_->list_parameters({}, 0, 5s);
  for (const char * name :
       {"count", "label", "ratio", "nested.a.b", "nested.c", "use_sim_time",
        "qos_overrides./parameter_events.publisher.depth"}) {
    EXPECT_TRUE(contains(all.names, name)) << name;
  }
  EXPECT_TRUE(contains(all.prefixes, "nested"));
  EXPECT_TRUE(contains(all.prefixes, "nested.a"));

  // Depth counts the separators below the prefix, as rclcpp does.
  const auto shallow = client_->list_parameters({"nested"}, 2, 5s);
  // Below the prefix, ".c" has one separator and ".a.b" has two. A name is listed when it has
  // fewer than the depth, so 2 lets through only nested.c.
  EXPECT_EQ(shallow.names, std::vector<std::string>({"nested.c"}));
  const auto deep = client_->list_parameters({"nested"}, 0, 5s);
  EXPECT_EQ(deep.names, std::vector<std::string>({"nested.a.b", "nested.c"}));
  // With no prefix the whole name counts: "count" has no separator and passes at depth 1, while
  // "nested.c" has one and does not.
  const auto top = client_->list_parameters({}, 1, 5s);
  EXPECT_TRUE(contains(top.names, "count"));
  EXPECT_FALSE(contains(top.names, "nested.c"));
}

TEST_F(ParameterServices, GetsDescribesAndTypesDeclaredParametersOnly)
{
  const auto values = client_->get_parameters({"count", "label", "use_sim_time"}, 5s);
  // An ASSERT, since the lines below index the vector and an empty answer would be read out of
  // bounds.
  ASSERT_EQ(values.size(), 3u);
  EXPECT_EQ(values[0].as_int(), 3);
  EXPECT_EQ(values[1].as_string(), "arm");
  EXPECT_FALSE(values[2].as_bool());
  EXPECT_EQ(client_->get_parameter<int64_t>("count"), 3);
  // The fallback is returned for an unknown name, so this overload cannot tell a missing parameter
  // from one that holds 42.
  EXPECT_EQ(client_->get_parameter<int64_t>("missing", 42), 42);
  // One unknown name empties the whole answer, as rclcpp's service does.
  EXPECT_TRUE(client_->get_parameters({"count", "missing"}, 5s).empty());

  EXPECT_EQ(
    client_->get_parameter_types({"count", "ratio", "label"}, 5s),
    std::vector<rclcpp::ParameterType>(
      {rclcpp::PARAMETER_INTEGER, rclcpp::PARAMETER_DOUBLE, rclcpp::PARAMETER_STRING}));
  EXPECT_TRUE(client_->get_parameter_types({"missing"}, 5s).empty());

  const auto descriptors = client_->describe_parameters({"label", "ratio"}, 5s);
  ASSERT_EQ(descriptors.size(), 2u);
  EXPECT_EQ(descriptors[0].name, "label");
  EXPECT_TRUE(descriptors[0].read_only);
  EXPECT_EQ(descriptors[0].description, "fixed at start-up");
  EXPECT_EQ(descriptors[0].type, rclcpp::PARAMETER_STRING);
  ASSERT_EQ(descriptors[1].floating_point_range.size(), 1u);
  // This step decides the sets in the other tests: 0.75 and 1.0 fit steps of 0.25 from the initial
  // 0.5, and 0.3 does not.
  EXPECT_DOUBLE_EQ(descriptors[1].floating_point_range[0].step, 0.25);
  EXPECT_TRUE(client_->describe_parameters({"missing"}, 5s).empty());
}

TEST_F(ParameterServices, RefusedSetsGiveRclcppsReasonsAndChangeNothing)
{
  struct Case
  {
    rclcpp::Parameter parameter;
    std::string reason;
  };
  // Each entry breaks one rule: wrong type, read-only, undeclared, off the 0.25 step, one above
  // the limit of 100, and a value without a type, which counts as undeclaring.
  const std::vector<Case> cases = {
    {rclcpp::Parameter("count", "text"),
     "Wrong parameter type, parameter {count} is of type {integer}, setting it to {string} is "
     "not allowed."},
    {rclcpp::Parameter("label", "other"),
     "parameter 'label' cannot be set because it is read-only"},
    {rclcpp::Parameter("missing", 1),
     "parameter 'missing' cannot be set because it was not declared"},
    {rclcpp::Parameter("ratio", 0.3),
     "Parameter {ratio} doesn't comply with floating point range."},
    {rclcpp::Parameter("count", 101), "count must stay at most 100"},
    {rclcpp::Parameter("count", rclcpp::ParameterValue()),
     "cannot undeclare an statically typed parameter"},
  };
  // One request per case, so each refusal comes back with its own reason.
  for (const Case & c : cases) {
    SCOPED_TRACE(c.parameter.get_name());
    const auto results = client_->set_parameters({c.parameter}, 5s);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_FALSE(results[0].successful);
    EXPECT_EQ(results[0].reason, c.reason);
  }
  // Read only after all the refusals, so a value that slipped through in any case would show here.
  const auto values = client_->get_parameters({"count", "label", "ratio"}, 5s);
  ASSERT_EQ(values.size(), 3u);
  EXPECT_EQ(values[0].as_int(), 3);
  EXPECT_EQ(values[1].as_string(), "arm");
  EXPECT_DOUBLE_EQ(values[2].as_double(), 0.5);

  const auto accepted =
    client_->set_parameters({rclcpp::Parameter("count", 7), rclcpp::Parameter("ratio", 0.75)}, 5s);
  // A plain set answers per parameter, in contrast to the atomic set, which gives one result for
  // the whole list.
  ASSERT_EQ(accepted.size(), 2u);
  EXPECT_TRUE(accepted[0].successful);
  EXPECT_TRUE(accepted[1].successful);
  EXPECT_EQ(client_->get_parameter<int64_t>("count"), 7);
}

TEST_F(ParameterServices, SetAtomicallyChangesAllOrNothing)
{
  // The valid change comes first: if parameters were applied one by one, count would already be 8
  // when label is refused, and the check for 3 below would catch it.
  const auto refused = client_->set_parameters_atomically(
    {rclcpp::Parameter("count", 8), rclcpp::Parameter("label", "other")}, 5s);
  EXPECT_FALSE(refused.successful);
  EXPECT_EQ(refused.reason, "parameter 'label' cannot be set because it is read-only");
  // Same order here: ratio 1.0 is allowed by itself, but must be dropped because 500 is over the
  // limit.
  const auto over_limit = client_->set_parameters_atomically(
    {rclcpp::Parameter("ratio", 1.0), rclcpp::Parameter("count", 500)}, 5s);
  EXPECT_FALSE(over_limit.successful);
  EXPECT_EQ(over_limit.reason, "count must stay at most 100");
  const auto undeclared = client_->set_parameters_atomically(
    {rclcpp::Parameter("count", 8), rclcpp::Parameter("missing", 1)}, 5s);
  EXPECT_FALSE(undeclared.successful);
  // The atomic set words this differently from the plain one and does not name the parameter.
  EXPECT_EQ(undeclared.reason, "One or more parameters were not declared before setting");
  EXPECT_EQ(client_->get_parameter<int64_t>("count"), 3);
  EXPECT_DOUBLE_EQ(client_->get_parameter<double>("ratio"), 0.5);

  const auto accepted = client_->set_parameters_atomically(
    {rclcpp::Parameter("count", 9), rclcpp::Parameter("ratio", 1.0)}, 5s);
  EXPECT_TRUE(accepted.successful);
  EXPECT_EQ(client_->get_parameter<int64_t>("count"), 9);
  EXPECT_DOUBLE_EQ(client_->get_parameter<double>("ratio"), 1.0);
}

TEST_F(ParameterServices, AnswersNothingOnceTheNodeIsGone)
{
  peer_->Signal(SIGINT);
  // The exit must be complete before the next call, or the peer might still answer it.
  ASSERT_EQ(peer_->WaitExit(10s), 0);
  // Nobody replies any more, so the call runs into its timeout and gives an empty vector, not an
  // exception.
  EXPECT_TRUE(client_->get_parameters({"count"}, 500ms).empty());
}

// Has no peer process, as the node being watched lives in the test itself.
class ParameterEvents : public rclcpp_test::SpinningNode
{
};

TEST_F(ParameterEvents, DeclareAndSetArePublishedWithTheNodeNameAndAStamp)
{
  // Guards events, which the subscription callback fills while the test thread polls it.
  std::mutex mutex;
  std::vector<rcl_interfaces::msg::ParameterEvent> events;
  auto subscription = node_->create_subscription<rcl_interfaces::msg::ParameterEvent>(
    "/parameter_events", rclcpp::ParameterEventsQoS(),
    [&](const rcl_interfaces::msg::ParameterEvent & event) {
      // True if the list has an entry called "speed". It is applied to both lists because a
      // declare fills new_parameters and a set fills changed_parameters.
      const auto names_speed = [](const auto & list) {
        return std::any_of(
          list.begin(), list.end(), [](const auto & p) { return p.name == "speed"; });
      };
      // The node's own declarations at construction come first; only "speed" counts here.
      if (
        event.node == "/arm/declarer" &&
        (names_speed(event.new_parameters) || names_speed(event.changed_parameters))) {
        std::lock_guard<std::mutex> lock(mutex);
        events.push_back(event);
      }
    });
  auto declarer = std::make_shared<rclcpp::Node>("declarer", "/arm");
  auto parameters = std::make_shared<rclcpp::AsyncParametersClient>(node_, "/arm/declarer");
  start_spinning();
  // The declaring node needs its own spinning thread to answer the set request while the test
  // thread waits for the result.
  auto declarer_executor = std::make_shared<rclcpp::executors::SingleThreadedExecutor>();
  declarer_executor->add_node(declarer);
  std::thread declarer_spinner([&] { declarer_executor->spin(); });
  // Stops and joins the thread on every way out. A failing ASSERT returns from the test at once,
  // and destroying a thread that is still joinable would end the whole process. It is declared
  // after the thread and the executor, so it is destroyed before them and its references stay
  // valid.
  struct StopSpinner
  {
    rclcpp::Executor & executor;
    std::thread & thread;
    ~StopSpinner()
    {
      executor.cancel();
      thread.join();
    }
  } stop_spinner{*declarer_executor, declarer_spinner};
  // Both nodes' publishers must be matched before the declare, or its event is missed.
  ASSERT_TRUE(
    rclcpp_test::wait_until([&] { return subscription->get_publisher_count() >= 2; }, 10s));

  declarer->declare_parameter("speed", 2.5);
  ASSERT_TRUE(parameters->wait_for_service(10s));
  const auto result = parameters->set_parameters({rclcpp::Parameter("speed", 3.0)});
  ASSERT_EQ(result.wait_for(10s), std::future_status::ready);
  ASSERT_EQ(result.get().size(), 1u);
  EXPECT_TRUE(result.get()[0].successful);
  // The reply to the set can arrive before the event does, so a finished future does not mean that
  // both events are in.
  ASSERT_TRUE(rclcpp_test::wait_until(
    [&] {
      std::lock_guard<std::mutex> lock(mutex);
      return events.size() >= 2;
    },
    10s));

  std::lock_guard<std::mutex> lock(mutex);
  // The declare comes first and lists 2.5 as new. The set follows and lists 3.0 as changed, and
  // neither event fills the other's list.
  const auto & declared = events[0];
  ASSERT_EQ(declared.new_parameters.size(), 1u);
  EXPECT_EQ(declared.new_parameters[0].name, "speed");
  EXPECT_DOUBLE_EQ(declared.new_parameters[0].value.double_value, 2.5);
  EXPECT_TRUE(declared.changed_parameters.empty());
  EXPECT_GT(declared.stamp.sec, 0);
  const auto & changed = events[1];
  EXPECT_TRUE(changed.new_parameters.empty());
  ASSERT_EQ(changed.changed_parameters.size(), 1u);
  EXPECT_EQ(changed.changed_parameters[0].name, "speed");
  EXPECT_DOUBLE_EQ(changed.changed_parameters[0].value.double_value, 3.0);
}

}  // namespace
