// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: MIT

// Groot2's recording over ZeroMQ: TOGGLE_RECORDING starts and stops it,
// GET_TRANSITIONS hands over (and forgets) every status change since, with its
// time, node and status, the newest 1000 at most.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "behaviortree_cpp/loggers/groot2_publisher.h"
#include "groot2_test_client.h"
#include "test_nodes_fixture.h"

namespace
{

using BT::NodeStatus;
using bt_test::Groot2Client;
using namespace std::chrono_literals;

constexpr unsigned kPort = 17130;  // and 17131

struct Transition
{
  uint64_t usec;
  uint16_t uid;
  uint8_t status;

  bool operator==(const Transition& other) const
  {
    return uid == other.uid && status == other.status;
  }
};

std::ostream& operator<<(std::ostream& out, const Transition& t)
{
  return out << "{uid " << t.uid << ", status " << int(t.status) << ", " << t.usec << " us}";
}

// 9 bytes each: the timestamp's low 6 bytes, the UID, the status (host order).
std::vector<Transition> decode(const std::string& buffer)
{
  EXPECT_EQ(buffer.size() % 9, 0u) << buffer.size() << " bytes";
  std::vector<Transition> out;
  for(size_t offset = 0; offset + 9 <= buffer.size(); offset += 9)
  {
    Transition t{ 0, 0, 0 };
    std::memcpy(&t.usec, buffer.data() + offset, 6);
    std::memcpy(&t.uid, buffer.data() + offset + 6, 2);
    t.status = static_cast<uint8_t>(buffer[offset + 8]);
    out.push_back(t);
  }
  return out;
}

int64_t wallClockUsec()
{
  return std::chrono::duration_cast<std::chrono::microseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

class Groot2RecordingTest : public ::testing::Test
{
protected:
  Groot2RecordingTest()
  {
    bt_test::registerTestNodes(factory_);
    // A grab that runs and fails on each of its three attempts.
    tree_ = factory_.createTreeFromText(R"(
<root BTCPP_format="4" main_tree_to_execute="MainTree">
  <BehaviorTree ID="MainTree">
    <Sequence name="root">
      <Count name="a"/>
      <RetryUntilSuccessful name="retry" num_attempts="3">
        <Scripted name="grab" statuses="R;F;R;F;R;F"/>
      </RetryUntilSuccessful>
    </Sequence>
  </BehaviorTree>
</root>)");
    // What the tree did, seen independently of the publisher.
    tree_.applyVisitor([this](BT::TreeNode* node) {
      if(node->name() == "grab")
      {
        grab_uid_ = node->UID();
      }
      subscribers_.push_back(node->subscribeToStatusChange(
          [this](BT::TimePoint, const BT::TreeNode& changed, NodeStatus, NodeStatus status) {
            seen_.push_back({ 0, changed.UID(), static_cast<uint8_t>(status) });
          }));
    });
    publisher_ = std::make_unique<BT::Groot2Publisher>(tree_, kPort);
  }

  std::vector<std::string> toggle(const std::string& command)
  {
    return client_.request({ Groot2Client::header('r'), command });
  }

  std::vector<Transition> transitions()
  {
    auto reply = client_.request({ Groot2Client::header('t', 99) });
    EXPECT_EQ(reply.size(), 2u);
    if(reply.size() != 2)
    {
      return {};
    }
    EXPECT_EQ(reply[0].substr(0, 6), Groot2Client::header('t', 99));
    return decode(reply[1]);
  }

  BT::BehaviorTreeFactory factory_;
  BT::Tree tree_;
  uint16_t grab_uid_ = 0;
  std::vector<BT::TreeNode::StatusChangeSubscriber> subscribers_;
  std::vector<Transition> seen_;
  std::unique_ptr<BT::Groot2Publisher> publisher_;
  Groot2Client client_{ kPort };
};

TEST_F(Groot2RecordingTest, RecordsEveryTransitionInOrderWithItsTimeSinceTheStart)
{
  const int64_t before = wallClockUsec();
  const auto start = toggle("start");
  const int64_t after = wallClockUsec();
  ASSERT_EQ(start.size(), 2u);
  EXPECT_EQ(start[0].substr(0, 6), Groot2Client::header('r'));
  // The reply carries the server's wall-clock time of the start, in µs.
  const int64_t server_start = std::stoll(start[1]);
  EXPECT_GE(server_start, before);
  EXPECT_LE(server_start, after);

  std::this_thread::sleep_for(30ms);
  const auto ticking = std::chrono::steady_clock::now();
  ASSERT_EQ(tree_.tickWhileRunning(1ms), NodeStatus::FAILURE);
  const auto since_start = std::chrono::duration_cast<std::chrono::microseconds>(
      std::chrono::steady_clock::now() - ticking + 30ms);

  const auto recorded = transitions();
  ASSERT_FALSE(seen_.empty());
  EXPECT_EQ(recorded, seen_);
  uint64_t previous = 0;
  for(const auto& t : recorded)
  {
    EXPECT_GE(t.usec, previous) << t;
    EXPECT_GE(t.usec, 30000u) << t;
    EXPECT_LE(t.usec, static_cast<uint64_t>(since_start.count()) + 100000) << t;
    previous = t.usec;
  }
  // Each attempt of the grab shows: running, failed, reset for the next one.
  std::vector<uint8_t> grab;
  for(const auto& t : recorded)
  {
    if(t.uid == grab_uid_)
    {
      grab.push_back(t.status);
    }
  }
  EXPECT_EQ(grab, (std::vector<uint8_t>{ 1, 3, 0, 1, 3, 0, 1, 3, 0 }));

  // Handed over once: the next request finds nothing new.
  EXPECT_TRUE(transitions().empty());
}

TEST_F(Groot2RecordingTest, StopEndsTheRecordingAndStartForgetsWhatWasLeft)
{
  EXPECT_TRUE(transitions().empty()) << "nothing is recorded before a start";
  ASSERT_EQ(tree_.tickWhileRunning(1ms), NodeStatus::FAILURE);
  EXPECT_TRUE(transitions().empty()) << "nothing is recorded before a start";

  ASSERT_EQ(toggle("start").size(), 2u);
  const size_t seen_before_start = seen_.size();
  (void)tree_.tickOnce();
  const auto stop = toggle("stop");
  // Stopping is acknowledged with the header alone.
  ASSERT_EQ(stop.size(), 1u);
  EXPECT_EQ(stop[0].substr(0, 6), Groot2Client::header('r'));
  const std::vector<Transition> recorded_until_stop(seen_.begin() + seen_before_start, seen_.end());
  ASSERT_FALSE(recorded_until_stop.empty());
  tree_.haltTree();
  (void)tree_.tickOnce();
  // What was recorded before the stop is still handed over, nothing after it.
  EXPECT_EQ(transitions(), recorded_until_stop);

  ASSERT_EQ(toggle("start").size(), 2u);
  (void)tree_.tickOnce();
  ASSERT_EQ(toggle("start").size(), 2u);
  EXPECT_TRUE(transitions().empty()) << "a new start drops what the last one left";
}

TEST_F(Groot2RecordingTest, KeepsOnlyTheNewest1000Transitions)
{
  ASSERT_EQ(toggle("start").size(), 2u);
  while(seen_.size() < 1500)
  {
    (void)tree_.tickWhileRunning(0ms);
  }
  const auto recorded = transitions();
  ASSERT_EQ(recorded.size(), 1000u);
  EXPECT_EQ(recorded, std::vector<Transition>(seen_.end() - 1000, seen_.end()));
}

TEST_F(Groot2RecordingTest, MalformedToggleIsRefusedAndUnknownCommandIgnored)
{
  EXPECT_EQ(client_.request({ Groot2Client::header('r') }),
            (std::vector<std::string>{ "error", "must be 2 parts message" }));
  const auto unknown = toggle("pause");
  ASSERT_EQ(unknown.size(), 1u);
  EXPECT_EQ(unknown[0].substr(0, 6), Groot2Client::header('r'));
  (void)tree_.tickOnce();
  EXPECT_TRUE(transitions().empty()) << "an unknown command starts nothing";

  // Breakpoints and hooks are not offered; the session goes on.
  for(char type : { 'I', 'R', 'U' })
  {
    EXPECT_EQ(client_.request({ Groot2Client::header(type), "{}" }),
              (std::vector<std::string>{ "error", "not_supported" }))
        << type;
  }
  EXPECT_EQ(client_.request({ Groot2Client::header('T') }).size(), 2u);
}

}  // namespace
