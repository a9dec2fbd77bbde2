// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// An action server's DDS endpoints as a Cyclone DDS participant of its own sees them: the names,
// type names, QoS and user data that rmw_cyclonedds gives rcl_action's services and topics.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "action_test_support.hpp"
#include "dds/dds.h"

namespace
{

using action_test::Fibonacci;

// Observes an action server and client from outside, through Cyclone DDS's built-in topics that
// announce the writers and readers of a domain. The fixture creates the server and a separate
// participant; a test opens a built-in reader on that participant, polls until the topics it
// expects have appeared, then compares names, types, QoS and user data. Polling consumes the
// announcements, so the collector gathers them in a map from topic name to this struct, which owns
// copies of what it needs.
struct Endpoint
{
  std::string type_name;
  dds_durability_kind_t durability;
  dds_history_kind_t history;
  int32_t depth;
  dds_reliability_kind_t reliability;
  std::string user_data;
};

// Topic name -> endpoint, for every writer (or reader) the domain has announced.
class BuiltinEndpoints
{
public:
  // Cyclone returns a negative code instead of a handle on failure. It is kept as it is, so
  // valid() must be checked before the first collect().
  BuiltinEndpoints(dds_entity_t participant, dds_entity_t builtin_topic)
  : reader_(dds_create_reader(participant, builtin_topic, nullptr, nullptr))
  {
  }

  // The tests hold these objects as locals, so the reader is deleted before TearDown deletes its
  // participant.
  ~BuiltinEndpoints()
  {
    if (reader_ > 0) {
      dds_delete(reader_);
    }
  }

  bool valid() const { return reader_ > 0; }

  // Adds newly announced endpoints to those from earlier calls and returns them all, so a call
  // that finds nothing new still reports what was seen before. The reference stays tied to this
  // object.
  const std::map<std::string, Endpoint> & collect()
  {
    // Null pointers ask Cyclone to lend its own sample memory, which has to be given back with
    // dds_return_loan.
    void * samples[64] = {nullptr};
    dds_sample_info_t infos[64];
    // Takes at most 64 samples and removes them from the reader. Of 70 announcements, 64 come now
    // and 6 on the next poll. An error gives a negative count, which skips both the loop and the
    // return of the loan.
    const int32_t count = dds_take(reader_, samples, infos, 64, 64);
    for (int32_t i = 0; i < count; ++i) {
      // Such a sample, for instance one telling that an endpoint is gone, has no usable type name
      // or QoS. Skipping it also means that endpoints already in the map are not removed.
      if (!infos[i].valid_data) {
        continue;
      }
      const auto * sample = static_cast<const dds_builtintopic_endpoint_t *>(samples[i]);
      // These values remain wherever a policy is absent from the announced QoS, because the
      // getters below then leave their outputs alone.
      Endpoint endpoint{
        sample->type_name, DDS_DURABILITY_VOLATILE, DDS_HISTORY_KEEP_LAST, 0,
        DDS_RELIABILITY_BEST_EFFORT};
      dds_duration_t blocking = 0;
      dds_qget_durability(sample->qos, &endpoint.durability);
      dds_qget_history(sample->qos, &endpoint.history, &endpoint.depth);
      dds_qget_reliability(sample->qos, &endpoint.reliability, &blocking);
      void * user_data = nullptr;
      size_t user_data_size = 0;
      // The getter allocates a copy that the caller must free. The explicit size keeps the bytes
      // exact, whatever they contain.
      if (dds_qget_userdata(sample->qos, &user_data, &user_data_size) && user_data != nullptr) {
        endpoint.user_data.assign(static_cast<const char *>(user_data), user_data_size);
        dds_free(user_data);
      }
      // Everything is copied before the loan ends. The topic name is the only key, so of two
      // endpoints on one topic the later one replaces the earlier.
      endpoints_[sample->topic_name] = endpoint;
    }
    if (count > 0) {
      dds_return_loan(reader_, samples, count);
    }
    return endpoints_;
  }

private:
  dds_entity_t reader_;
  std::map<std::string, Endpoint> endpoints_;
};

class WireEndpoints : public ::testing::Test
{
protected:
  void SetUp() override
  {
    node_ = std::make_shared<rclcpp::Node>("wire_endpoint_server");
    // Creating the server is enough to announce its endpoints. Nothing spins the node and no goal
    // is sent, so these callbacks only satisfy the interface.
    server_ = rclcpp_action::create_server<Fibonacci>(
      node_, "/arm/fib",
      [](const rclcpp_action::GoalUUID &, std::shared_ptr<const Fibonacci::Goal>) {
        return rclcpp_action::GoalResponse::REJECT;
      },
      [](std::shared_ptr<rclcpp_action::ServerGoalHandle<Fibonacci>>) {
        return rclcpp_action::CancelResponse::REJECT;
      },
      [](std::shared_ptr<rclcpp_action::ServerGoalHandle<Fibonacci>>) {});
    // The node created the process's domain with the workspace's configuration: a second
    // participant in this process joins that same domain.
    const char * domain = std::getenv("ROS_DOMAIN_ID");
    // The domain has to be the node's, or its endpoints would never show up here: ROS_DOMAIN_ID=7
    // selects domain 7, an unset variable domain 0.
    participant_ = dds_create_participant(
      domain ? static_cast<dds_domainid_t>(std::atoi(domain)) : 0, nullptr, nullptr);
    ASSERT_GT(participant_, 0) << dds_strretcode(participant_);
  }

