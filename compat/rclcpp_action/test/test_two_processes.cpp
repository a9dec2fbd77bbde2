// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// Client in this process, servers in a child process (action_test_server_process): everything
// crosses DDS as it would between two ROS 2 nodes.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "action_msgs/msg/goal_status.hpp"
#include "action_msgs/msg/goal_status_array.hpp"
#include "action_msgs/srv/cancel_goal.hpp"
#include "action_test_support.hpp"

namespace
{

using action_msgs::msg::GoalStatus;
using action_msgs::msg::GoalStatusArray;
using action_msgs::srv::CancelGoal;
using action_test::Echo;
using action_test::Fibonacci;
using action_test::wait_until;
using namespace std::chrono_literals;

// Drives action clients in this process against echo and Fibonacci servers in a child process and
// checks acceptance, rejection, cancelling, feedback, status and restart. The fixture starts the
// servers and a client node, and its executor delivers responses on another thread while the test
// thread blocks on futures. Results therefore reach the test through promises, futures or a locked
// vector. Waits for something that must happen are bounded by this timeout, so a lost message
// fails the test instead of hanging it.
constexpr auto kTimeout = 20s;

// googletest builds a new fixture for each test, so each test has its own server process and may
// stop it without disturbing the others.
class TwoProcessTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    server_process_ = std::make_unique<action_test::ServerProcess>();
    node_ = std::make_shared<rclcpp::Node>("two_process_client");
    echo_client_ = rclcpp_action::create_client<Echo>(node_, "/echo");
    fibonacci_client_ = rclcpp_action::create_client<Fibonacci>(node_, "/fibonacci");
    executor_ =
      std::make_unique<action_test::SpinningExecutor>(std::vector<rclcpp::Node::SharedPtr>{node_});
    // Both servers must be discovered before a test sends a goal. A fatal failure here makes
    // googletest skip the test body, yet TearDown still runs.
    ASSERT_TRUE(echo_client_->wait_for_action_server(kTimeout));
    ASSERT_TRUE(fibonacci_client_->wait_for_action_server(kTimeout));
  }

  void TearDown() override
  {
    // The executor goes first, while the node and clients it works with are still held by the
    // fixture.
    executor_.reset();
    server_process_.reset();
  }

  // Held by pointer so that a test can replace the server process halfway through.
  std::unique_ptr<action_test::ServerProcess> server_process_;
  rclcpp::Node::SharedPtr node_;
  rclcpp_action::Client<Echo>::SharedPtr echo_client_;
  rclcpp_action::Client<Fibonacci>::SharedPtr fibonacci_client_;
  std::unique_ptr<action_test::SpinningExecutor> executor_;
};

TEST_F(TwoProcessTest, GoalSucceedsAndEveryResultFieldArrivesIntact)
{
  rclcpp_action::Client<Echo>::SendGoalOptions options;
  std::promise<rclcpp_action::ClientGoalHandle<Echo>::WrappedResult> result_promise;
  // Setting this callback is enough to have the result delivered: the test never calls
  // async_get_result. A promise takes one value, so a second call of the callback would throw.
  options.result_callback = [&](const rclcpp_action::ClientGoalHandle<Echo>::WrappedResult & r) {
    result_promise.set_value(r);
  };

  // The label holds a two-byte UTF-8 character, so text beyond ASCII crosses the wire too. The
  // space after \xa9 ends the hex escape, which would otherwise swallow the "a" of "and" as
  // another digit.
  const Echo::Goal goal = action_test::make_echo_goal("a label with \xc3\xa9 and spaces");
  auto goal_future = echo_client_->async_send_goal(goal, options);
  ASSERT_EQ(std::future_status::ready, goal_future.wait_for(kTimeout));
  auto goal_handle = goal_future.get();
  ASSERT_TRUE(goal_handle);

  auto result_future = result_promise.get_future();
  ASSERT_EQ(std::future_status::ready, result_future.wait_for(kTimeout));
  // A std::future gives up its value on the first get(), so the result is kept in a local for the
  // checks below.
  const auto wrapped = result_future.get();
  EXPECT_EQ(rclcpp_action::ResultCode::SUCCEEDED, wrapped.code);
  EXPECT_EQ(goal_handle->get_goal_id(), wrapped.goal_id);
  const Echo::Result & result = *wrapped.result;
  EXPECT_EQ(goal.label, result.label);
  EXPECT_EQ(goal.count, result.count);
  EXPECT_EQ(goal.values, result.values);
  EXPECT_EQ(goal.flag, result.flag);
  EXPECT_EQ(goal.tag, result.tag);
  EXPECT_EQ(goal.deadline.sec, result.deadline.sec);
  EXPECT_EQ(goal.deadline.nanosec, result.deadline.nanosec);
  // The notes are checked against a fixed list in a fixed order, not against a field of the goal.
  EXPECT_EQ((std::vector<std::string>{"first", "", "third note"}), result.notes);
}

