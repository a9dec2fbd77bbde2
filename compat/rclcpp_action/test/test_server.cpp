// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// The action server as rcl_action and rclcpp_action behave, seen from the wire: raw service
// clients and subscriptions on the action's endpoints talk to it.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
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
using action_test::Fibonacci;
using action_test::wait_until;
using GoalHandle = rclcpp_action::ServerGoalHandle<Fibonacci>;
using SendGoal = Fibonacci::Impl::SendGoalService;
using GetResult = Fibonacci::Impl::GetResultService;
using FeedbackMessage = Fibonacci::Impl::FeedbackMessage;
using namespace std::chrono_literals;

// Upper bound for waits that are expected to succeed. They return as soon as the answer arrives,
// so a generous value costs time only in a failing run. Checks that nothing arrives use short
// waits of their own, between 0 and 500 ms.
constexpr auto kResponseTimeout = 10s;

// Distinct values of `n` give distinct ids. The two fixed non-zero bytes keep even `goal_id(0)`
// different from the zero id that the cancel tests send to address every goal.
rclcpp_action::GoalUUID goal_id(uint8_t n)
{
  rclcpp_action::GoalUUID uuid{};
  uuid[0] = n;
  uuid[7] = 0x5a;
  uuid[15] = 0xc3;
  return uuid;
}

// Joins both fields into one number so that stamps can be compared with plain operators: 2 s and 5
// ns give 2000000005.
int64_t nanoseconds(const builtin_interfaces::msg::Time & stamp)
{
  return static_cast<int64_t>(stamp.sec) * 1000000000LL + stamp.nanosec;
}

// Holds an action server on one node and raw clients and subscriptions on another, both spun by
// one executor. A test first sets the response fields it needs, then calls start(), then sends
// requests from its own thread. The server and subscription callbacks run while that thread waits,
// and leave goal handles, status arrays and feedback in the vectors guarded by mutex_. The helpers
// turn these asynchronous exchanges into blocking calls, except request_result(), which hands back
// the future.
class ActionServerTest : public ::testing::Test
{
protected:
  // Creates the nodes only. The server is left to start() so that a test can still choose callback
  // responses and options.
  void SetUp() override
  {
    server_node_ = std::make_shared<rclcpp::Node>("action_server_node");
    wire_node_ = std::make_shared<rclcpp::Node>("action_wire_node");
  }

  // Drops the executor while the rest of the fixture is still alive. Members are destroyed in
  // reverse order of declaration, so without this the vectors and mutex_ used by the callbacks
  // would go before the executor that runs them.
  void TearDown() override { executor_.reset(); }

  // Creates the server on /fibonacci with the fixture's callbacks and the raw endpoints, then
  // starts spinning.
  void start(const rcl_action_server_options_t & options = rcl_action_server_get_default_options())
  {
    server_ = rclcpp_action::create_server<Fibonacci>(
      server_node_, "/fibonacci",
      [this](const rclcpp_action::GoalUUID &, std::shared_ptr<const Fibonacci::Goal>) {
        // Counts the times the server asks about a goal, which lets a test prove that a request
        // was settled without this callback.
        ++goal_callbacks_;
        return goal_response_;
      },
      [this](std::shared_ptr<GoalHandle> goal_handle) {
        // A decider, when set, takes precedence over the fixed cancel_response_ and can answer
        // differently for each goal.
        return cancel_decider_ ? cancel_decider_(goal_handle) : cancel_response_;
      },
      [this](std::shared_ptr<GoalHandle> goal_handle) {
        // When handles are not kept, the shared pointer dies as this callback returns and nothing
        // in the fixture holds the goal any more.
        if (keep_handles_) {
          std::lock_guard<std::mutex> lock(mutex_);
          handles_.push_back(goal_handle);
        }
      },
      options);

    send_goal_ = wire_node_->create_client<SendGoal>("/fibonacci/_action/send_goal");
    get_result_ = wire_node_->create_client<GetResult>("/fibonacci/_action/get_result");
    cancel_goal_ = wire_node_->create_client<CancelGoal>("/fibonacci/_action/cancel_goal");
    // Transient local durability lets this subscription receive the last status array even if it
    // is matched after the publication. Each array received is appended, so statuses_ is a history
    // whose last element is the newest.
    status_ = wire_node_->create_subscription<GoalStatusArray>(
      "/fibonacci/_action/status", rclcpp::QoS(10).reliable().transient_local(),
      [this](std::shared_ptr<const GoalStatusArray> message) {
        std::lock_guard<std::mutex> lock(mutex_);
        statuses_.push_back(*message);
      });
    feedback_ = wire_node_->create_subscription<FeedbackMessage>(
      "/fibonacci/_action/feedback", 10, [this](std::shared_ptr<const FeedbackMessage> message) {
        std::lock_guard<std::mutex> lock(mutex_);
        feedbacks_.push_back(*message);
      });

    // Created after the server, clients and subscriptions, and given both nodes, so requests and
    // their responses are served without the test thread spinning anything.
    executor_ = std::make_unique<action_test::SpinningExecutor>(
      std::vector<rclcpp::Node::SharedPtr>{server_node_, wire_node_});
    // Waits for discovery of the three services, since a request sent before the server is matched
    // might get no answer. The topics are not covered by these waits.
    ASSERT_TRUE(send_goal_->wait_for_service(kResponseTimeout));
    ASSERT_TRUE(get_result_->wait_for_service(kResponseTimeout));
    ASSERT_TRUE(cancel_goal_->wait_for_service(kResponseTimeout));
  }