  void TearDown() override
  {
    // TearDown runs even when SetUp failed on the participant, hence the check for a usable
    // handle.
    if (participant_ > 0) {
      dds_delete(participant_);
    }
  }

  // Waits until every topic of `expected` is announced; returns what was seen.
  std::map<std::string, Endpoint> wait_for(
    BuiltinEndpoints & endpoints, const std::vector<std::string> & expected)
  {
    // If the wait ends early, this holds whatever was seen so far. Callers must therefore check
    // that a topic is present, or use at(), which throws when it is missing.
    std::map<std::string, Endpoint> seen;
    action_test::wait_until([&]() {
      seen = endpoints.collect();
      for (const auto & topic : expected) {
        if (seen.count(topic) == 0) {
          return false;
        }
      }
      return true;
    });
    return seen;
  }

  rclcpp::Node::SharedPtr node_;
  rclcpp_action::Server<Fibonacci>::SharedPtr server_;
  dds_entity_t participant_{0};
};

TEST_F(WireEndpoints, ServerWritesRepliesFeedbackAndStatusUnderRosNamesAndTypes)
{
  BuiltinEndpoints writers(participant_, DDS_BUILTIN_TOPIC_DCPSPUBLICATION);
  ASSERT_TRUE(writers.valid());
  // ROS type names on DDS get an extra dds_ namespace and a trailing underscore, which the table
  // below adds after each suffix.
  const std::string action = "compat_action_test_interfaces::action::dds_::Fibonacci";
  const auto seen = wait_for(
    writers, {"rr/arm/fib/_action/send_goalReply", "rr/arm/fib/_action/cancel_goalReply",
              "rr/arm/fib/_action/get_resultReply", "rt/arm/fib/_action/feedback",
              "rt/arm/fib/_action/status"});

  // The prefix tells the role: rr for service replies, rt for plain topics and, in the next test,
  // rq for service requests.
  const std::map<std::string, std::string> types = {
    {"rr/arm/fib/_action/send_goalReply", action + "_SendGoal_Response_"},
    {"rr/arm/fib/_action/cancel_goalReply", "action_msgs::srv::dds_::CancelGoal_Response_"},
    {"rr/arm/fib/_action/get_resultReply", action + "_GetResult_Response_"},
    {"rt/arm/fib/_action/feedback", action + "_FeedbackMessage_"},
    {"rt/arm/fib/_action/status", "action_msgs::msg::dds_::GoalStatusArray_"},
  };
  for (const auto & [topic, type] : types) {
    // Stops before seen.at() could throw, and names the topic that never appeared.
    ASSERT_EQ(1u, seen.count(topic)) << topic;
    const Endpoint & endpoint = seen.at(topic);
    EXPECT_EQ(type, endpoint.type_name) << topic;
    EXPECT_EQ(DDS_RELIABILITY_RELIABLE, endpoint.reliability) << topic;
    EXPECT_EQ(DDS_HISTORY_KEEP_LAST, endpoint.history) << topic;
    // Status keeps its latest message for late joiners, so it is transient local with depth 1. The
    // other four are volatile with depth 10.
    if (topic == "rt/arm/fib/_action/status") {
      EXPECT_EQ(DDS_DURABILITY_TRANSIENT_LOCAL, endpoint.durability) << topic;
      EXPECT_EQ(1, endpoint.depth) << topic;
    } else {
      EXPECT_EQ(DDS_DURABILITY_VOLATILE, endpoint.durability) << topic;
      EXPECT_EQ(10, endpoint.depth) << topic;
    }
  }
}

TEST_F(WireEndpoints, ServerReadsRequestsUnderRosNamesAndTypes)
{
  BuiltinEndpoints readers(participant_, DDS_BUILTIN_TOPIC_DCPSSUBSCRIPTION);
  ASSERT_TRUE(readers.valid());
  const std::string action = "compat_action_test_interfaces::action::dds_::Fibonacci";
  const std::map<std::string, std::string> types = {
    {"rq/arm/fib/_action/send_goalRequest", action + "_SendGoal_Request_"},
    {"rq/arm/fib/_action/cancel_goalRequest", "action_msgs::srv::dds_::CancelGoal_Request_"},
    {"rq/arm/fib/_action/get_resultRequest", action + "_GetResult_Request_"},
  };
  std::vector<std::string> topics;
  // The wait list comes from the table itself, so each topic checked below is also one that was
  // waited for.
  for (const auto & entry : types) {
    topics.push_back(entry.first);
  }
  const auto seen = wait_for(readers, topics);
  for (const auto & [topic, type] : types) {
    ASSERT_EQ(1u, seen.count(topic)) << topic;
    EXPECT_EQ(type, seen.at(topic).type_name) << topic;
    EXPECT_EQ(DDS_RELIABILITY_RELIABLE, seen.at(topic).reliability) << topic;
    EXPECT_EQ(DDS_DURABILITY_VOLATILE, seen.at(topic).durability) << topic;
  }
}

// The RIHS01 hash genuine Jazzy's rosidl gives each type; Humble announces none.
TEST_F(WireEndpoints, EveryEndpointAnnouncesTheTypeHashOfItsDistro)
{
  BuiltinEndpoints writers(participant_, DDS_BUILTIN_TOPIC_DCPSPUBLICATION);
  BuiltinEndpoints readers(participant_, DDS_BUILTIN_TOPIC_DCPSSUBSCRIPTION);
  ASSERT_TRUE(writers.valid() && readers.valid());
  const std::map<std::string, std::string> written = {
    {"rr/arm/fib/_action/send_goalReply",
     "RIHS01_762dabefa48580076c93cd5d49508f08345c4ba3dad637fefb682066e0b4c7fb"},
    {"rr/arm/fib/_action/cancel_goalReply",
     "RIHS01_35e682cf3f510e83c70a82a4aac888496dedee56773bf9d8e5e0aa81f9e1c960"},
    {"rr/arm/fib/_action/get_resultReply",
     "RIHS01_019c4ebcf825c67146829f5d991136c2dd4e3bdde7b0a3da5f57fd930f55b057"},
    {"rt/arm/fib/_action/feedback",
     "RIHS01_20f5933732eca5243d4e724f373313735378de9e12e75bd6febc17143e40461a"},
    {"rt/arm/fib/_action/status",
     "RIHS01_6c1684b00f177d37438febe6e709fc4e2b0d4248dca4854946f9ed8b30cda83e"},
  };
  const std::map<std::string, std::string> read = {
    {"rq/arm/fib/_action/send_goalRequest",
     "RIHS01_631b2d94fcad7c96ee659a69e4cefb81e5b5d336356ff9826a527d872f4db345"},
    {"rq/arm/fib/_action/cancel_goalRequest",
     "RIHS01_3d3c84653c1f96918086887e1dcb236faec88b81a5b14fd4cf4840065bcdf8af"},
    {"rq/arm/fib/_action/get_resultRequest",
     "RIHS01_4771c03217f925f72a3767e9b9c7128cefa050a0be426d23c86f1ba799942f7f"},
  };
  // Replies and topics are looked up among the writers, requests among the readers. The pairs hold
  // pointers, so each collector keeps its reader and what it has gathered.
  for (const auto & [expected, builtin] :
       {std::make_pair(&written, &writers), std::make_pair(&read, &readers)}) {
    std::vector<std::string> topics;
    for (const auto & entry : *expected) {
      topics.push_back(entry.first);
    }
    const auto seen = wait_for(*builtin, topics);
    for (const auto & [topic, hash] : *expected) {
      ASSERT_EQ(1u, seen.count(topic)) << topic;
      const std::string & user_data = seen.at(topic).user_data;
      // Services lead with their id, topics have nothing else.
      const bool service = topic.rfind("rt/", 0) != 0;
      // For "serviceid=ab;typehash=x;" the first semicolon is at 12, so the hash part starts at
      // 13. Without a semicolon npos + 1 wraps to 0 and the whole string is compared.
      const size_t hash_at = service ? user_data.find(';') + 1 : 0;
      // Works both ways: a service must start with its id, and a plain topic must not.
      EXPECT_EQ(service, user_data.rfind("serviceid=", 0) == 0) << topic << ": " << user_data;
#ifdef WIRE_DISTRO_JAZZY
      // The whole remainder is compared, so extra text after the hash fails as well.
      EXPECT_EQ(user_data.substr(hash_at), "typehash=" + hash + ";") << topic;
#else
      EXPECT_EQ(user_data.substr(hash_at), "") << topic << ": " << hash;
#endif
    }
  }
}

TEST_F(WireEndpoints, ClientUsesTheSameNamesTypesAndQos)
{
  auto client_node = std::make_shared<rclcpp::Node>("wire_endpoint_client");
  // A name of its own keeps these endpoints apart from those of the fixture's server. No server
  // exists for it: the client announces its side alone.
  auto client = rclcpp_action::create_client<Fibonacci>(client_node, "/arm/fib_client_side");
  BuiltinEndpoints readers(participant_, DDS_BUILTIN_TOPIC_DCPSSUBSCRIPTION);
  BuiltinEndpoints writers(participant_, DDS_BUILTIN_TOPIC_DCPSPUBLICATION);
  ASSERT_TRUE(readers.valid() && writers.valid());
  const std::string action = "compat_action_test_interfaces::action::dds_::Fibonacci";
  const std::string prefix = "arm/fib_client_side/_action/";
  // The directions are the reverse of the server's: a client reads replies, feedback and status,
  // and writes requests.
  const auto read = wait_for(
    readers,
    {"rr/" + prefix + "send_goalReply", "rr/" + prefix + "get_resultReply",
     "rr/" + prefix + "cancel_goalReply", "rt/" + prefix + "feedback", "rt/" + prefix + "status"});
  const auto written = wait_for(
    writers, {"rq/" + prefix + "send_goalRequest", "rq/" + prefix + "get_resultRequest",
              "rq/" + prefix + "cancel_goalRequest"});

  EXPECT_EQ(action + "_SendGoal_Response_", read.at("rr/" + prefix + "send_goalReply").type_name);
  EXPECT_EQ(action + "_FeedbackMessage_", read.at("rt/" + prefix + "feedback").type_name);
  const Endpoint & status = read.at("rt/" + prefix + "status");
  EXPECT_EQ("action_msgs::msg::dds_::GoalStatusArray_", status.type_name);
  // A volatile reader would not receive the status a server retained before the client joined, so
  // the client has to ask for transient local too.
  EXPECT_EQ(DDS_DURABILITY_TRANSIENT_LOCAL, status.durability);
  EXPECT_EQ(DDS_RELIABILITY_RELIABLE, status.reliability);
  EXPECT_EQ(1, status.depth);
  EXPECT_EQ(
    action + "_GetResult_Request_", written.at("rq/" + prefix + "get_resultRequest").type_name);
  EXPECT_EQ(
    "action_msgs::srv::dds_::CancelGoal_Request_",
    written.at("rq/" + prefix + "cancel_goalRequest").type_name);
}

}  // namespace