TEST_F(TwoProcessTest, RejectedGoalGivesNullHandle)
{
  std::promise<bool> called_with_null;
  rclcpp_action::Client<Echo>::SendGoalOptions options;
  // The callback only records whether the handle was null; the expectation itself runs on the test
  // thread.
  options.goal_response_callback = [&](rclcpp_action::ClientGoalHandle<Echo>::SharedPtr handle) {
    called_with_null.set_value(handle == nullptr);
  };
  auto goal_future = echo_client_->async_send_goal(action_test::make_echo_goal("reject"), options);
  ASSERT_EQ(std::future_status::ready, goal_future.wait_for(kTimeout));
  // A rejection completes the future with a null handle. It neither throws nor leaves the future
  // pending, so callers must test the handle before using it.
  EXPECT_EQ(nullptr, goal_future.get());
  auto called = called_with_null.get_future();
  ASSERT_EQ(std::future_status::ready, called.wait_for(kTimeout));
  EXPECT_TRUE(called.get());
}

TEST_F(TwoProcessTest, AcceptedCancelWhileTheServerGoesOnEndsSucceeded)
{
  // Guards feedbacks, which the callback fills on the executor's thread and the test thread reads
  // at the end.
  std::mutex feedback_mutex;
  std::vector<std::vector<int32_t>> feedbacks;
  rclcpp_action::Client<Fibonacci>::SendGoalOptions options;
  options.feedback_callback = [&](
                                rclcpp_action::ClientGoalHandle<Fibonacci>::SharedPtr,
                                std::shared_ptr<const Fibonacci::Feedback> feedback) {
    std::lock_guard<std::mutex> lock(feedback_mutex);
    feedbacks.push_back(feedback->partial_sequence);
  };
  Fibonacci::Goal goal;
  goal.order = 15;
  auto goal_future = fibonacci_client_->async_send_goal(goal, options);
  ASSERT_EQ(std::future_status::ready, goal_future.wait_for(kTimeout));
  auto goal_handle = goal_future.get();
  ASSERT_TRUE(goal_handle);
  auto result_future = fibonacci_client_->async_get_result(goal_handle);

  auto cancel_future = fibonacci_client_->async_cancel_goal(goal_handle);
  ASSERT_EQ(std::future_status::ready, cancel_future.wait_for(kTimeout));
  // ERROR_NONE says that the cancel request was accepted, not that the goal ended as canceled.
  // get() can be called again below because the client hands out shared futures.
  EXPECT_EQ(CancelGoal::Response::ERROR_NONE, cancel_future.get()->return_code);
  ASSERT_EQ(1u, cancel_future.get()->goals_canceling.size());
  // Wherever the status stream is, it never shows the goal as canceled.
  EXPECT_NE(GoalStatus::STATUS_CANCELED, goal_handle->get_status());

  ASSERT_EQ(std::future_status::ready, result_future.wait_for(kTimeout));
  // The server decides the final state: a goal that was canceling may still finish as succeeded
  // with its full sequence.
  EXPECT_EQ(rclcpp_action::ResultCode::SUCCEEDED, result_future.get().code);
  EXPECT_EQ(action_test::fibonacci(15), result_future.get().result->sequence);

  // Feedback may still arrive after the result, so the lock is held while the vector is examined.
  std::lock_guard<std::mutex> lock(feedback_mutex);
  ASSERT_FALSE(feedbacks.empty());
  // Each partial sequence must be longer than the one before. Sizes 3, 4, 6 pass, so a gap is
  // tolerated, while 4, 4 or 4, 3 fail.
  for (size_t i = 1; i < feedbacks.size(); ++i) {
    EXPECT_LT(feedbacks[i - 1].size(), feedbacks[i].size()) << "feedback out of order";
  }
  const std::vector<int32_t> expected = action_test::fibonacci(15);
  // The last feedback need not be complete, only a prefix of the result: if it holds 9 numbers,
  // they are compared with the first 9 of fibonacci(15).
  EXPECT_EQ(
    std::vector<int32_t>(expected.begin(), expected.begin() + feedbacks.back().size()),
    feedbacks.back());
}

