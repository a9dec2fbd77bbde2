// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// armctl exception-service against a client in the test: the configured ret
// comes back after the delay, and a delayed request does not hold up others.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "armctl_run.hpp"
#include "process_test_support/child_process.hpp"
#include "rclcpp/rclcpp.hpp"
#include "ros_test_fixture.hpp"
#include "vantrelo_protocol/srv/exception_handle_srv.hpp"

namespace vantrelo_arm_tools
{
namespace test
{
namespace
{

using namespace std::chrono_literals;
using ExceptionHandleSrv = vantrelo_protocol::srv::ExceptionHandleSrv;
using Clock = std::chrono::steady_clock;

class ExceptionServiceTest : public RosTest
{
protected:
  // Spinning starts last because the client must exist before node_ is served, and without
  // spinning no response would make a future ready. Tests that use client_ or service_name_ call
  // this first.
  void make_client()
  {
    service_name_ = "/" + unique_name("exception_handle");
    client_ = node_->create_client<ExceptionHandleSrv>(service_name_);
    start_spinning();
  }

  // Static and given its client, because the first test keeps one client per case and never sets
  // client_. share() turns the move-only future into a copyable one.
  static std::shared_future<ExceptionHandleSrv::Response::SharedPtr> send(
    const rclcpp::Client<ExceptionHandleSrv>::SharedPtr & client, std::int32_t status_code)
  {
    auto request = std::make_shared<ExceptionHandleSrv::Request>();
    request->status_code = status_code;
    return client->async_send_request(request).future.share();
  }

  std::shared_future<ExceptionHandleSrv::Response::SharedPtr> send(std::int32_t status_code)
  {
    return send(client_, status_code);
  }