  // Blocks until the server accepts or rejects the goal. A rejection is a normal response with
  // `accepted` false; a null pointer means that no response came in time, and the failure is then
  // already recorded.
  SendGoal::Response::SharedPtr send_goal(const rclcpp_action::GoalUUID & uuid, int32_t order = 5)
  {
    auto request = std::make_shared<SendGoal::Request>();
    request->goal_id.uuid = uuid;
    request->goal.order = order;
    auto future = send_goal_->async_send_request(request).future.share();
    if (future.wait_for(kResponseTimeout) != std::future_status::ready) {
      ADD_FAILURE() << "no send_goal response";
      return nullptr;
    }
    return future.get();
  }

  // Sends a goal and waits until the accepted callback has its handle.
  std::shared_ptr<GoalHandle> accept_goal(const rclcpp_action::GoalUUID & uuid)
  {
    // Taken before sending, because the accepted callback may run before this thread sees the
    // response. With two handles stored, the wait below ends at the third.
    const size_t before = handle_count();
    auto response = send_goal(uuid);
    if (!response || !response->accepted) {
      ADD_FAILURE() << "goal not accepted";
      return nullptr;
    }
    if (!wait_until([&]() { return handle_count() > before; })) {
      ADD_FAILURE() << "accepted callback not called";
      return nullptr;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    // The last handle belongs to this goal as long as a test sends its goals one after another.
    // The method also relies on keep_handles_ being true, otherwise the wait above times out.
    return handles_.back();
  }

  // Returns without waiting, so a test can check that a request stays open while the goal runs.
  std::shared_future<GetResult::Response::SharedPtr> request_result(
    const rclcpp_action::GoalUUID & uuid)
  {
    auto request = std::make_shared<GetResult::Request>();
    request->goal_id.uuid = uuid;
    // A shared future allows get() to be called repeatedly, which the tests do to read the status
    // and then the result. A plain std::future gives its value once.
    return get_result_->async_send_request(request).future.share();
  }

  // The two arguments select the goals together. An id with the default zero stamp names one goal,
  // a zero id with a zero stamp means every goal, and an id with a stamp means the goals accepted
  // up to that time plus the named one.
  CancelGoal::Response::SharedPtr cancel(
    const rclcpp_action::GoalUUID & uuid,
    const builtin_interfaces::msg::Time & stamp = builtin_interfaces::msg::Time())
  {
    auto request = std::make_shared<CancelGoal::Request>();
    request->goal_info.goal_id.uuid = uuid;
    request->goal_info.stamp = stamp;
    auto future = cancel_goal_->async_send_request(request).future.share();
    if (future.wait_for(kResponseTimeout) != std::future_status::ready) {
      ADD_FAILURE() << "no cancel_goal response";
      return nullptr;
    }
    return future.get();
  }

  // Takes the lock because the accepted callback appends from the executor's side. Callers must
  // not hold mutex_, which is not recursive.
  size_t handle_count()
  {
    std::lock_guard<std::mutex> lock(mutex_);
    return handles_.size();
  }

  // The state of `uuid` in the newest status array, or -1 when it is not listed.
  int latest_status(const rclcpp_action::GoalUUID & uuid)
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // No array has arrived yet. The result is the same -1 as for an unlisted goal, a value that no
    // GoalStatus constant has, so a polling caller simply tries again.
    if (statuses_.empty()) {
      return -1;
    }
    for (const auto & status : statuses_.back().status_list) {
      if (status.goal_info.goal_id.uuid == uuid) {
        return status.status;
      }
    }
    return -1;
  }

  // Polls the newest array only, so a state that is quickly replaced can be missed here;
  // status_history() looks through the older arrays too. False means that the wait ran out.
  bool wait_for_status(const rclcpp_action::GoalUUID & uuid, int8_t status)
  {
    return wait_until([&]() { return latest_status(uuid) == status; });
  }

  // Every state `uuid` had in the status arrays received, without repeats.
  std::vector<int> status_history(const rclcpp_action::GoalUUID & uuid)
  {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<int> history;
    for (const auto & array : statuses_) {
      for (const auto & status : array.status_list) {
        // An array lists the other goals as well, so a change in one of them repeats this goal's
        // state. Only a repeat directly after the same state is dropped: EXECUTING, EXECUTING,
        // CANCELING becomes EXECUTING, CANCELING.
        if (
          status.goal_info.goal_id.uuid == uuid &&
          (history.empty() || history.back() != status.status)) {
          history.push_back(status.status);
        }
      }
    }
    return history;
  }

