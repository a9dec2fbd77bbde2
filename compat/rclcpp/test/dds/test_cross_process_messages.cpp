// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// Messages with every field kind make a round trip through another process
// (which decodes and re-encodes them) and come back exactly as sent.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <limits>
#include <mutex>
#include <string>
#include <vector>

#include "compat_test_interfaces/msg/nested.hpp"
#include "fixture.hpp"
#include "process_test_support/child_process.hpp"
#include "wait_until.hpp"

using compat_test_interfaces::msg::Arrays;
using compat_test_interfaces::msg::Nested;
using compat_test_interfaces::msg::Primitives;
using namespace std::chrono_literals;

namespace
{

// Builds messages that fill the interface types with extreme, non-ASCII, empty and long values,
// and sends them over DDS. The fixture's callback copies arriving messages into a queue under a
// mutex, and the test body takes them out with next(), which waits with a timeout. The round-trip
// test sends one case at a time to an echo process and compares the answer with the original. The
// remaining tests stay within the one node and cover late subscriptions, source timestamps and
// string bounds.
Primitives extreme_primitives(int seed)
{
  Primitives p;
  p.flag = seed % 2 == 0;
  p.octet = 0xA5;
  p.character = 'z';
  p.single = -1.5e-30f;
  p.double_value = std::numeric_limits<double>::max();
  p.i8 = std::numeric_limits<int8_t>::min();
  p.u8 = 255;
  p.i16 = std::numeric_limits<int16_t>::min();
  p.u16 = 65535;
  // The seed is added at the lower limit here and subtracted from the upper limit in u64, so a
  // small non-negative seed stays in range. The callers in this file pass 0 to 19.
  p.i32 = std::numeric_limits<int32_t>::min() + seed;
  p.u32 = std::numeric_limits<uint32_t>::max();
  p.i64 = std::numeric_limits<int64_t>::min();
  p.u64 = std::numeric_limits<uint64_t>::max() - static_cast<uint64_t>(seed);
  p.text = "grüße, 世界 🚀 #" + std::to_string(seed);
  p.wide_text = u"wide ω text";
  return p;
}

// The argument sets only the length of the six numeric and boolean sequences filled in the loop;
// the strings, nested messages and bounded fields are the same for any value, 0 included.
Arrays full_arrays(size_t large)
{
  Arrays a;
  a.fixed_bools = {true, false, true};
  a.fixed_int16 = {-32768, 32767};
  a.fixed_doubles = {1.0 / 3.0, -0.0, 6.02e23};
  a.fixed_strings = {"", "fixed ✓"};
  a.fixed_messages = {extreme_primitives(1), extreme_primitives(2)};
  for (size_t i = 0; i < large; ++i) {
    a.bools.push_back(i % 3 == 0);
    // The cast keeps the low eight bits, so the octets repeat after 256 elements: index 255 gives
    // 255 and index 256 gives 0.
    a.octets.push_back(static_cast<uint8_t>(i));
    // The product is formed in size_t and still fits int32_t at the largest length used: 99999 *
    // 7919 = 791892081.
    a.int32s.push_back(static_cast<int32_t>(i * 7919));
    a.uint64s.push_back(i * 1000003ull);
    a.floats.push_back(static_cast<float>(i) * 0.25f);
    a.doubles.push_back(static_cast<double>(i) / 7.0);
  }
  a.strings = {"", "a", "ünïcödé", std::string(1000, 'x')};
  for (int i = 0; i < 20; ++i) {
    a.messages.push_back(extreme_primitives(i));
  }
  a.bounded_int32s = {1, 2, 3, 4, 5};
  // Ten characters fill this field to its bound: this value is published and comes back, while the
  // eleven characters in StringBeyondItsBoundIsRefusedWhenPublishing are refused.
  a.bounded_string = "0123456789";
  a.bounded_strings = {"12345678", "", "abc"};
  return a;
}

struct Case
{
  const char * name;
  Nested message;
};

std::vector<Case> cases()
{
  std::vector<Case> out;
  out.push_back({"default-constructed (empty sequences and strings)", Nested()});

  Nested small;
  small.stamp.sec = -5;
  small.stamp.nanosec = 999999999;
  small.arrays = full_arrays(3);
  small.tail = 7;
  out.push_back({"every field set, short sequences", small});

  Nested large;
  // The doubles alone take 100000 * 8 = 800000 bytes, more than one UDP datagram can carry.
  large.arrays = full_arrays(100000);
  large.tail = 255;
  out.push_back({"sequences of 100000 elements (fragmented sample)", large});

  Nested list;
  for (int i = 0; i < 10; ++i) {
    // Lengths run from 0 to 9, so the first element has empty numeric sequences but still holds
    // strings and 20 messages. With the default Arrays added below, the list has 11 elements.
    list.array_list.push_back(full_arrays(static_cast<size_t>(i)));
  }
  list.array_list.push_back(Arrays());
  list.tail = 1;
  out.push_back({"sequence of nested messages with sequences of messages", list});
  return out;
}

class CrossProcessMessages : public rclcpp_test::SpinningNode
{
protected:
  void on_message(const Nested & message)
  {
    // Callbacks arrive while the test body waits in next(), so received_ is touched only under
    // mutex_. The queue holds its own copy of the message.
    std::lock_guard<std::mutex> lock(mutex_);
    received_.push_back(message);
    cv_.notify_all();
  }

