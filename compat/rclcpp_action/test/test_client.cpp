// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// The action client against a server in the same process: goal responses, feedback, results,
// cancellation, several clients, and what happens to goal handles when the client goes away.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "action_msgs/msg/goal_status.hpp"
#include "action_msgs/srv/cancel_goal.hpp"
#include "action_test_support.hpp"

namespace
{

using action_msgs::msg::GoalStatus;
using action_msgs::srv::CancelGoal;
using action_test::Fibonacci;
using action_test::wait_until;
using ServerHandle = rclcpp_action::ServerGoalHandle<Fibonacci>;
using ClientHandle = rclcpp_action::ClientGoalHandle<Fibonacci>;
using namespace std::chrono_literals;

// Upper limit for each wait on a future or on the server. Waits end as soon as the awaited thing
// happens, so only a failing test takes this long.
constexpr auto kTimeout = 10s;

// The server finishes a goal only when the test says so, so every step can be observed.
class ActionClientTest : public ::testing::Test
{
protected:
  // Builds server and client on separate nodes, then spins both on one multi-threaded executor.
  // The server callbacks therefore run on executor threads while the test body runs on its own,
  // which is why the members they touch are atomic or locked. Waiting for the server last means no
  // test sends a goal before discovery is done; if that wait fails, gtest skips the test body.
  void SetUp() override
  {
    server_node_ = std::make_shared<rclcpp::Node>("fibonacci_server_node");
    client_node_ = std::make_shared<rclcpp::Node>("fibonacci_client_node");
    server_ = rclcpp_action::create_server<Fibonacci>(
      server_node_, "fibonacci",
      [](const rclcpp_action::GoalUUID &, std::shared_ptr<const Fibonacci::Goal> goal) {
        // Only negative orders are refused, which gives the tests a simple way to provoke a
        // rejection.
        return goal->order < 0 ? rclcpp_action::GoalResponse::REJECT
                               : rclcpp_action::GoalResponse::ACCEPT_AND_EXECUTE;
      },
      [this](std::shared_ptr<ServerHandle>) {
        // Counts callback calls, not request messages: one cancel-all that hits two goals adds 2.
        ++cancel_requests_;
        return rclcpp_action::CancelResponse::ACCEPT;
      },
      [this](std::shared_ptr<ServerHandle> goal_handle) {
        // Storing the handle is all that happens on acceptance; the goal stays active until a test
        // calls finish() or canceled() on it.
        std::lock_guard<std::mutex> lock(mutex_);
        server_handles_.push_back(goal_handle);
      });
    client_ = rclcpp_action::create_client<Fibonacci>(client_node_, "fibonacci");
    executor_ = std::make_unique<action_test::SpinningExecutor>(
      std::vector<rclcpp::Node::SharedPtr>{server_node_, client_node_});
    ASSERT_TRUE(client_->wait_for_action_server(kTimeout));
  }

  // Stops spinning before the members go. The counter, the mutex and the handle list are declared
  // after executor_ and so are destroyed before it; without this reset a late callback could still
  // touch them.
  void TearDown() override { executor_.reset(); }

  Fibonacci::Goal goal(int32_t order)
  {
    Fibonacci::Goal goal;
    goal.order = order;
    return goal;
  }

  // Waits until the server has accepted `count` goals and returns the last of these: count 2 gives
  // server_handles_[1]. Handles are never removed, so the number counts from the start of the
  // test. On timeout it records a failure and returns null, which callers have to check.
  std::shared_ptr<ServerHandle> wait_for_server_handle(size_t count = 1)
  {
    if (!wait_until([&]() {
          std::lock_guard<std::mutex> lock(mutex_);
          return server_handles_.size() >= count;
        })) {
      // ADD_FAILURE instead of an ASSERT, because gtest's fatal assertions can only be used in
      // functions returning void.
      ADD_FAILURE() << "the server did not accept goal " << count;
      return nullptr;
    }
    // Locked anew, since the lock in the polling lambda ends with each poll. The list may have
    // grown in between, but entry count - 1 stays where it is.
    std::lock_guard<std::mutex> lock(mutex_);
    return server_handles_[count - 1];
  }