  // The acceptance stamp the server reports for `uuid`.
  builtin_interfaces::msg::Time stamp_of(const rclcpp_action::GoalUUID & uuid)
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Needs at least one received array, since back() on an empty vector is undefined. Call it
    // after wait_for_status() has seen a goal that is listed together with `uuid`.
    for (const auto & status : statuses_.back().status_list) {
      if (status.goal_info.goal_id.uuid == uuid) {
        return status.goal_info.stamp;
      }
    }
    ADD_FAILURE() << "goal not in the status array";
    return builtin_interfaces::msg::Time();
  }

  // Static, so that a cancel decider can build a result without capturing the fixture.
  static Fibonacci::Result::SharedPtr result_of(std::vector<int32_t> sequence)
  {
    auto result = std::make_shared<Fibonacci::Result>();
    result->sequence = std::move(sequence);
    return result;
  }

  rclcpp::Node::SharedPtr server_node_;
  rclcpp::Node::SharedPtr wire_node_;
  rclcpp_action::Server<Fibonacci>::SharedPtr server_;
  rclcpp::Client<SendGoal>::SharedPtr send_goal_;
  rclcpp::Client<GetResult>::SharedPtr get_result_;
  rclcpp::Client<CancelGoal>::SharedPtr cancel_goal_;
  rclcpp::Subscription<GoalStatusArray>::SharedPtr status_;
  rclcpp::Subscription<FeedbackMessage>::SharedPtr feedback_;
  std::unique_ptr<action_test::SpinningExecutor> executor_;

  // The response fields, cancel_decider_ and keep_handles_ are read inside server callbacks
  // without a lock. Set them before start(), while no callback can be running.
  rclcpp_action::GoalResponse goal_response_{rclcpp_action::GoalResponse::ACCEPT_AND_EXECUTE};
  rclcpp_action::CancelResponse cancel_response_{rclcpp_action::CancelResponse::ACCEPT};
  std::function<rclcpp_action::CancelResponse(std::shared_ptr<GoalHandle>)> cancel_decider_;
  bool keep_handles_{true};
  // Atomic because a server callback increments it while the test thread reads it.
  std::atomic<int> goal_callbacks_{0};

  // Guards the three vectors below, which callbacks fill while the test thread reads them.
  std::mutex mutex_;
  std::vector<std::shared_ptr<GoalHandle>> handles_;
  std::vector<GoalStatusArray> statuses_;
  std::vector<FeedbackMessage> feedbacks_;
};

TEST_F(ActionServerTest, StatusArrayIsPublishedOnEveryStateChange)
{
  start();
  const auto uuid = goal_id(1);
  auto goal_handle = accept_goal(uuid);
  ASSERT_TRUE(goal_handle);
  // Accepted for execution: the first status already says EXECUTING.
  ASSERT_TRUE(wait_for_status(uuid, GoalStatus::STATUS_EXECUTING));
  EXPECT_TRUE(goal_handle->is_executing());

  auto cancel_response = cancel(uuid);
  ASSERT_TRUE(cancel_response);
  ASSERT_TRUE(wait_for_status(uuid, GoalStatus::STATUS_CANCELING));
  EXPECT_TRUE(goal_handle->is_canceling());

  // A goal in CANCELING may still succeed: an accepted cancel request does not force the outcome
  // to CANCELED.
  goal_handle->succeed(result_of({0, 1}));
  ASSERT_TRUE(wait_for_status(uuid, GoalStatus::STATUS_SUCCEEDED));
  EXPECT_FALSE(goal_handle->is_active());
  // Compares the whole sequence, so an extra state such as an initial ACCEPTED, or a missing one,
  // fails the test.
  EXPECT_EQ(
    (std::vector<int>{
      GoalStatus::STATUS_EXECUTING, GoalStatus::STATUS_CANCELING, GoalStatus::STATUS_SUCCEEDED}),
    status_history(uuid));
}

TEST_F(ActionServerTest, DeferredGoalStaysAcceptedUntilExecuteIsCalled)
{
  goal_response_ = rclcpp_action::GoalResponse::ACCEPT_AND_DEFER;
  start();
  const auto uuid = goal_id(2);
  auto goal_handle = accept_goal(uuid);
  ASSERT_TRUE(goal_handle);
  ASSERT_TRUE(wait_for_status(uuid, GoalStatus::STATUS_ACCEPTED));
  // Active covers a goal that has been accepted but not started, so the two checks together tell
  // ACCEPTED from EXECUTING.
  EXPECT_TRUE(goal_handle->is_active());
  EXPECT_FALSE(goal_handle->is_executing());

  goal_handle->execute();
  ASSERT_TRUE(wait_for_status(uuid, GoalStatus::STATUS_EXECUTING));
  // Possible only after execute(); ending a goal that is still ACCEPTED raises an error.
  goal_handle->abort(result_of({}));
  ASSERT_TRUE(wait_for_status(uuid, GoalStatus::STATUS_ABORTED));
}