TEST_F(TwoProcessTest, LateJoiningStatusSubscriberSeesTheFinishedGoal)
{
  Fibonacci::Goal goal;
  goal.order = 2;
  auto goal_future = fibonacci_client_->async_send_goal(goal);
  ASSERT_EQ(std::future_status::ready, goal_future.wait_for(kTimeout));
  auto goal_handle = goal_future.get();
  ASSERT_TRUE(goal_handle);
  auto result_future = fibonacci_client_->async_get_result(goal_handle);
  // The goal has to be finished before the late node exists, or that node would not be a late
  // joiner.
  ASSERT_EQ(std::future_status::ready, result_future.wait_for(kTimeout));

  auto late_node = std::make_shared<rclcpp::Node>("late_status_subscriber");
  std::promise<GoalStatusArray> first_array;
  std::once_flag once;
  // Transient local durability makes the writer's retained status reach a reader that joins
  // afterwards. A volatile subscription would wait for a new status message, and no further goal
  // is sent to cause one.
  auto subscription = late_node->create_subscription<GoalStatusArray>(
    "/fibonacci/_action/status", rclcpp::QoS(1).reliable().transient_local(),
    [&](std::shared_ptr<const GoalStatusArray> message) {
      // Another status message would set the promise twice and throw, so only the first is kept.
      std::call_once(once, [&]() { first_array.set_value(*message); });
    });
  action_test::SpinningExecutor late_executor({late_node});
  auto array_future = first_array.get_future();
  ASSERT_EQ(std::future_status::ready, array_future.wait_for(kTimeout));
  const auto array = array_future.get();
  ASSERT_EQ(1u, array.status_list.size());
  EXPECT_EQ(goal_handle->get_goal_id(), array.status_list[0].goal_info.goal_id.uuid);
  EXPECT_EQ(GoalStatus::STATUS_SUCCEEDED, array.status_list[0].status);
}

TEST_F(TwoProcessTest, ServerStoppedDuringAGoalExitsCleanlyAndItsSuccessorServesNewGoals)
{
  Fibonacci::Goal long_goal;
  long_goal.order = 40;
  auto goal_future = fibonacci_client_->async_send_goal(long_goal);
  ASSERT_EQ(std::future_status::ready, goal_future.wait_for(kTimeout));
  ASSERT_TRUE(goal_future.get());

  // The goal's task thread is still running when the server process is told to stop.
  EXPECT_EQ(0, server_process_->stop());

  // The old process has already been stopped, so the two never serve the same action name
  // together; the assignment creates the new object before it destroys the old one.
  server_process_ = std::make_unique<action_test::ServerProcess>();
  auto next_client = rclcpp_action::create_client<Fibonacci>(node_, "/fibonacci");
  ASSERT_TRUE(next_client->wait_for_action_server(kTimeout));
  Fibonacci::Goal short_goal;
  short_goal.order = 3;
  auto next_goal = next_client->async_send_goal(short_goal);
  ASSERT_EQ(std::future_status::ready, next_goal.wait_for(kTimeout));
  auto next_handle = next_goal.get();
  ASSERT_TRUE(next_handle);
  auto result = next_client->async_get_result(next_handle);
  ASSERT_EQ(std::future_status::ready, result.wait_for(kTimeout));
  EXPECT_EQ(action_test::fibonacci(3), result.get().result->sequence);
}

TEST(TwoProcessStartUp, GoalSentBeforeTheServerSpinsIsAnsweredOnceItDoes)
{
  // The discovery wait and the 500 ms check below must both fit into this delay. If discovery
  // takes 1 s, for example, the check ends at about 1.5 s, well before the server spins.
  action_test::ServerProcess server_process({"--spin-after-ms", "3000"});
  auto node = std::make_shared<rclcpp::Node>("early_client");
  auto client = rclcpp_action::create_client<Fibonacci>(node, "/fibonacci");
  action_test::SpinningExecutor executor({node});
  // This succeeds although the server is not spinning yet: discovery needs its endpoints, not its
  // callbacks.
  ASSERT_TRUE(client->wait_for_action_server(kTimeout));
  Fibonacci::Goal goal;
  goal.order = 4;
  auto goal_future = client->async_send_goal(goal);
  // Nothing answers while the server process is still starting up ...
  EXPECT_EQ(std::future_status::timeout, goal_future.wait_for(500ms));
  // ... and the request waits for it instead of being lost.
  ASSERT_EQ(std::future_status::ready, goal_future.wait_for(kTimeout));
  auto goal_handle = goal_future.get();
  ASSERT_TRUE(goal_handle);
  auto result = client->async_get_result(goal_handle);
  ASSERT_EQ(std::future_status::ready, result.wait_for(kTimeout));
  EXPECT_EQ(action_test::fibonacci(4), result.get().result->sequence);
}

}  // namespace