  // Null means either that the server rejected the goal or that no response came in time; only the
  // second also records a failure.
  ClientHandle::SharedPtr send_and_wait(
    const Fibonacci::Goal & fibonacci_goal,
    const rclcpp_action::Client<Fibonacci>::SendGoalOptions & options = {})
  {
    auto future = client_->async_send_goal(fibonacci_goal, options);
    if (future.wait_for(kTimeout) != std::future_status::ready) {
      ADD_FAILURE() << "no goal response";
      return nullptr;
    }
    return future.get();
  }

  // Computes the result from the goal's own order, so any handle can be finished without knowing
  // which client sent it. Being static, it can run on other threads without the fixture.
  static void finish(const std::shared_ptr<ServerHandle> & goal_handle)
  {
    auto result = std::make_shared<Fibonacci::Result>();
    result->sequence = action_test::fibonacci(goal_handle->get_goal()->order);
    goal_handle->succeed(result);
  }

  rclcpp::Node::SharedPtr server_node_;
  rclcpp::Node::SharedPtr client_node_;
  rclcpp_action::Server<Fibonacci>::SharedPtr server_;
  rclcpp_action::Client<Fibonacci>::SharedPtr client_;
  std::unique_ptr<action_test::SpinningExecutor> executor_;

  std::atomic<int> cancel_requests_{0};
  // Guards server_handles_, which executor threads append to while the test thread reads it.
  std::mutex mutex_;
  std::vector<std::shared_ptr<ServerHandle>> server_handles_;
};

TEST_F(ActionClientTest, RejectedGoalGivesNullToTheCallbackAndTheFuture)
{
  // The callback writes through a reference to this promise, so the test must not return before
  // the callback has run; waiting on its future below ensures that.
  std::promise<ClientHandle::SharedPtr> seen;
  rclcpp_action::Client<Fibonacci>::SendGoalOptions options;
  options.goal_response_callback = [&seen](ClientHandle::SharedPtr goal_handle) {
    seen.set_value(goal_handle);
  };
  auto handle = send_and_wait(goal(-1), options);
  EXPECT_EQ(nullptr, handle);
  // The callback and the goal future need not complete at the same moment, so the callback gets
  // its own wait.
  auto seen_future = seen.get_future();
  ASSERT_EQ(std::future_status::ready, seen_future.wait_for(kTimeout));
  EXPECT_EQ(nullptr, seen_future.get());
  // Handing the null handle back is an error the client names, not a crash.
  using rclcpp_action::exceptions::UnknownGoalHandleError;
  EXPECT_THROW(client_->async_get_result(handle), UnknownGoalHandleError);
  EXPECT_THROW(client_->async_cancel_goal(handle), UnknownGoalHandleError);
}

// Records each callback in one list, in order of arrival, and compares the whole list at the end.
// That checks both the order and that no callback came twice.
TEST_F(ActionClientTest, AcceptedGoalDeliversFeedbackThenTheResult)
{
  std::mutex seen_mutex;
  std::vector<std::string> events;
  std::vector<std::vector<int32_t>> feedbacks;
  std::promise<ClientHandle::WrappedResult> result_promise;
  rclcpp_action::Client<Fibonacci>::SendGoalOptions options;
  options.goal_response_callback = [&](ClientHandle::SharedPtr goal_handle) {
    std::lock_guard<std::mutex> lock(seen_mutex);
    events.push_back(goal_handle ? "accepted" : "rejected");
  };
  options.feedback_callback =
    [&](ClientHandle::SharedPtr, const std::shared_ptr<const Fibonacci::Feedback> feedback) {
      std::lock_guard<std::mutex> lock(seen_mutex);
      events.push_back("feedback");
      feedbacks.push_back(feedback->partial_sequence);
    };
  options.result_callback = [&](const ClientHandle::WrappedResult & result) {
    {
      // The event is recorded before the promise is fulfilled, so that a test thread woken by the
      // promise finds "result" already in the list. The inner block frees the mutex before that.
      std::lock_guard<std::mutex> lock(seen_mutex);
      events.push_back("result");
    }
    result_promise.set_value(result);
  };

  auto client_handle = send_and_wait(goal(4), options);
  ASSERT_TRUE(client_handle);
  EXPECT_TRUE(client_handle->is_feedback_aware());
  auto server_handle = wait_for_server_handle();
  ASSERT_TRUE(server_handle);
  EXPECT_EQ(server_handle->get_goal_id(), client_handle->get_goal_id());

  auto feedback = std::make_shared<Fibonacci::Feedback>();
  for (int32_t number : action_test::fibonacci(3)) {
    // One message grows from step to step, so the client should see {0}, then {0, 1}, then {0, 1,
    // 1}.
    feedback->partial_sequence.push_back(number);
    server_handle->publish_feedback(feedback);
    // Waiting for each message before publishing the next keeps the recorded order definite and
    // stops a fast series from overtaking the executor's threads.
    ASSERT_TRUE(wait_until([&]() {
      std::lock_guard<std::mutex> lock(seen_mutex);
      return feedbacks.size() == feedback->partial_sequence.size();
    }));
  }
  finish(server_handle);

  auto result_future = result_promise.get_future();
  ASSERT_EQ(std::future_status::ready, result_future.wait_for(kTimeout));
  const auto result = result_future.get();
  EXPECT_EQ(rclcpp_action::ResultCode::SUCCEEDED, result.code);
  EXPECT_EQ(client_handle->get_goal_id(), result.goal_id);
  EXPECT_EQ(action_test::fibonacci(4), result.result->sequence);
  EXPECT_EQ(GoalStatus::STATUS_SUCCEEDED, client_handle->get_status());
  // A result callback makes the client ask for the result as soon as the goal is accepted.
  EXPECT_TRUE(client_handle->is_result_aware());

  // Callbacks on executor threads write these lists under the same mutex, so the final comparison
  // takes it too.
  std::lock_guard<std::mutex> lock(seen_mutex);
  EXPECT_EQ(
    (std::vector<std::string>{"accepted", "feedback", "feedback", "feedback", "result"}), events);
  EXPECT_EQ((std::vector<std::vector<int32_t>>{{0}, {0, 1}, {0, 1, 1}}), feedbacks);
}

// No result callback is given, so the client does not ask for the result by itself. The request is
// sent only after the goal has ended and has to be answered from the server's stored result.
TEST_F(ActionClientTest, ResultAskedForAfterTheGoalEndedStillArrives)
{
  auto client_handle = send_and_wait(goal(6));
  ASSERT_TRUE(client_handle);
  EXPECT_FALSE(client_handle->is_result_aware());
  finish(wait_for_server_handle());
  // The status topic tells the client that the goal is over before it asks for the result.
  ASSERT_TRUE(
    wait_until([&]() { return client_handle->get_status() == GoalStatus::STATUS_SUCCEEDED; }));

  auto result_future = client_->async_get_result(client_handle);
  ASSERT_EQ(std::future_status::ready, result_future.wait_for(kTimeout));
  EXPECT_EQ(rclcpp_action::ResultCode::SUCCEEDED, result_future.get().code);
  // The future is shared, so get() may be called again for the same result.
  EXPECT_EQ(action_test::fibonacci(6), result_future.get().result->sequence);
  // Once the result is in, the client forgets the goal.
  EXPECT_TRUE(wait_until([&]() {
    try {
      client_->async_cancel_goal(client_handle);
      return false;
    } catch (const rclcpp_action::exceptions::UnknownGoalHandleError & error) {
      return std::string("Goal handle is not known to this client.") == error.what();
    }
  }));
}

// Accepting a cancel request only moves the goal to CANCELING; the server's own code decides how
// it ends. From there succeed() is still allowed, and the client must then see SUCCEEDED and the
// full sequence.
TEST_F(ActionClientTest, AcceptedCancelDoesNotStopAServerThatGoesOnToSucceed)
{
  auto client_handle = send_and_wait(goal(5));
  ASSERT_TRUE(client_handle);
  // Requested while the goal is still active, so the server has to hold this request back until
  // finish().
  auto result_future = client_->async_get_result(client_handle);
  auto server_handle = wait_for_server_handle();
  ASSERT_TRUE(server_handle);

  auto cancel_future = client_->async_cancel_goal(client_handle);
  ASSERT_EQ(std::future_status::ready, cancel_future.wait_for(kTimeout));
  const auto cancel_response = cancel_future.get();
  EXPECT_EQ(CancelGoal::Response::ERROR_NONE, cancel_response->return_code);
  ASSERT_EQ(1u, cancel_response->goals_canceling.size());
  EXPECT_EQ(client_handle->get_goal_id(), cancel_response->goals_canceling[0].goal_id.uuid);
  EXPECT_TRUE(server_handle->is_canceling());
  // The status arrives on its own topic, independently of the cancel response, so it may lag
  // behind and is polled.
  ASSERT_TRUE(
    wait_until([&]() { return client_handle->get_status() == GoalStatus::STATUS_CANCELING; }));

  finish(server_handle);
  ASSERT_EQ(std::future_status::ready, result_future.wait_for(kTimeout));
  EXPECT_EQ(rclcpp_action::ResultCode::SUCCEEDED, result_future.get().code);
  EXPECT_EQ(action_test::fibonacci(5), result_future.get().result->sequence);
}

// Both clients listen to the same action, so each must pick out what belongs to its own goals.
// Only the second client's goal gets feedback, and the first client's counter has to stay at zero.
TEST_F(ActionClientTest, TwoClientsOnOneServerEachGetTheirOwnFeedbackAndResult)
{
  auto other_node = std::make_shared<rclcpp::Node>("second_client_node");
  auto other_client = rclcpp_action::create_client<Fibonacci>(other_node, "fibonacci");
  // The second client gets its own executor, since the fixture's executor only spins the two
  // fixture nodes.
  action_test::SpinningExecutor other_executor({other_node});
  ASSERT_TRUE(other_client->wait_for_action_server(kTimeout));

  std::atomic<int> first_feedback{0};
  std::atomic<int> second_feedback{0};
  rclcpp_action::Client<Fibonacci>::SendGoalOptions first_options;
  first_options.feedback_callback = [&](ClientHandle::SharedPtr, auto) { ++first_feedback; };
  rclcpp_action::Client<Fibonacci>::SendGoalOptions second_options;
  second_options.feedback_callback = [&](ClientHandle::SharedPtr, auto) { ++second_feedback; };

  auto first_future = client_->async_send_goal(goal(3), first_options);
  auto second_future = other_client->async_send_goal(goal(7), second_options);
  ASSERT_EQ(std::future_status::ready, first_future.wait_for(kTimeout));
  ASSERT_EQ(std::future_status::ready, second_future.wait_for(kTimeout));
  auto first_handle = first_future.get();
  auto second_handle = second_future.get();
  ASSERT_TRUE(first_handle && second_handle);
  EXPECT_NE(first_handle->get_goal_id(), second_handle->get_goal_id());
  auto first_results = client_->async_get_result(first_handle);
  auto second_results = other_client->async_get_result(second_handle);

  ASSERT_TRUE(wait_for_server_handle(2));
  std::vector<std::shared_ptr<ServerHandle>> handles;
  {
    // Copied under the lock so that the loops below can publish and finish without holding it.
    std::lock_guard<std::mutex> lock(mutex_);
    handles = server_handles_;
  }
  for (const auto & server_handle : handles) {
    // The two goals may reach the server in either order, so the handle is found by goal id and
    // not by position.
    if (server_handle->get_goal_id() == second_handle->get_goal_id()) {
      server_handle->publish_feedback(std::make_shared<Fibonacci::Feedback>());
    }
  }
  ASSERT_TRUE(wait_until([&]() { return second_feedback.load() == 1; }));
  for (const auto & server_handle : handles) {
    finish(server_handle);
  }
  ASSERT_EQ(std::future_status::ready, first_results.wait_for(kTimeout));
  ASSERT_EQ(std::future_status::ready, second_results.wait_for(kTimeout));
  EXPECT_EQ(action_test::fibonacci(3), first_results.get().result->sequence);
  EXPECT_EQ(action_test::fibonacci(7), second_results.get().result->sequence);
  // Checked last, after the first client has received its result, which leaves time for wrongly
  // delivered feedback to show up.
  EXPECT_EQ(0, first_feedback.load());
}

// Sends all goals without waiting in between, then ends them from one thread each. Results are
// matched by the client's futures, so the order in which the server accepted or finished the goals
// does not matter.
TEST_F(ActionClientTest, ManyGoalsFinishedAtOnceFromTheirOwnThreadsAllReachTheClient)
{
  // Within the services' history depth (10): a longer burst may lose requests, as in ROS 2.
  constexpr int kGoals = 8;
  std::vector<std::shared_future<ClientHandle::SharedPtr>> goal_futures;
  for (int i = 0; i < kGoals; ++i) {
    // With 8 goals the orders run from 0 to 7; order 0 covers the empty sequence.
    goal_futures.push_back(client_->async_send_goal(goal(i % 10)));
  }
  std::vector<std::shared_future<ClientHandle::WrappedResult>> results;
  for (auto & goal_future : goal_futures) {
    ASSERT_EQ(std::future_status::ready, goal_future.wait_for(kTimeout));
    ASSERT_TRUE(goal_future.get());
    // Not waited for, so some requests may reach the server before their goal ends and be
    // deferred, while others come later and get the stored result.
    results.push_back(client_->async_get_result(goal_future.get()));
  }
  ASSERT_TRUE(wait_for_server_handle(kGoals));
  std::vector<std::shared_ptr<ServerHandle>> handles;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    handles = server_handles_;
  }
  // As the task center's task threads do, while result requests are still coming in.
  std::vector<std::thread> finishers;
  for (const auto & server_handle : handles) {
    finishers.emplace_back([server_handle]() { finish(server_handle); });
  }
  // A std::thread must be joined before it is destroyed, otherwise the program terminates.
  for (auto & finisher : finishers) {
    finisher.join();
  }
  for (int i = 0; i < kGoals; ++i) {
    ASSERT_EQ(std::future_status::ready, results[i].wait_for(kTimeout)) << "goal " << i;
    EXPECT_EQ(rclcpp_action::ResultCode::SUCCEEDED, results[i].get().code) << "goal " << i;
    // Each order gives a sequence of a different length, so a result delivered to the wrong goal
    // would be noticed.
    EXPECT_EQ(action_test::fibonacci(i % 10), results[i].get().result->sequence) << "goal " << i;
  }
}