TEST_F(ActionServerTest, LateJoiningSubscriberGetsTheCurrentStatusArray)
{
  start();
  const auto first = goal_id(3);
  const auto second = goal_id(4);
  auto first_handle = accept_goal(first);
  auto second_handle = accept_goal(second);
  ASSERT_TRUE(first_handle && second_handle);
  first_handle->succeed(result_of({0}));
  // Makes sure that the array with the final state is out before the late subscriber exists.
  // Otherwise it could receive an older array first and the count below would differ.
  ASSERT_TRUE(wait_for_status(first, GoalStatus::STATUS_SUCCEEDED));

  auto late_node = std::make_shared<rclcpp::Node>("late_status_node");
  std::mutex late_mutex;
  std::vector<GoalStatusArray> late_arrays;
  auto late_subscription = late_node->create_subscription<GoalStatusArray>(
    "/fibonacci/_action/status", rclcpp::QoS(10).reliable().transient_local(),
    [&](std::shared_ptr<const GoalStatusArray> message) {
      std::lock_guard<std::mutex> lock(late_mutex);
      late_arrays.push_back(*message);
    });
  // Declared after the mutex and vector that its callback uses, so it is destroyed before them
  // when the test ends.
  action_test::SpinningExecutor late_executor({late_node});
  ASSERT_TRUE(wait_until([&]() {
    std::lock_guard<std::mutex> lock(late_mutex);
    return !late_arrays.empty();
  }));
  // Three arrays were published; the server keeps only the last one for late joiners, even
  // for a subscriber that would keep ten.
  std::this_thread::sleep_for(200ms);
  // The late executor is still spinning, so the lock is held for as long as the array is read. The
  // pause before it gives surplus arrays time to arrive, which makes the count of one meaningful.
  std::lock_guard<std::mutex> lock(late_mutex);
  ASSERT_EQ(1u, late_arrays.size());
  const auto & list = late_arrays.front().status_list;
  ASSERT_EQ(2u, list.size());
  // The list follows the order of acceptance, not the state: the finished goal still comes first.
  EXPECT_EQ(first, list[0].goal_info.goal_id.uuid);
  EXPECT_EQ(GoalStatus::STATUS_SUCCEEDED, list[0].status);
  EXPECT_EQ(second, list[1].goal_info.goal_id.uuid);
  EXPECT_EQ(GoalStatus::STATUS_EXECUTING, list[1].status);
  // Equal stamps are allowed, since two goals accepted in quick succession may read the same clock
  // value.
  EXPECT_LE(nanoseconds(list[0].goal_info.stamp), nanoseconds(list[1].goal_info.stamp));
  EXPECT_GT(nanoseconds(list[0].goal_info.stamp), 0);
}

TEST_F(ActionServerTest, ResultRequestsWaitForTheGoalsEndAndLaterOnesAreAnsweredAtOnce)
{
  start();
  const auto uuid = goal_id(5);
  auto goal_handle = accept_goal(uuid);
  ASSERT_TRUE(goal_handle);

  // Two requests for one goal show that the server holds each waiting request and not just the
  // latest.
  auto early_one = request_result(uuid);
  auto early_two = request_result(uuid);
  EXPECT_EQ(std::future_status::timeout, early_one.wait_for(300ms));
  // A zero wait is enough, as this request has already been open during the 300 ms spent on the
  // first.
  EXPECT_EQ(std::future_status::timeout, early_two.wait_for(0ms));

  goal_handle->succeed(result_of({0, 1, 1, 2}));
  // Iterates over pointers so that the same checks run on both futures without copying them.
  for (auto * future : {&early_one, &early_two}) {
    ASSERT_EQ(std::future_status::ready, future->wait_for(kResponseTimeout));
    EXPECT_EQ(GoalStatus::STATUS_SUCCEEDED, future->get()->status);
    EXPECT_EQ((std::vector<int32_t>{0, 1, 1, 2}), future->get()->result.sequence);
  }

  // Sent after the goal has ended, so it is answered from the result that the server kept.
  auto late = request_result(uuid);
  ASSERT_EQ(std::future_status::ready, late.wait_for(kResponseTimeout));
  EXPECT_EQ(GoalStatus::STATUS_SUCCEEDED, late.get()->status);
  EXPECT_EQ((std::vector<int32_t>{0, 1, 1, 2}), late.get()->result.sequence);
}

TEST_F(ActionServerTest, ResultRequestForAnUnknownGoalIsAnsweredUnknownAtOnce)
{
  start();
  auto unknown = request_result(goal_id(99));
  ASSERT_EQ(std::future_status::ready, unknown.wait_for(kResponseTimeout));
  EXPECT_EQ(GoalStatus::STATUS_UNKNOWN, unknown.get()->status);
  EXPECT_TRUE(unknown.get()->result.sequence.empty());
}

