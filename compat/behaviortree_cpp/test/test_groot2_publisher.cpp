// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: MIT

// The Groot2 server answers a ZeroMQ client as Groot2 talks to it.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <thread>

#include "behaviortree_cpp/loggers/groot2_publisher.h"
#include "groot2_test_client.h"
#include "test_nodes_fixture.h"

namespace
{

using BT::NodeStatus;
using bt_test::Groot2Client;

// Each publisher takes the given port and the next one up, so the base ports here must stay at
// least two apart.
constexpr unsigned kPort = 17110;       // and 17111
constexpr unsigned kOtherPort = 17114;  // and 17115

// Holds a tree of four nodes, one of them inside a subtree, on a blackboard that the tests can
// also write to directly. Tests create their publisher as a local, so it is gone before the tree
// it serves is destroyed.
class Groot2PublisherTest : public ::testing::Test
{
protected:
  Groot2PublisherTest()
  {
    bt_test::registerTestNodes(factory_);
    bb_->set("answer", 42);
    bb_->set("name", std::string("arm"));
    tree_ = factory_.createTreeFromText(R"(
<root BTCPP_format="4" main_tree_to_execute="MainTree">
  <BehaviorTree ID="MainTree">
    <Sequence>
      <Count name="a"/>
      <SubTree ID="Sub" name="sub"/>
    </Sequence>
  </BehaviorTree>
  <BehaviorTree ID="Sub">
    <AlwaysSuccess/>
  </BehaviorTree>
</root>)",
                                        bb_);
  }

  // Gives the expected length of a status reply, which has 3 bytes per node: 4 nodes make 12
  // bytes.
  size_t nodeCount()
  {
    size_t count = 0;
    // A lambda converts to both visitor types: name one.
    const std::function<void(const BT::TreeNode*)> visitor = [&count](const BT::TreeNode*) {
      count++;
    };
    tree_.applyVisitor(visitor);
    return count;
  }

  BT::BehaviorTreeFactory factory_;
  BT::Blackboard::Ptr bb_ = BT::Blackboard::create();
  BT::Tree tree_;
};

TEST_F(Groot2PublisherTest, AnswersTreeStatusAndBlackboardRequests)
{
  BT::Groot2Publisher publisher(tree_, kPort);
  Groot2Client client(kPort);

  auto tree_reply = client.request({ Groot2Client::header('T') });
  // A request that times out returns an empty vector, so the size must be asserted before a part
  // is indexed.
  ASSERT_EQ(tree_reply.size(), 2u);
  // The 6 bytes of the echoed request header, then 16 bytes of tree id.
  ASSERT_EQ(tree_reply[0].size(), 22u);
  EXPECT_EQ(tree_reply[0].substr(0, 6), Groot2Client::header('T'));
  EXPECT_NE(tree_reply[1].find("_uid=\"1\""), std::string::npos) << tree_reply[1];
  EXPECT_NE(tree_reply[1].find("_fullpath=\"sub\""), std::string::npos) << tree_reply[1];

  auto status_reply = client.request({ Groot2Client::header('S', 7) });
  ASSERT_EQ(status_reply.size(), 2u);
  // The comparison starts at byte 6 because the echoed headers differ in request type and id.
  EXPECT_EQ(status_reply[0].substr(6), tree_reply[0].substr(6)) << "the tree id is stable";
  ASSERT_EQ(status_reply[1].size(), 3 * nodeCount());
  for(size_t i = 0; i < nodeCount(); i++)
  {
    // A node's record is a 2-byte UID followed by its status, so the status of node 1 is at offset
    // 5.
    EXPECT_EQ(status_reply[1][3 * i + 2], 0) << "node " << i << " starts IDLE";
  }

  ASSERT_EQ(tree_.tickWhileRunning(), NodeStatus::SUCCESS);
  status_reply = client.request({ Groot2Client::header('S') });
  ASSERT_EQ(status_reply[1].size(), 3 * nodeCount());
  uint16_t first_uid = 0;
  std::memcpy(&first_uid, status_reply[1].data(), sizeof(first_uid));
  EXPECT_EQ(first_uid, 1);
  // Every node finished with SUCCESS and is back in IDLE: 10 + SUCCESS.
  for(size_t i = 0; i < nodeCount(); i++)
  {
    // SUCCESS is 2, so the byte sent is 12; a plain 0 would mean that the node has not run.
    EXPECT_EQ(status_reply[1][3 * i + 2], 10 + int(NodeStatus::SUCCESS)) << "node " << i;
  }

  auto bb_reply = client.request({ Groot2Client::header('B'), "MainTree" });
  ASSERT_EQ(bb_reply.size(), 2u);
  // {"MainTree": {"a": 1, "answer": 42, "name": "arm"}}
  const std::string expected = std::string("\x81\xa8MainTree\x83", 11) +
                               "\xa1"
                               "a"
                               "\x01" +
                               "\xa6"
                               "answer"
                               "\x2a" +
                               "\xa4"
                               "name"
                               "\xa3"
                               "arm";
  // The literals are split because a hex escape takes every hex digit that follows: "\xa1a" would
  // be read as one escape. The entry "a" is not set by the fixture; it is there only after the
  // tree has run.
  EXPECT_EQ(bb_reply[1], expected);

  // Unsupported requests are answered and the session goes on.
  auto hook_reply = client.request({ Groot2Client::header('I'), "{}" });
  ASSERT_EQ(hook_reply.size(), 2u);
  // An error reply also has two parts here, so only the first part tells it from an answer.
  EXPECT_EQ(hook_reply[0], "error");
  EXPECT_EQ(client.request({ Groot2Client::header('T') }).size(), 2u);
}