TEST_F(ActionClientTest, CancelAllGoalsReachesEveryGoalOfTheServer)
{
  auto first = send_and_wait(goal(1));
  auto second = send_and_wait(goal(2));
  ASSERT_TRUE(first && second);
  // Both goals must be in the server's table and still active, or the count of 2 below would not
  // be certain.
  ASSERT_TRUE(wait_for_server_handle(2));
  auto cancel_future = client_->async_cancel_all_goals();
  ASSERT_EQ(std::future_status::ready, cancel_future.wait_for(kTimeout));
  EXPECT_EQ(CancelGoal::Response::ERROR_NONE, cancel_future.get()->return_code);
  EXPECT_EQ(2u, cancel_future.get()->goals_canceling.size());
  // One request message, but the server asks its cancel callback once for each goal.
  EXPECT_EQ(2, cancel_requests_.load());
}

// The server takes ready goal requests before cancel requests, as rclcpp_action's server does:
// a cancel-all sent right behind a goal, without waiting for its response, cancels that goal.
TEST_F(ActionClientTest, CancelAllSentRightBehindAGoalCancelsIt)
{
  // The order under test depends on timing, so a single pass could succeed by luck; many rounds
  // make a wrong order likely to show.
  constexpr int kRounds = 40;
  for (int round = 1; round <= kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    auto goal_future = client_->async_send_goal(goal(3));
    // Deliberately sent without waiting for the goal response, so that both requests can be
    // pending at the server together.
    auto cancel_future = client_->async_cancel_all_goals();
    ASSERT_EQ(std::future_status::ready, goal_future.wait_for(kTimeout));
    ASSERT_EQ(std::future_status::ready, cancel_future.wait_for(kTimeout));
    const auto cancel_response = cancel_future.get();
    EXPECT_EQ(CancelGoal::Response::ERROR_NONE, cancel_response->return_code);
    // Exactly one, because the goals of earlier rounds have ended: they may still be in the table
    // but are no longer cancelable.
    ASSERT_EQ(1u, cancel_response->goals_canceling.size());

    const auto client_handle = goal_future.get();
    ASSERT_TRUE(client_handle);
    EXPECT_EQ(client_handle->get_goal_id(), cancel_response->goals_canceling[0].goal_id.uuid);
    auto result_future = client_->async_get_result(client_handle);
    // Handles add up over the rounds, so round 3 needs the third one.
    const auto server_handle = wait_for_server_handle(static_cast<size_t>(round));
    ASSERT_TRUE(server_handle);
    ASSERT_TRUE(server_handle->is_canceling());
    // Ends the goal so that the next round's cancel-all does not select it again.
    server_handle->canceled(std::make_shared<Fibonacci::Result>());
    ASSERT_EQ(std::future_status::ready, result_future.wait_for(kTimeout));
    EXPECT_EQ(rclcpp_action::ResultCode::CANCELED, result_future.get().code);
  }
  // One callback call per round, 40 in total; a higher number would mean that goals of earlier
  // rounds were asked about again.
  EXPECT_EQ(kRounds, cancel_requests_.load());
}