TEST_F(ActionServerTest, RejectedGoalIsNotTracked)
{
  goal_response_ = rclcpp_action::GoalResponse::REJECT;
  start();
  auto response = send_goal(goal_id(6));
  ASSERT_TRUE(response);
  EXPECT_FALSE(response->accepted);
  // A rejected goal has no acceptance time, so its stamp stays zero.
  EXPECT_EQ(0, response->stamp.sec);
  EXPECT_EQ(0u, response->stamp.nanosec);
  EXPECT_EQ(0u, handle_count());
  // Asking for the result shows from outside that the server holds no record: the answer is
  // UNKNOWN at once instead of a request left waiting.
  auto result = request_result(goal_id(6));
  ASSERT_EQ(std::future_status::ready, result.wait_for(kResponseTimeout));
  EXPECT_EQ(GoalStatus::STATUS_UNKNOWN, result.get()->status);
}

TEST_F(ActionServerTest, SecondGoalWithTheSameIdIsRejectedWithoutAskingTheCallback)
{
  start();
  ASSERT_TRUE(accept_goal(goal_id(7)));
  auto again = send_goal(goal_id(7));
  ASSERT_TRUE(again);
  EXPECT_FALSE(again->accepted);
  // Still one call after two requests, so the server recognised the known id before asking the
  // callback. The single handle below shows that the accepted callback did not run again either.
  EXPECT_EQ(1, goal_callbacks_.load());
  EXPECT_EQ(1u, handle_count());
}

TEST_F(ActionServerTest, CancelAllMovesEveryActiveGoalToCanceling)
{
  start();
  auto first = accept_goal(goal_id(10));
  auto second = accept_goal(goal_id(11));
  auto ended = accept_goal(goal_id(12));
  ASSERT_TRUE(first && second && ended);
  // Leaves one finished goal among the tracked ones, which the request for every goal must skip.
  ended->succeed(result_of({}));

  // Zero id and zero stamp together: no goal is named and no time limit is set.
  auto response = cancel(rclcpp_action::GoalUUID{});
  ASSERT_TRUE(response);
  EXPECT_EQ(CancelGoal::Response::ERROR_NONE, response->return_code);
  // Three goals are known and one has ended, which leaves two, listed in order of acceptance.
  ASSERT_EQ(2u, response->goals_canceling.size());
  EXPECT_EQ(goal_id(10), response->goals_canceling[0].goal_id.uuid);
  EXPECT_EQ(goal_id(11), response->goals_canceling[1].goal_id.uuid);
  EXPECT_GT(nanoseconds(response->goals_canceling[0].stamp), 0);
  // Checked without waiting, because the goals change state before the cancel response is sent.
  EXPECT_TRUE(first->is_canceling());
  EXPECT_TRUE(second->is_canceling());
  // Once goal 11 shows CANCELING, the same array also carries goal 10, which was moved first, so
  // the next check needs no wait.
  ASSERT_TRUE(wait_for_status(goal_id(11), GoalStatus::STATUS_CANCELING));
  EXPECT_EQ(GoalStatus::STATUS_CANCELING, latest_status(goal_id(10)));
}

TEST_F(ActionServerTest, CancelRejectedForEveryCandidateReportsErrorRejected)
{
  cancel_response_ = rclcpp_action::CancelResponse::REJECT;
  start();
  auto first = accept_goal(goal_id(20));
  ASSERT_TRUE(first);
  auto response = cancel(goal_id(20));
  ASSERT_TRUE(response);
  // The only candidate was refused, so nothing is canceling and the code is an error. A single
  // accepted candidate would make it ERROR_NONE.
  EXPECT_EQ(CancelGoal::Response::ERROR_REJECTED, response->return_code);
  EXPECT_TRUE(response->goals_canceling.empty());
  // A refused cancel leaves the goal running as before.
  EXPECT_TRUE(first->is_executing());
}

TEST_F(ActionServerTest, CancelOfAnUnknownOrEndedGoalSaysWhich)
{
  start();
  auto ended = accept_goal(goal_id(30));
  ASSERT_TRUE(ended);
  ended->abort(result_of({}));

  auto unknown = cancel(goal_id(31));
  ASSERT_TRUE(unknown);
  EXPECT_EQ(CancelGoal::Response::ERROR_UNKNOWN_GOAL_ID, unknown->return_code);
  EXPECT_TRUE(unknown->goals_canceling.empty());

  // The ended goal is still remembered, so the answer differs from the one for an id that was
  // never seen.
  auto terminated = cancel(goal_id(30));
  ASSERT_TRUE(terminated);
  EXPECT_EQ(CancelGoal::Response::ERROR_GOAL_TERMINATED, terminated->return_code);
  EXPECT_TRUE(terminated->goals_canceling.empty());
}