  std::string service_name_;
  rclcpp::Client<ExceptionHandleSrv>::SharedPtr client_;
};

TEST_F(ExceptionServiceTest, AnswersWithTheConfiguredRetAfterTheDelay)
{
  struct Case
  {
    std::string answer;
    double delay_seconds;
    bool expected_ret;
  };
  // The two cases pair each answer with a different delay, so one run checks waiting and the other
  // an immediate reply.
  const std::vector<Case> cases = {{"true", 0.8, true}, {"false", 0.0, false}};
  // A service of its own per case: the previous case's server may still be
  // known to discovery for a moment after its process ended.
  std::vector<std::string> service_names;
  std::vector<rclcpp::Client<ExceptionHandleSrv>::SharedPtr> clients;
  // All clients are created before start_spinning(), which is why this loop is separate from the
  // one running the cases. The index is appended to the test's unique name, giving names that end
  // in 0 and 1.
  for (std::size_t i = 0; i < cases.size(); ++i) {
    service_names.push_back("/" + unique_name("exception_handle") + std::to_string(i));
    clients.push_back(node_->create_client<ExceptionHandleSrv>(service_names.back()));
  }
  start_spinning();
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case & c = cases[i];
    SCOPED_TRACE("--answer " + c.answer);
    const std::string & service_name = service_names[i];
    // std::to_string writes the delay as "0.800000". With --count 1 armctl should end by itself
    // after one answer, which the WaitExit below checks.
    test_support::ChildProcess armctl(
      ARMCTL_PATH, {"exception-service", "--service", service_name, "--answer", c.answer, "--delay",
                    std::to_string(c.delay_seconds), "--count", "1"});
    // Two waits are needed: the line shows that armctl has its service up, and wait_for_service
    // shows that this client has discovered it. A request sent before that could go unanswered.
    ASSERT_TRUE(armctl.WaitForLineContaining("serving ExceptionHandleSrv on " + service_name, 30s))
      << armctl.Stderr();
    ASSERT_TRUE(clients[i]->wait_for_service(30s));

    // Taken before sending, so waited includes the transport time as well as the delay. Only a
    // lower bound is checked, so a slow machine cannot fail it; for a delay of 0 it holds
    // trivially.
    const auto sent_at = Clock::now();
    auto response = send(clients[i], 102501003);
    ASSERT_EQ(response.wait_for(30s), std::future_status::ready);
    const auto waited = Clock::now() - sent_at;
    EXPECT_EQ(response.get()->ret, c.expected_ret);
    EXPECT_GE(waited, std::chrono::duration<double>(c.delay_seconds));

    EXPECT_EQ(armctl.WaitExit(30s), 0) << armctl.Stderr();
    const std::regex request_line(R"(^\[\d\d:\d\d:\d\d\.\d\d\d\] request status_code=102501003$)");
    // The answer is joined on outside the raw string, so for "true" the pattern ends in
    // "ret=true$" and a wrong value does not match.
    const std::regex answer_line(
      R"(^\[\d\d:\d\d:\d\d\.\d\d\d\] answered status_code=102501003 ret=)" + c.answer + "$");
    // Read after the exit, so the output is complete and each count of 1 rules out a missing line
    // as well as a repeated one.
    const auto & lines = armctl.StdoutLines();
    EXPECT_EQ(
      std::count_if(
        lines.begin(), lines.end(),
        [&](const std::string & l) { return std::regex_match(l, request_line); }),
      1);
    EXPECT_EQ(
      std::count_if(
        lines.begin(), lines.end(),
        [&](const std::string & l) { return std::regex_match(l, answer_line); }),
      1);
  }
}

TEST_F(ExceptionServiceTest, ADelayedRequestDoesNotHoldUpTheNext)
{
  make_client();
  // No --answer is passed, so the ret checks at the end also pin the default answer to true.
  // --count 2 makes armctl end once both requests are served.
  test_support::ChildProcess armctl(
    ARMCTL_PATH,
    {"exception-service", "--service", service_name_, "--delay", "1.5", "--count", "2"});
  ASSERT_TRUE(armctl.WaitForLineContaining("serving", 30s)) << armctl.Stderr();
  ASSERT_TRUE(client_->wait_for_service(30s));

  const auto sent_at = Clock::now();
  auto first = send(1);
  // The pause puts the second request well inside the 1.5 s delay of the first, so the two
  // overlap.
  std::this_thread::sleep_for(100ms);
  auto second = send(2);
  ASSERT_EQ(second.wait_for(30s), std::future_status::ready);
  ASSERT_EQ(first.wait_for(30s), std::future_status::ready);
  // Read after both futures are ready, so the order of the two waits above does not matter. Served
  // side by side, the second answer is due about 0.1 + 1.5 = 1.6 s after the first request, which
  // leaves ample margin below the limit.
  const double both_answered_after = std::chrono::duration<double>(Clock::now() - sent_at).count();
  // Served one after the other, the second answer would come 3 s after the first request.
  EXPECT_LT(both_answered_after, 2.9);
  EXPECT_TRUE(first.get()->ret);
  EXPECT_TRUE(second.get()->ret);
  EXPECT_EQ(armctl.WaitExit(30s), 0) << armctl.Stderr();
}

TEST_F(ExceptionServiceTest, RunsUntilSigint)
{
  make_client();
  // Without --count there is no set number of requests after which armctl should end.
  test_support::ChildProcess armctl(
    ARMCTL_PATH, {"exception-service", "--service", service_name_, "--answer", "false"});
  ASSERT_TRUE(armctl.WaitForLineContaining("serving", 30s)) << armctl.Stderr();
  ASSERT_TRUE(client_->wait_for_service(30s));
  // Each request waits for its answer before the next is sent, so all three are served before the
  // check that armctl is still running.
  for (std::int32_t code : {11, 12, 13}) {
    auto response = send(code);
    ASSERT_EQ(response.wait_for(30s), std::future_status::ready);
    EXPECT_FALSE(response.get()->ret);
  }
  // An empty result means armctl was still running after 200 ms, so three answers did not end it.
  EXPECT_FALSE(armctl.WaitExit(200ms)) << "ended before SIGINT";
  armctl.Signal(SIGINT);
  EXPECT_EQ(armctl.WaitExit(30s), 0) << armctl.Stderr();
  // Counted after the exit, so the last answer's line cannot still be on its way.
  EXPECT_EQ(armctl.LinesContaining("] answered status_code=").size(), 3u);
}

}  // namespace
}  // namespace test
}  // namespace vantrelo_arm_tools