TEST_F(Groot2PublisherTest, BoolEntryIsSentAsTheIntegerItIsStoredAs)
{
  // BehaviorTree.CPP keeps a bool as int64_t and its JSON export writes the
  // stored integer: Groot2 sees 1 and 0, not true and false.
  bb_->set("stop_flag", true);
  bb_->set("other_flag", false);
  BT::Groot2Publisher publisher(tree_, kPort);
  Groot2Client client(kPort);
  auto reply = client.request({ Groot2Client::header('B'), "MainTree" });
  ASSERT_EQ(reply.size(), 2u);
  EXPECT_NE(reply[1].find(std::string("\xa9stop_flag\x01", 11)), std::string::npos);
  // The explicit length, 1 + 10 + 1 = 12, keeps the final zero byte, at which a plain C string
  // would end.
  EXPECT_NE(reply[1].find(std::string("\xaaother_flag\x00", 12)), std::string::npos);
  // Searching the whole reply works only while no other entry encodes to these bytes; an integer
  // 195 (0xc3) on the blackboard would match too.
  EXPECT_EQ(reply[1].find('\xc3'), std::string::npos) << "no MessagePack true";
  EXPECT_EQ(reply[1].find('\xc2'), std::string::npos) << "no MessagePack false";
}

TEST_F(Groot2PublisherTest, ServesRequestsWhileTheTreeTicksAndOthersWrite)
{
  BT::Groot2Publisher publisher(tree_, kPort);
  std::atomic_bool stop{ false };
  // Both threads capture locals by reference, so they must be joined before the test returns.
  std::thread ticker([&] {
    while(!stop)
    {
      (void)tree_.tickOnce();
    }
  });
  std::thread writer([&] {
    for(int i = 0; !stop; i++)
    {
      bb_->set("answer", i);
    }
  });
  Groot2Client client(kPort);
  for(int i = 0; i < 50; i++)
  {
    // A fatal assertion in this loop would return with both threads still joinable, and their
    // destructors would terminate the process.
    EXPECT_EQ(client.request({ Groot2Client::header('S') })[1].size(), 3 * nodeCount());
    // Two blackboards in one request, separated by a semicolon; the subtree is asked for by its
    // path "sub", not its ID "Sub".
    EXPECT_EQ(client.request({ Groot2Client::header('B'), "MainTree;sub" }).size(), 2u);
  }
  // Must come before the joins, since both loops end only on this flag.
  stop = true;
  ticker.join();
  writer.join();
}

TEST_F(Groot2PublisherTest, WrongHeaderGetsAnErrorReply)
{
  BT::Groot2Publisher publisher(tree_, kPort);
  Groot2Client client(kPort);
  // Two bytes instead of the six that a full header has.
  auto reply = client.request({ std::string("\x02T", 2) });
  EXPECT_EQ(reply, (std::vector<std::string>{ "error", "wrong request header" }));
  // The server still answers after the error.
  EXPECT_EQ(client.request({ Groot2Client::header('T') }).size(), 2u);
}

TEST_F(Groot2PublisherTest, SecondPublisherOnTheSamePortsIsALogicError)
{
  {
    // Holds 17114 and 17115 until the inner scope ends. A publisher on 17115 therefore clashes on
    // its request port, though 17116 is not held by this one.
    BT::Groot2Publisher publisher(tree_, kOtherPort);
    EXPECT_THROW(BT::Groot2Publisher(tree_, kOtherPort), BT::LogicError);
    // Its notification port is taken as well.
    EXPECT_THROW(BT::Groot2Publisher(tree_, kOtherPort + 1), BT::LogicError);
  }
  // Destroyed publishers give their ports back.
  BT::Groot2Publisher again(tree_, kOtherPort);
  Groot2Client client(kOtherPort);
  EXPECT_EQ(client.request({ Groot2Client::header('S') }).size(), 2u);
}

}  // namespace