TEST_F(ActionServerTest, CancelByStampTakesTheGoalsAcceptedUpToItPlusTheNamedOne)
{
  start();
  auto first = accept_goal(goal_id(40));
  // Keeps the acceptance stamps apart. If the second goal had the same stamp as the first, the
  // limit used below would include it too.
  std::this_thread::sleep_for(5ms);
  auto second = accept_goal(goal_id(41));
  std::this_thread::sleep_for(5ms);
  auto third = accept_goal(goal_id(42));
  ASSERT_TRUE(first && second && third);
  // The array that lists the third goal lists the first two as well, which gives stamp_of() what
  // it needs.
  ASSERT_TRUE(wait_for_status(goal_id(42), GoalStatus::STATUS_EXECUTING));
  const auto first_stamp = stamp_of(goal_id(40));
  ASSERT_LT(nanoseconds(first_stamp), nanoseconds(stamp_of(goal_id(41))));

  // The limit is the first goal's own stamp and is inclusive. Goal 40 is taken by its stamp, goal
  // 42 because it is named although it is later, and goal 41 by neither rule.
  auto response = cancel(goal_id(42), first_stamp);
  ASSERT_TRUE(response);
  EXPECT_EQ(CancelGoal::Response::ERROR_NONE, response->return_code);
  ASSERT_EQ(2u, response->goals_canceling.size());
  EXPECT_EQ(goal_id(40), response->goals_canceling[0].goal_id.uuid);
  EXPECT_EQ(goal_id(42), response->goals_canceling[1].goal_id.uuid);
  EXPECT_EQ(nanoseconds(first_stamp), nanoseconds(response->goals_canceling[0].stamp));
  EXPECT_TRUE(second->is_executing());
}

TEST_F(ActionServerTest, CancelCallbackDecidesPerGoalAndOnlyAcceptedGoalsAreListed)
{
  cancel_decider_ = [](std::shared_ptr<GoalHandle> goal_handle) {
    return goal_handle->get_goal_id() == goal_id(50) ? rclcpp_action::CancelResponse::REJECT
                                                     : rclcpp_action::CancelResponse::ACCEPT;
  };
  start();
  auto refused = accept_goal(goal_id(50));
  auto granted = accept_goal(goal_id(51));
  ASSERT_TRUE(refused && granted);
  auto response = cancel(rclcpp_action::GoalUUID{});
  ASSERT_TRUE(response);
  // One refusal among several candidates is not reported as an error; it shows only in the goal's
  // absence from the list.
  EXPECT_EQ(CancelGoal::Response::ERROR_NONE, response->return_code);
  ASSERT_EQ(1u, response->goals_canceling.size());
  EXPECT_EQ(goal_id(51), response->goals_canceling[0].goal_id.uuid);
  EXPECT_TRUE(refused->is_executing());
  EXPECT_TRUE(granted->is_canceling());
}

TEST_F(ActionServerTest, GoalThatEndsWhileItsCancelCallbackRunsIsNotListed)
{
  cancel_decider_ = [](std::shared_ptr<GoalHandle> goal_handle) {
    // Ends the goal from inside the server's own cancel callback, before the server acts on the
    // ACCEPT returned next.
    goal_handle->succeed(result_of({13}));
    return rclcpp_action::CancelResponse::ACCEPT;
  };
  start();
  auto goal_handle = accept_goal(goal_id(52));
  ASSERT_TRUE(goal_handle);
  auto response = cancel(goal_id(52));
  ASSERT_TRUE(response);
  // The goal is already terminal when the server tries to move it to CANCELING, so no goal is left
  // to list and the answer equals a refusal, despite the ACCEPT.
  EXPECT_EQ(CancelGoal::Response::ERROR_REJECTED, response->return_code);
  EXPECT_TRUE(response->goals_canceling.empty());
  ASSERT_TRUE(wait_for_status(goal_id(52), GoalStatus::STATUS_SUCCEEDED));
}

TEST_F(ActionServerTest, IllegalTransitionsRaiseRclErrorAndChangeNothing)
{
  goal_response_ = rclcpp_action::GoalResponse::ACCEPT_AND_DEFER;
  start();
  auto deferred = accept_goal(goal_id(60));
  ASSERT_TRUE(deferred);
  try {
    deferred->abort(result_of({}));
    ADD_FAILURE() << "abort of an ACCEPTED goal did not raise";
  } catch (const rclcpp::exceptions::RCLError & error) {
    // rfind() with position 0 can match only at the start, so a result of 0 means that the message
    // begins with this text. Whatever follows it is left open.
    EXPECT_EQ(
      0u,
      std::string(error.what())
        .rfind("goal_handle attempted invalid transition from state ACCEPTED with event ABORT", 0))
      << error.what();
  }
  EXPECT_THROW(deferred->succeed(result_of({})), rclcpp::exceptions::RCLError);
  EXPECT_THROW(deferred->canceled(result_of({})), rclcpp::exceptions::RCLError);
  // The three failed calls must leave the goal in ACCEPTED, from where execute() still works.
  EXPECT_TRUE(deferred->is_active());

  deferred->execute();
  EXPECT_THROW(deferred->execute(), rclcpp::exceptions::RCLError);
  // CANCELED can be reached only through CANCELING, and nobody has asked to cancel this goal.
  EXPECT_THROW(deferred->canceled(result_of({})), rclcpp::exceptions::RCLError);
  EXPECT_TRUE(deferred->is_executing());

  deferred->succeed(result_of({8}));
  EXPECT_THROW(deferred->succeed(result_of({9})), rclcpp::exceptions::RCLError);
  EXPECT_THROW(deferred->abort(result_of({9})), rclcpp::exceptions::RCLError);
  // The first result stays the result.
  auto result = request_result(goal_id(60));
  ASSERT_EQ(std::future_status::ready, result.wait_for(kResponseTimeout));
  EXPECT_EQ(GoalStatus::STATUS_SUCCEEDED, result.get()->status);
  // The failed calls carried a 9, so an 8 here proves that they did not overwrite the stored
  // result.
  EXPECT_EQ((std::vector<int32_t>{8}), result.get()->result.sequence);
}

