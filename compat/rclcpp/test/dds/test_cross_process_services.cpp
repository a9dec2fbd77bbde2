// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// Services across processes and within one: replies reach their own caller,
// also with several clients calling at once; deferred replies may come from
// any thread.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "compat_test_interfaces/srv/echo.hpp"
#include "fixture.hpp"
#include "process_test_support/child_process.hpp"
#include "wait_until.hpp"

using compat_test_interfaces::srv::Echo;
using namespace std::chrono_literals;

namespace
{

// Calls Echo services served by a child process or by the test's own node, and checks that a reply
// matches the request it answers. The request() helper builds predictable contents, so a test can
// work out the expected answer from the caller number and call index. Replies come in through
// futures or callbacks while the node spins, so the tests share results through atomics, promises
// and mutexes. Clients wait for the service before sending, and the last test checks that this
// wait times out when there is no server.
class Services : public rclcpp_test::SpinningNode
{
};

std::shared_ptr<Echo::Request> request(int64_t caller, int i)
{
  auto r = std::make_shared<Echo::Request>();
  r->caller = caller;
  r->text = "call " + std::to_string(i) + " from " + std::to_string(caller);
  // For request(1, 2) the text is "call 2 from 1" and the numbers are {1, 2, 4}, so a reply that
  // belongs to another caller or call differs in its contents.
  r->numbers = {static_cast<int32_t>(caller), i, i * i};
  return r;
}

TEST_F(Services, TwoClientsCallingInParallelEachGetTheirOwnReplies)
{
  test_support::ChildProcess peer(RCLCPP_TEST_PEER, {"service", "/echo"});
  ASSERT_TRUE(peer.WaitForLineContaining("ready", 10s));

  auto first = node_->create_client<Echo>("/echo");
  auto second = node_->create_client<Echo>("/echo", rmw_qos_profile_services_default);
  start_spinning();
  ASSERT_TRUE(first->wait_for_service(10s));
  ASSERT_TRUE(second->wait_for_service(10s));

  // The service's request reader keeps the last 10 requests (services' default
  // QoS), so the two clients together keep at most 10 in flight.
  constexpr int calls = 5;
  constexpr int rounds = 4;
  std::atomic<int> wrong{0};
  std::atomic<int> answered{0};
  auto call_with_futures = [&](rclcpp::Client<Echo>::SharedPtr client, int64_t caller) {
    std::vector<rclcpp::Client<Echo>::FutureAndRequestId> pending;
    for (int i = 0; i < calls; ++i) {
      // All five requests go out before any reply is awaited, so several are open at once and
      // replies have to be matched to the right future.
      pending.push_back(client->async_send_request(request(caller, i)));
    }
    for (int i = 0; i < calls; ++i) {
      // An ASSERT inside a lambda leaves only the lambda. The calls not reached are then missing
      // from answered, so the final count fails as well. Waiting first also keeps get() from
      // blocking without a limit.
      ASSERT_EQ(pending[i].wait_for(10s), std::future_status::ready);
      auto response = pending[i].get();
      auto expected = request(caller, i);
      if (
        response->caller != caller || response->text != expected->text ||
        response->numbers != expected->numbers) {
        ++wrong;
      }
      ++answered;
    }
  };
  auto call_with_callbacks = [&](rclcpp::Client<Echo>::SharedPtr client, int64_t caller) {
    // The vector gets its full size here and never grows, so done[i] stays in place while
    // callbacks refer to it.
    std::vector<std::promise<void>> done(calls);
    std::vector<std::future<void>> finished;
    for (auto & d : done) {
      finished.push_back(d.get_future());
    }
    for (int i = 0; i < calls; ++i) {
      auto expected = request(caller, i);
      client->async_send_request(
        expected, [&, expected, i](rclcpp::Client<Echo>::SharedFuture future) {
          auto response = future.get();
          if (response->caller != expected->caller || response->text != expected->text) {
            ++wrong;
          }
          // Counting comes before set_value(), so once the matching future is ready the call is
          // already included in answered.
          ++answered;
          done[i].set_value();
        });
    }
    for (auto & f : finished) {
      ASSERT_EQ(f.wait_for(10s), std::future_status::ready);
    }
  };

  for (int round = 0; round < rounds; ++round) {
    std::thread a([&] { call_with_futures(first, 1); });
    std::thread b([&] { call_with_callbacks(second, 2); });
    // Joining both threads ends the round before the next begins, which holds the requests in
    // flight to 2 * 5 = 10, the depth named above.
    a.join();
    b.join();
  }
  // Two clients with 5 calls in each of 4 rounds make 40 answers.
  EXPECT_EQ(answered.load(), 2 * calls * rounds);
  EXPECT_EQ(wrong.load(), 0);
}

TEST_F(Services, DeferredResponseSentFromAnotherThreadReachesTheCaller)
{
  using ServiceT = rclcpp::Service<Echo>;
  std::mutex mutex;
  std::vector<std::thread> responders;
  // Declared before it is created so that the callback can capture it by reference; the responder
  // thread needs it to send the reply.
  std::shared_ptr<ServiceT> service;
  // The callback takes no response parameter, so returning from it sends nothing; the reply goes
  // out through send_response(), with the header telling which request it answers.
  service = node_->create_service<Echo>(
    "/deferred", [&](std::shared_ptr<rmw_request_id_t> header, std::shared_ptr<Echo::Request> req) {
      std::lock_guard<std::mutex> lock(mutex);
      // The header and request are captured as shared_ptr copies, which keeps them alive in the
      // thread after the callback has returned.
      responders.emplace_back([&service, header, req] {
        std::this_thread::sleep_for(50ms);
        Echo::Response response;
        response.caller = req->caller;
        response.text = "late: " + req->text;
        service->send_response(*header, response);
      });
    });
  auto client = node_->create_client<Echo>("/deferred");
  start_spinning();
  ASSERT_TRUE(client->wait_for_service(10s));

  auto call = client->async_send_request(request(7, 1));
  ASSERT_EQ(call.future.wait_for(10s), std::future_status::ready);
  EXPECT_EQ(call.future.get()->text, "late: call 1 from 7");
  EXPECT_GT(call.request_id, 0);
  std::lock_guard<std::mutex> lock(mutex);
  // A std::thread that is still joinable when destroyed terminates the process, so the responders
  // are joined before the vector goes. The lock guards the vector against the service callback,
  // which appends to it.
  for (auto & t : responders) {
    t.join();
  }
}

TEST_F(Services, ServiceWithHeaderCallbackSeesTheRequestSequenceNumber)
{
  std::atomic<int64_t> seen{-1};
  auto service = node_->create_service<Echo>(
    "/with_header", [&](
                      std::shared_ptr<rmw_request_id_t> header, std::shared_ptr<Echo::Request> req,
                      std::shared_ptr<Echo::Response> res) {
      seen = header->sequence_number;
      res->caller = req->caller;
    });
  auto client = node_->create_client<Echo>("/with_header");
  start_spinning();
  ASSERT_TRUE(client->wait_for_service(10s));
  auto call = client->async_send_request(request(3, 0));
  ASSERT_EQ(call.future.wait_for(10s), std::future_status::ready);
  EXPECT_EQ(call.future.get()->caller, 3);
  // The sequence number the server reads in the header is the same number the client got back as
  // its request id, so either side can identify the call.
  EXPECT_EQ(seen.load(), call.request_id);
}

TEST_F(Services, FirstRequestRightAfterWaitForServiceIsAnswered)
{
  // The client exists before its server starts, and the request is written as
  // soon as wait_for_service returns, while the new server may only just be
  // learning about the client.
  start_spinning(2);
  int lost = 0;
  constexpr int attempts = 30;
  for (int i = 0; i < attempts; ++i) {
    // A new name for each attempt means a new client and server that have to discover each other
    // from the start, so no attempt profits from an earlier match.
    const std::string name = "/fresh_" + std::to_string(i);
    auto client = node_->create_client<Echo>(name);
    test_support::ChildProcess peer(RCLCPP_TEST_PEER, {"service", name, "60"});
    ASSERT_TRUE(client->wait_for_service(10s));
    auto call = client->async_send_request(request(i, i));
    if (call.future.wait_for(3s) != std::future_status::ready) {
      // A lost reply is counted instead of ending the test, so the final message can tell how many
      // of the 30 attempts failed.
      ++lost;
    }
  }
  EXPECT_EQ(lost, 0) << lost << " of " << attempts << " first requests were never answered";
}

// The shapes a node uses: a member function bound with std::bind as the
// response callback, and a subscription functor holding an index.
class Responder
{
public:
  // The text is stored before the promise is fulfilled, so the test may read it once the future is
  // ready. A promise can be set only once, so a Responder serves a single response.
  void on_response(rclcpp::Client<Echo>::SharedFuture future)
  {
    text = future.get()->text;
    done.set_value();
  }
  std::string text;
  std::promise<void> done;
};

TEST_F(Services, MemberCallbackBoundWithStdBindGetsTheResponse)
{
  auto service = node_->create_service<Echo>(
    "/bound", [](std::shared_ptr<Echo::Request> req, std::shared_ptr<Echo::Response> res) {
      res->text = "re: " + req->text;
    });
  auto client = node_->create_client<Echo>("/bound", rmw_qos_profile_services_default);
  start_spinning();
  ASSERT_TRUE(client->wait_for_service(10s));
  Responder responder;
  auto done = responder.done.get_future();
  client->async_send_request(
    request(1, 2), std::bind(&Responder::on_response, &responder, std::placeholders::_1));
  ASSERT_EQ(done.wait_for(10s), std::future_status::ready);
  EXPECT_EQ(responder.text, "re: call 2 from 1");
}

TEST_F(Services, WaitForServiceTimesOutWithoutAServer)
{
  auto client = node_->create_client<Echo>("/nobody_serves_this");
  EXPECT_FALSE(client->service_is_ready());
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(client->wait_for_service(200ms));
  // The wait must use up its whole timeout and not return early; only this lower limit is checked,
  // since a busy machine may take longer.
  EXPECT_GE(std::chrono::steady_clock::now() - start, 200ms);
}

}  // namespace