// The server never finishes this goal, so only the client's destruction can complete the pending
// result future. It must do so with an exception instead of leaving the waiter hanging, and the
// handle that the test still holds must fall back to an unknown status.
TEST_F(ActionClientTest, DestroyedClientInvalidatesItsGoalHandles)
{
  auto client_handle = send_and_wait(goal(2));
  ASSERT_TRUE(client_handle);
  auto result_future = client_->async_get_result(client_handle);
  ASSERT_TRUE(wait_for_server_handle());
  // Drops the fixture's pointer while the result request is still open; the node and the executor
  // keep running.
  client_.reset();
  ASSERT_EQ(std::future_status::ready, result_future.wait_for(kTimeout));
  EXPECT_THROW(result_future.get(), rclcpp_action::exceptions::UnawareGoalHandleError);
  EXPECT_EQ(GoalStatus::STATUS_UNKNOWN, client_handle->get_status());
}

TEST_F(ActionClientTest, WaitForActionServerTimesOutWithoutAServer)
{
  auto lonely = rclcpp_action::create_client<Fibonacci>(client_node_, "nobody_serves_this");
  EXPECT_FALSE(lonely->action_server_is_ready());
  // A steady clock, so that an adjustment of the system time cannot distort the measured wait.
  const auto before = std::chrono::steady_clock::now();
  EXPECT_FALSE(lonely->wait_for_action_server(200ms));
  // Makes sure the call used up its whole timeout instead of giving up early.
  EXPECT_GE(std::chrono::steady_clock::now() - before, 200ms);
  // Same node, but the name that is served: this shows that the failures above come from the
  // missing server and not from discovery in general.
  EXPECT_TRUE(client_->action_server_is_ready());
}

}  // namespace