TEST_F(ActionServerTest, HandleReleasedWhileActiveEndsTheGoalAsCanceled)
{
  keep_handles_ = false;
  start();
  const auto uuid = goal_id(70);
  // Uses send_goal() because accept_goal() would wait for a handle that is deliberately not
  // stored.
  auto response = send_goal(uuid);
  ASSERT_TRUE(response && response->accepted);
  // With the last handle gone no code could ever finish the goal. The server ends it as CANCELED,
  // so result requests get an answer, with an empty result.
  ASSERT_TRUE(wait_for_status(uuid, GoalStatus::STATUS_CANCELED));
  auto result = request_result(uuid);
  ASSERT_EQ(std::future_status::ready, result.wait_for(kResponseTimeout));
  EXPECT_EQ(GoalStatus::STATUS_CANCELED, result.get()->status);
  EXPECT_TRUE(result.get()->result.sequence.empty());
}

TEST_F(ActionServerTest, ServerDestroyedWithAnActiveGoalAnswersNothingMore)
{
  start();
  const auto uuid = goal_id(80);
  auto goal_handle = accept_goal(uuid);
  ASSERT_TRUE(goal_handle);
  // Opened while the server lives and left unanswered. The short wait also gives the array for
  // EXECUTING time to arrive before the list is cleared.
  auto pending = request_result(uuid);
  EXPECT_EQ(std::future_status::timeout, pending.wait_for(100ms));

  server_.reset();
  {
    // Clears the history in a scope of its own. The lock must be free during the waits below so
    // that a stray array could still be recorded, and it is taken again at the end of this
    // function.
    std::lock_guard<std::mutex> lock(mutex_);
    statuses_.clear();
  }
  // The handle outlives its server: finishing it is harmless and reaches nobody.
  EXPECT_NO_THROW(goal_handle->succeed(result_of({1})));
  EXPECT_FALSE(goal_handle->is_active());
  // Long enough for an unwanted response or status array to show up before the list is checked.
  EXPECT_EQ(std::future_status::timeout, pending.wait_for(500ms));
  std::lock_guard<std::mutex> lock(mutex_);
  EXPECT_TRUE(statuses_.empty());
}

TEST_F(ActionServerTest, FinishedGoalsExpireAfterTheResultTimeout)
{
  auto options = rcl_action_server_get_default_options();
  // Shortens the default of 15 minutes so that the expiry can be observed within the test.
  options.result_timeout.nanoseconds = RCL_MS_TO_NS(300);
  start(options);
  const auto uuid = goal_id(90);
  // Read before the goal is sent, hence before the goal can end. The time measured from here is
  // never shorter than the goal's real retention, so the 300 ms lower bound below holds.
  const auto accepted_at = std::chrono::steady_clock::now();
  auto goal_handle = accept_goal(uuid);
  ASSERT_TRUE(goal_handle);
  goal_handle->succeed(result_of({5}));

  auto kept = request_result(uuid);
  ASSERT_EQ(std::future_status::ready, kept.wait_for(kResponseTimeout));
  EXPECT_EQ(GoalStatus::STATUS_SUCCEEDED, kept.get()->status);

  ASSERT_TRUE(wait_until([&]() {
    // Each poll sends a new request, as an answered one cannot change. The answer turns from
    // SUCCEEDED to UNKNOWN once the server has dropped the goal.
    auto answer = request_result(uuid);
    return answer.wait_for(kResponseTimeout) == std::future_status::ready &&
           answer.get()->status == GoalStatus::STATUS_UNKNOWN;
  }));
  EXPECT_GE(std::chrono::steady_clock::now() - accepted_at, 300ms);
  // An expired goal can no longer be canceled by id either.
  auto response = cancel(uuid);
  ASSERT_TRUE(response);
  EXPECT_EQ(CancelGoal::Response::ERROR_UNKNOWN_GOAL_ID, response->return_code);
}