  bool next(Nested & out, std::chrono::milliseconds timeout)
  {
    std::unique_lock<std::mutex> lock(mutex_);
    // The predicate is checked before waiting, so a message that arrived earlier is returned at
    // once, and a spurious wake-up does not end the wait. On a timeout, out is left as it was.
    if (!cv_.wait_for(lock, timeout, [this] { return !received_.empty(); })) {
      return false;
    }
    out = received_.front();
    received_.pop_front();
    return true;
  }

  std::mutex mutex_;
  std::condition_variable cv_;
  std::deque<Nested> received_;
};

TEST_F(CrossProcessMessages, EveryFieldKindRoundTripsExactly)
{
  test_support::ChildProcess peer(RCLCPP_TEST_PEER, {"echo", "/ping", "/pong"});
  ASSERT_TRUE(peer.WaitForLineContaining("ready", 10s));

  auto publisher = node_->create_publisher<Nested>("/ping", 10);
  auto subscription = node_->create_subscription<Nested>(
    "/pong", 10, [this](std::shared_ptr<const Nested> message) { on_message(*message); });
  start_spinning();
  // Both directions must be matched first: with the default volatile durability, a sample sent
  // before the reader is discovered is not delivered to it later.
  ASSERT_TRUE(rclcpp_test::wait_until(
    [&] {
      return publisher->get_subscription_count() > 0 && subscription->get_publisher_count() > 0;
    },
    10s));

  for (const auto & c : cases()) {
    SCOPED_TRACE(c.name);
    publisher->publish(c.message);
    Nested back;
    // Waiting for the echo before the next publish keeps one message in flight, so an echo is
    // compared with its own case. A timeout ends the test, so a late echo cannot be taken for the
    // next case's answer.
    ASSERT_TRUE(next(back, 10s)) << "no echo for: " << c.name;
    EXPECT_TRUE(back == c.message) << "echo differs for: " << c.name;
  }
}

TEST_F(CrossProcessMessages, TransientLocalPublisherHandsItsLastSampleToALateSubscription)
{
  const auto latched = rclcpp::QoS(1).reliable().transient_local();
  auto publisher = node_->create_publisher<Nested>("/latched", latched);
  // Tails 1, 2 and 3 are published before any subscription exists here. With a depth of 1 the
  // publisher retains only the newest, so tail 3 is what the late subscription receives.
  for (uint8_t i = 1; i <= 3; ++i) {
    Nested m;
    m.tail = i;
    publisher->publish(m);
  }
  auto subscription = node_->create_subscription<Nested>(
    "/latched", latched, [this](std::unique_ptr<Nested> message) { on_message(*message); });
  start_spinning();
  Nested got;
  ASSERT_TRUE(next(got, 10s));
  EXPECT_EQ(got.tail, 3) << "a late subscription gets the last sample only";
  // A short wait is enough to show that no second sample follows the first.
  EXPECT_FALSE(next(got, 200ms));
}

TEST_F(CrossProcessMessages, CallbackWithMessageInfoSeesTheSourceTimestamp)
{
  // Zero stands for "no message yet" and is what the wait below looks for; the value is atomic
  // because the callback writes it while the test polls.
  std::atomic<int64_t> stamp{0};
  auto subscription = node_->create_subscription<Nested>(
    "/with_info", 10, [&stamp](const Nested &, const rclcpp::MessageInfo & info) {
      stamp = info.get_rmw_message_info().source_timestamp;
    });
  auto publisher = node_->create_publisher<Nested>("/with_info", 10);
  start_spinning();
  ASSERT_TRUE(
    rclcpp_test::wait_until([&] { return publisher->get_subscription_count() > 0; }, 10s));
  const auto before = std::chrono::duration_cast<std::chrono::nanoseconds>(
                        std::chrono::system_clock::now().time_since_epoch())
                        .count();
  publisher->publish(Nested());
  ASSERT_TRUE(rclcpp_test::wait_until([&] { return stamp.load() != 0; }, 10s));
  // The source timestamp is in nanoseconds, so this accepts a stamp up to one second earlier than
  // the clock reading taken before publishing.
  EXPECT_GE(stamp.load(), before - 1000000000);
}

TEST_F(CrossProcessMessages, StringBeyondItsBoundIsRefusedWhenPublishing)
{
  auto publisher = node_->create_publisher<Arrays>("/bounded", 10);
  Arrays a;
  a.bounded_string = "eleven char";
  try {
    publisher->publish(a);
    FAIL() << "publishing an over-long bounded string did not throw";
  } catch (const rclcpp::exceptions::RCLError & e) {
    // The message has to name the offending field, so that a caller can tell which string was too
    // long.
    EXPECT_NE(std::string(e.what()).find("bounded_string"), std::string::npos) << e.what();
  }
}

}  // namespace