TEST_F(ActionServerTest, FeedbackCarriesTheGoalIdAndContent)
{
  start();
  const auto uuid = goal_id(100);
  auto goal_handle = accept_goal(uuid);
  ASSERT_TRUE(goal_handle);
  // Waits for the feedback topic to be matched, which start() does not do. This subscription is
  // volatile, so a message published earlier would be lost for good.
  ASSERT_TRUE(wait_until([&]() { return feedback_->get_publisher_count() > 0; }));
  auto feedback = std::make_shared<Fibonacci::Feedback>();
  feedback->partial_sequence = {0, 1, 1};
  goal_handle->publish_feedback(feedback);
  ASSERT_TRUE(wait_until([&]() {
    std::lock_guard<std::mutex> lock(mutex_);
    return !feedbacks_.empty();
  }));
  std::lock_guard<std::mutex> lock(mutex_);
  EXPECT_EQ(uuid, feedbacks_.front().goal_id.uuid);
  EXPECT_EQ((std::vector<int32_t>{0, 1, 1}), feedbacks_.front().feedback.partial_sequence);
}

// Runs without the fixture, since creation itself must fail and no endpoint is ever used.
TEST(ActionName, InvalidNameRaisesRclActionsNameErrorForServerAndClient)
{
  auto node = std::make_shared<rclcpp::Node>("invalid_name_node");
  const struct
  {
    // Tried as the action name for a server and then for a client. The `reason` next to it is
    // compared as a prefix of the server's error message.
    std::string name;
    std::string reason;
  } cases[] = {
    {"", "invalid empty action name"},
    {"has space", ""},
    {"/double//slash", ""},
    {"trailing/", ""},
  };
  for (const auto & c : cases) {
    // rcl_action reports the name with its own return code, as a plain RCLError.
    try {
      rclcpp_action::create_server<Fibonacci>(
        node, c.name,
        [](const rclcpp_action::GoalUUID &, std::shared_ptr<const Fibonacci::Goal>) {
          return rclcpp_action::GoalResponse::REJECT;
        },
        [](std::shared_ptr<GoalHandle>) { return rclcpp_action::CancelResponse::REJECT; },
        [](std::shared_ptr<GoalHandle>) {});
      ADD_FAILURE() << "server named '" << c.name << "' was created";
    } catch (const rclcpp::exceptions::RCLError & error) {
      EXPECT_EQ(RCL_RET_ACTION_NAME_INVALID, error.ret) << c.name;
      EXPECT_EQ(0u, std::string(error.what()).rfind(c.reason, 0)) << error.what();
    }
    // A separate try block, so the client is checked as well after the server's creation has
    // thrown. Only the return code is compared here.
    try {
      rclcpp_action::create_client<Fibonacci>(node, c.name);
      ADD_FAILURE() << "client named '" << c.name << "' was created";
    } catch (const rclcpp::exceptions::RCLError & error) {
      EXPECT_EQ(RCL_RET_ACTION_NAME_INVALID, error.ret) << c.name;
    }
  }
}

TEST(ActionServerOptions, NegativeResultTimeoutIsAnInvalidArgument)
{
  auto node = std::make_shared<rclcpp::Node>("negative_timeout_node");
  auto options = rcl_action_server_get_default_options();
  // The smallest step below zero, so the test sits right at the limit of what is allowed.
  options.result_timeout.nanoseconds = -1;
  try {
    rclcpp_action::create_server<Fibonacci>(
      node, "negative_timeout",
      [](const rclcpp_action::GoalUUID &, std::shared_ptr<const Fibonacci::Goal>) {
        return rclcpp_action::GoalResponse::REJECT;
      },
      [](std::shared_ptr<GoalHandle>) { return rclcpp_action::CancelResponse::REJECT; },
      [](std::shared_ptr<GoalHandle>) {}, options);
    ADD_FAILURE() << "a server with a negative result_timeout was created";
  } catch (const rclcpp::exceptions::RCLInvalidArgument & error) {
    EXPECT_EQ(0u, std::string(error.what()).rfind("result_timeout must be greater or equal", 0))
      << error.what();
  }
}

TEST(ActionServerOptions, DefaultsAreRclActions)
{
  const auto server = rcl_action_server_get_default_options();
  // 15 * 60 is 900 seconds, or 900000000000 nanoseconds.
  EXPECT_EQ(RCL_S_TO_NS(15 * 60), server.result_timeout.nanoseconds);
  // A depth of one with transient local durability is why a late subscriber receives just the
  // newest status array.
  EXPECT_EQ(1u, server.status_topic_qos.depth);
  EXPECT_EQ(RMW_QOS_POLICY_DURABILITY_TRANSIENT_LOCAL, server.status_topic_qos.durability);
  EXPECT_EQ(10u, server.goal_service_qos.depth);
  EXPECT_EQ(10u, server.feedback_topic_qos.depth);
  const auto client = rcl_action_client_get_default_options();
  EXPECT_EQ(1u, client.status_topic_qos.depth);
  EXPECT_EQ(RMW_QOS_POLICY_RELIABILITY_RELIABLE, client.status_topic_qos.reliability);
  // Volatile, in contrast to the status topic: results are obtained by request, so nothing needs
  // to be replayed to late joiners.
  EXPECT_EQ(RMW_QOS_POLICY_DURABILITY_VOLATILE, client.result_service_qos.durability);
}

}  // namespace
