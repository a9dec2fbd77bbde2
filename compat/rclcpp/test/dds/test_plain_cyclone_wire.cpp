// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// Independent wire check: a plain Cyclone DDS application with idlc types named
// as ROS names them exchanges messages and service calls with our endpoints.
#include <gtest/gtest.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "compat_test_interfaces/srv/echo.hpp"
#include "fixture.hpp"
#include "plain_cyclone.hpp"
#include "process_test_support/child_process.hpp"
#include "rclcpp/dds/wire_distro.hpp"
#include "std_msgs/msg/float64_multi_array.hpp"
#include "std_msgs/msg/string.hpp"
#include "wait_until.hpp"
#include "wire_types.h"  // NOLINT(build/include_subdir): idlc writes it to the build folder

using namespace std::chrono_literals;
using rclcpp_test::PlainParticipant;

namespace
{

// Runs a plain Cyclone DDS participant against rclcpp endpoints and compares what each side sends
// with what the other decodes. The fixture pairs a ROS node with the plain participant; most tests
// create matching endpoints on both, wait for discovery, send, and check the fields. One test
// sends through a separate process instead, and the last two read what the endpoints announce
// about themselves. Waiting for a match before sending matters throughout, since a sample written
// earlier would not reach a reader found later. Samples decoded on the plain side hold allocated
// memory that the test has to free.
class PlainCycloneWire : public rclcpp_test::SpinningNode
{
protected:
  void SetUp() override
  {
    rclcpp_test::SpinningNode::SetUp();
    plain_ = std::make_unique<PlainParticipant>();
  }

  void TearDown() override
  {
    // The node side goes down first, while the plain participant still exists.
    rclcpp_test::SpinningNode::TearDown();
    plain_.reset();
  }

  std::unique_ptr<PlainParticipant> plain_;
};

// Holds copies, because the sample they come from goes back to Cyclone after each read.
struct Announced
{
  dds_guid_t guid;
  // Raw bytes as announced, left empty when the endpoint sets none.
  std::string user_data;
};

// Topic name -> the endpoint announced on it, from a built-in topic (DCPSPublication or
// DCPSSubscription), once every topic of `topics` was seen or 10 s passed.
std::map<std::string, Announced> announced(
  dds_entity_t participant, dds_entity_t builtin_topic, const std::vector<std::string> & topics)
{
  // Keyed by topic, so of several endpoints on one topic only the last one read remains. On a
  // timeout the map is returned as far as it got, which is why callers check count() before at().
  std::map<std::string, Announced> seen;
  const dds_entity_t reader = dds_create_reader(participant, builtin_topic, nullptr, nullptr);
  rclcpp_test::wait_until(
    [&] {
      // A null first pointer asks dds_take to lend its own memory instead of filling buffers of
      // ours. That loan has to be given back below.
      void * samples[16] = {nullptr};
      dds_sample_info_t infos[16];
      // Takes at most 16 samples a round, and later polls fetch the rest. An error gives a
      // negative count, which skips both the loop and the return of the loan.
      const int32_t count = dds_take(reader, samples, infos, 16, 16);
      for (int32_t i = 0; i < count; ++i) {
        const auto * endpoint = static_cast<const dds_builtintopic_endpoint_t *>(samples[i]);
        // Samples without valid data, as sent when an endpoint goes away, carry only the key, so
        // there is no topic name or QoS to read.
        if (!infos[i].valid_data) {
          continue;
        }
        void * data = nullptr;
        size_t size = 0;
        std::string user_data;
        // The call hands out an allocated copy, to be released with dds_free. The length comes
        // separately, so the bytes are not treated as a terminated string.
        if (dds_qget_userdata(endpoint->qos, &data, &size) && data != nullptr) {
          user_data.assign(static_cast<const char *>(data), size);
          dds_free(data);
        }
        // Key and topic name are copied here, before the loan ends.
        seen[endpoint->topic_name] = Announced{endpoint->key, user_data};
      }
      if (count > 0) {
        dds_return_loan(reader, samples, count);
      }
      // One missing topic is enough to keep polling. Endpoints on other topics are stored too but
      // do not matter for the result.
      for (const std::string & topic : topics) {
        if (seen.count(topic) == 0) {
          return false;
        }
      }
      return true;
    },
    10s);
  dds_delete(reader);
  return seen;
}

TEST_F(PlainCycloneWire, OurStringIsReadByAPlainReader)
{
  auto publisher = node_->create_publisher<std_msgs::msg::String>("/wire/string", 10);
  const dds_entity_t reader = plain_->reader(&std_msgs_msg_dds__String__desc, "rt/wire/string");
  ASSERT_GT(reader, 0);
  // Discovery takes time, and a message published before the match would be lost to this reader.
  ASSERT_TRUE(
    rclcpp_test::wait_until([&] { return publisher->get_subscription_count() > 0; }, 10s));
  std_msgs::msg::String message;
  // Has characters of two and three bytes in UTF-8, so a length counted in characters instead of
  // bytes would show.
  message.data = "héllo wörld ✓";
  publisher->publish(message);
  // Starts zeroed, so that decoding allocates the string itself and does not write through a stray
  // pointer.
  std_msgs_msg_dds__String_ sample{};
  ASSERT_TRUE(PlainParticipant::take(reader, &sample, 10s));
  EXPECT_EQ(std::string(sample.data), message.data);
  // Frees the string inside, not the sample, which lives on the stack.
  dds_sample_free(&sample, &std_msgs_msg_dds__String__desc, DDS_FREE_CONTENTS);
}

TEST_F(PlainCycloneWire, PlainWriterReachesOurSubscription)
{
  // Guards got, which the subscription callback appends to while the test waits.
  std::mutex mutex;
  std::vector<std::string> got;
  auto subscription = node_->create_subscription<std_msgs::msg::String>(
    "/wire/string_in", 10, [&](const std_msgs::msg::String & m) {
      std::lock_guard<std::mutex> lock(mutex);
      got.push_back(m.data);
    });
  start_spinning(2);
  const dds_entity_t writer = plain_->writer(&std_msgs_msg_dds__String__desc, "rt/wire/string_in");
  ASSERT_TRUE(
    rclcpp_test::wait_until([&] { return subscription->get_publisher_count() > 0; }, 10s));
  // The generated C struct wants a non-const pointer, but dds_write only reads the text, so a
  // literal will do. For the same reason this sample must never be passed to dds_sample_free.
  std_msgs_msg_dds__String_ sample{const_cast<char *>("from plain cyclone")};
  ASSERT_EQ(dds_write(writer, &sample), 0);
  ASSERT_TRUE(rclcpp_test::wait_until(
    [&] {
      std::lock_guard<std::mutex> lock(mutex);
      return !got.empty();
    },
    10s));
  EXPECT_EQ(got.front(), "from plain cyclone");
}

TEST_F(PlainCycloneWire, NestedSequencesMatchFieldForFieldBothWays)
{
  std_msgs::msg::Float64MultiArray ours;
  // Gives sizes 2, 3, 4 and strides 100, 99, 98. No two numbers are alike, so swapped fields or
  // elements would not go unnoticed.
  for (int i = 0; i < 3; ++i) {
    std_msgs::msg::MultiArrayDimension dim;
    dim.label = "dim" + std::to_string(i);
    dim.size = static_cast<uint32_t>(i + 2);
    dim.stride = static_cast<uint32_t>(100 - i);
    ours.layout.dim.push_back(dim);
  }
  ours.layout.data_offset = 5;
  // All three values are exact doubles, or compare as such, and 1e300 lies far outside the range
  // of a 32-bit float.
  ours.data = {0.5, -1.25, 1e300};

  std::mutex mutex;
  std::vector<std_msgs::msg::Float64MultiArray> got;
  auto subscription = node_->create_subscription<std_msgs::msg::Float64MultiArray>(
    "/wire/array_in", 10, [&](std_msgs::msg::Float64MultiArray::SharedPtr m) {
      std::lock_guard<std::mutex> lock(mutex);
      got.push_back(*m);
    });
  auto publisher = node_->create_publisher<std_msgs::msg::Float64MultiArray>("/wire/array_out", 10);
  start_spinning(2);
  const dds_entity_t reader =
    plain_->reader(&std_msgs_msg_dds__Float64MultiArray__desc, "rt/wire/array_out");
  const dds_entity_t writer =
    plain_->writer(&std_msgs_msg_dds__Float64MultiArray__desc, "rt/wire/array_in");
  // Both directions are matched up front, because the second half writes without waiting again.
  ASSERT_TRUE(rclcpp_test::wait_until(
    [&] {
      return publisher->get_subscription_count() > 0 && subscription->get_publisher_count() > 0;
    },
    10s));

  publisher->publish(ours);
  std_msgs_msg_dds__Float64MultiArray_ theirs{};
  ASSERT_TRUE(PlainParticipant::take(reader, &theirs, 10s));
  // Fatal on a mismatch, since the loop below indexes the buffer by this length.
  ASSERT_EQ(theirs.layout.dim._length, 3u);
  for (uint32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(std::string(theirs.layout.dim._buffer[i].label), ours.layout.dim[i].label);
    EXPECT_EQ(theirs.layout.dim._buffer[i].size, ours.layout.dim[i].size);
    EXPECT_EQ(theirs.layout.dim._buffer[i].stride, ours.layout.dim[i].stride);
  }
  EXPECT_EQ(theirs.layout.data_offset, 5u);
  ASSERT_EQ(theirs.data._length, 3u);
  EXPECT_EQ(std::vector<double>(theirs.data._buffer, theirs.data._buffer + 3), ours.data);

  // Sends back the very sample that was decoded, so the final comparison with ours covers a full
  // round trip. It can be freed only after this write.
  ASSERT_EQ(dds_write(writer, &theirs), 0);
  ASSERT_TRUE(rclcpp_test::wait_until(
    [&] {
      std::lock_guard<std::mutex> lock(mutex);
      return !got.empty();
    },
    10s));
  EXPECT_TRUE(got.front() == ours);
  dds_sample_free(&theirs, &std_msgs_msg_dds__Float64MultiArray__desc, DDS_FREE_CONTENTS);
}

TEST_F(PlainCycloneWire, PlainRequestWithTheInBandHeaderIsAnsweredByOurService)
{
  using compat_test_interfaces::srv::Echo;
  // Changes the number and the text and copies the sequence, so the reply shows that the request
  // was really decoded: 21 becomes 42 and "ping" becomes "ping!".
  auto service = node_->create_service<Echo>(
    "/wire/echo", [](std::shared_ptr<Echo::Request> req, std::shared_ptr<Echo::Response> res) {
      res->caller = req->caller * 2;
      res->text = req->text + "!";
      res->numbers = req->numbers;
    });
  start_spinning(2);
  // On the wire a service is two topics: "rq" plus the name and "Request" for calls, "rr" plus the
  // name and "Reply" for answers.
  const dds_entity_t writer =
    plain_->writer(&compat_test_interfaces_srv_dds__Echo_Request__desc, "rq/wire/echoRequest");
  const dds_entity_t reader =
    plain_->reader(&compat_test_interfaces_srv_dds__Echo_Response__desc, "rr/wire/echoReply");
  // The reply reader has to be matched as well, or the service could answer before anyone listens.
  ASSERT_TRUE(rclcpp_test::wait_until(
    [&] {
      return PlainParticipant::matched_writer(writer) && PlainParticipant::matched_reader(reader);
    },
    10s));

  int32_t numbers[] = {3, 1, 4};
  compat_test_interfaces_srv_dds__Echo_Request_ request{};
  // The guid and sequence number travel inside the message. The service must return both
  // unchanged, as they are what links a reply to its request.
  request.guid = 0x1122334455667788ull;
  request.seq = 77;
  request.caller = 21;
  request.text = const_cast<char *>("ping");
  // Points the sequence at the array on the stack, so the request is written but never freed with
  // dds_sample_free.
  request.numbers._length = request.numbers._maximum = 3;
  request.numbers._buffer = numbers;
  ASSERT_EQ(dds_write(writer, &request), 0);

  compat_test_interfaces_srv_dds__Echo_Response_ response{};
  ASSERT_TRUE(PlainParticipant::take(reader, &response, 10s));
  EXPECT_EQ(response.guid, request.guid);
  EXPECT_EQ(response.seq, 77);
  EXPECT_EQ(response.caller, 42);
  EXPECT_EQ(std::string(response.text), "ping!");
  ASSERT_EQ(response.numbers._length, 3u);
  EXPECT_EQ(response.numbers._buffer[2], 4);
  dds_sample_free(
    &response, &compat_test_interfaces_srv_dds__Echo_Response__desc, DDS_FREE_CONTENTS);
}

TEST_F(PlainCycloneWire, OurClientIsAnsweredByAPlainServer)
{
  using compat_test_interfaces::srv::Echo;
  // The roles are reversed: the plain side reads the request and writes the reply by hand.
  auto client = node_->create_client<Echo>("/wire/plain_echo");
  start_spinning(2);
  const dds_entity_t reader = plain_->reader(
    &compat_test_interfaces_srv_dds__Echo_Request__desc, "rq/wire/plain_echoRequest");
  const dds_entity_t writer =
    plain_->writer(&compat_test_interfaces_srv_dds__Echo_Response__desc, "rr/wire/plain_echoReply");
  // Succeeds only once the plain reader and writer below the service's names are discovered,
  // without a ROS service behind them.
  ASSERT_TRUE(client->wait_for_service(10s));

  auto request = std::make_shared<Echo::Request>();
  request->caller = 5;
  request->text = "to plain";
  auto call = client->async_send_request(request);

  compat_test_interfaces_srv_dds__Echo_Request_ seen{};
  ASSERT_TRUE(PlainParticipant::take(reader, &seen, 10s));
  // The id that the client gave its caller is the same number it put on the wire.
  EXPECT_EQ(seen.seq, call.request_id);
  EXPECT_EQ(std::string(seen.text), "to plain");
  compat_test_interfaces_srv_dds__Echo_Response_ reply{};
  // Both header fields are copied from the request, so that the client can assign the reply to its
  // pending call.
  reply.guid = seen.guid;
  reply.seq = seen.seq;
  reply.caller = seen.caller + 1;
  reply.text = const_cast<char *>("from plain");
  ASSERT_EQ(dds_write(writer, &reply), 0);
  // Comes after the last use of seen. The reply is not freed, as its text is a literal.
  dds_sample_free(&seen, &compat_test_interfaces_srv_dds__Echo_Request__desc, DDS_FREE_CONTENTS);

  ASSERT_EQ(call.future.wait_for(10s), std::future_status::ready);
  auto response = call.future.get();
  EXPECT_EQ(response->caller, 6);
  EXPECT_EQ(response->text, "from plain");
}

TEST_F(PlainCycloneWire, MessagesMakeARoundTripThroughAPlainCycloneProcess)
{
  // Over the network this time: another process decodes with idlc's
  // serializer and re-encodes what it got.
  test_support::ChildProcess plain(RCLCPP_TEST_PLAIN_PEER, {});
  ASSERT_TRUE(plain.WaitForLineContaining("ready", 10s));
  // One lock for both vectors, which two separate callbacks fill.
  std::mutex mutex;
  std::vector<std::string> strings;
  std::vector<std_msgs::msg::Float64MultiArray> arrays;
  auto string_out = node_->create_publisher<std_msgs::msg::String>("/plain/in", 10);
  auto array_out = node_->create_publisher<std_msgs::msg::Float64MultiArray>("/plain/array_in", 10);
  auto string_in = node_->create_subscription<std_msgs::msg::String>(
    "/plain/out", 10, [&](const std_msgs::msg::String & m) {
      std::lock_guard<std::mutex> lock(mutex);
      strings.push_back(m.data);
    });
  auto array_in = node_->create_subscription<std_msgs::msg::Float64MultiArray>(
    "/plain/array_out", 10, [&](const std_msgs::msg::Float64MultiArray & m) {
      std::lock_guard<std::mutex> lock(mutex);
      arrays.push_back(m);
    });
  start_spinning(2);
  // Four matches are needed, two towards the process and two back. If one of the return paths were
  // missing, an echo could be lost.
  ASSERT_TRUE(rclcpp_test::wait_until(
    [&] {
      return string_out->get_subscription_count() > 0 && array_out->get_subscription_count() > 0 &&
             string_in->get_publisher_count() > 0 && array_in->get_publisher_count() > 0;
    },
    10s));

  std_msgs::msg::String text;
  // Multi-byte characters followed by 3000 more bytes, so both the encoding and a longer string
  // have to survive two conversions.
  text.data = std::string("ünï ✓ ") + std::string(3000, 'z');
  std_msgs::msg::Float64MultiArray array;
  // resize leaves the fields not set below at zero: the first dimension has no stride and the
  // second no size. With the empty label, this covers zeros and an empty string inside a nested
  // sequence.
  array.layout.dim.resize(2);
  array.layout.dim[0].label = "rows";
  array.layout.dim[0].size = 2;
  array.layout.dim[1].label = "";
  array.layout.dim[1].stride = 9;
  array.layout.data_offset = 1;
  array.data = {1.5, -2.5, 3.25, 0.0};
  string_out->publish(text);
  array_out->publish(array);
  ASSERT_TRUE(rclcpp_test::wait_until(
    [&] {
      std::lock_guard<std::mutex> lock(mutex);
      return !strings.empty() && !arrays.empty();
    },
    10s));
  EXPECT_EQ(strings.front(), text.data);
  EXPECT_TRUE(arrays.front() == array);
  // Besides the echoes, the process must end in good order on the signal: exit code 0 within 5 s.
  plain.Signal(SIGTERM);
  EXPECT_EQ(plain.WaitExit(5s), std::optional<int>(0));
}

TEST_F(PlainCycloneWire, DiscoveryInfoListsOurNodesAndTheirEndpoints)
{
  // Without the built-in services, /parameter_events publisher and /rosout, the second node
  // has its two endpoints and, as every rclcpp node, the /parameter_events reader.
  auto other = std::make_shared<rclcpp::Node>(
    "second", "/robot",
    rclcpp::NodeOptions()
      .start_parameter_services(false)
      .start_parameter_event_publisher(false)
      .enable_rosout(false));
  // A relative name, so the node's namespace is put in front: /robot/chatter, which is
  // rt/robot/chatter on the wire.
  auto publisher = other->create_publisher<std_msgs::msg::String>("chatter", 10);
  auto subscription = other->create_subscription<std_msgs::msg::String>(
    "listen", 10, [](const std_msgs::msg::String &) {});

  // Transient local is what delivers a snapshot published before this reader existed. A volatile
  // reader would see only later changes.
  dds_qos_t * qos = dds_create_qos();
  dds_qset_reliability(qos, DDS_RELIABILITY_RELIABLE, DDS_INFINITY);
  dds_qset_durability(qos, DDS_DURABILITY_TRANSIENT_LOCAL);
  dds_qset_history(qos, DDS_HISTORY_KEEP_LAST, 1);
  const dds_entity_t topic = dds_create_topic(
    plain_->handle(), &rmw_dds_common_msg_dds__ParticipantEntitiesInfo__desc, "ros_discovery_info",
    nullptr, nullptr);
  const dds_entity_t reader = dds_create_reader(plain_->handle(), topic, qos, nullptr);
  dds_delete_qos(qos);

  // The last snapshot (transient local) holds both nodes and the endpoints of the second.
  std::vector<uint8_t> chatter_gid;
  bool seen = false;
  // Snapshots can arrive while the endpoints are still being added, so the loop reads on until one
  // is complete. Each take waits up to 100 ms, and the deadline bounds the whole search.
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (!seen && std::chrono::steady_clock::now() < deadline) {
    rmw_dds_common_msg_dds__ParticipantEntitiesInfo_ info{};
    if (!PlainParticipant::take(reader, &info, 100ms)) {
      continue;
    }
    // Reset for each snapshot, because both nodes have to appear in the same one.
    bool tester = false;
    bool second = false;
    for (uint32_t i = 0; i < info.node_entities_info_seq._length; ++i) {
      const auto & node = info.node_entities_info_seq._buffer[i];
      if (std::string(node.node_name) == "tester" && std::string(node.node_namespace) == "/") {
        tester = true;
      }
      // The one writer is chatter; the two readers are listen and the one for /parameter_events.
      // Asking for exactly one writer also makes element 0 below both valid and unambiguous.
      if (
        std::string(node.node_name) == "second" && std::string(node.node_namespace) == "/robot" &&
        node.writer_gid_seq._length == 1 && node.reader_gid_seq._length == 2) {
        second = true;
        // Copies the bytes out before the sample is freed. sizeof takes the gid's length from the
        // IDL type, so nothing here depends on the distro.
        chatter_gid.assign(
          node.writer_gid_seq._buffer[0].data,
          node.writer_gid_seq._buffer[0].data + sizeof(node.writer_gid_seq._buffer[0].data));
      }
    }
    seen = tester && second;
    // Done on every round, as each take allocates new sequences and strings.
    dds_sample_free(
      &info, &rmw_dds_common_msg_dds__ParticipantEntitiesInfo__desc, DDS_FREE_CONTENTS);
  }
  ASSERT_TRUE(seen) << "no ros_discovery_info snapshot listed both nodes";

  // A gid is the endpoint's DDS GUID padded with zeros to the distro's size (the
  // IDL type above has that size), as the other side's graph looks endpoints up by it.
  const auto writers =
    announced(plain_->handle(), DDS_BUILTIN_TOPIC_DCPSPUBLICATION, {"rt/robot/chatter"});
  ASSERT_EQ(writers.count("rt/robot/chatter"), 1u);
  // Starts as zeros, so only the padding is left after the copy: a GUID has 16 bytes, which fills
  // a 16-byte gid and leaves 8 zeros in a 24-byte one.
  std::vector<uint8_t> expected(chatter_gid.size(), 0);
  const dds_guid_t & guid = writers.at("rt/robot/chatter").guid;
  std::memcpy(expected.data(), guid.v, sizeof(guid.v));
  EXPECT_EQ(chatter_gid, expected);
  EXPECT_EQ(
    chatter_gid.size(), rclcpp::dds::kWireDistro == rclcpp::dds::WireDistro::jazzy ? 16u : 24u);
}

TEST_F(PlainCycloneWire, EndpointsAnnounceTheTypeHashOnlyUnderJazzy)
{
  using Echo = compat_test_interfaces::srv::Echo;
  auto publisher = node_->create_publisher<std_msgs::msg::String>("hashed", 10);
  auto service = node_->create_service<Echo>(
    "hashed_service", [](std::shared_ptr<Echo::Request>, std::shared_ptr<Echo::Response>) {});
  const auto writers = announced(
    plain_->handle(), DDS_BUILTIN_TOPIC_DCPSPUBLICATION, {"rt/hashed", "rr/hashed_serviceReply"});
  const auto readers =
    announced(plain_->handle(), DDS_BUILTIN_TOPIC_DCPSSUBSCRIPTION, {"rq/hashed_serviceRequest"});
  // Checked first because at() throws for a topic that was never announced.
  ASSERT_EQ(writers.count("rt/hashed"), 1u);
  ASSERT_EQ(writers.count("rr/hashed_serviceReply"), 1u);
  ASSERT_EQ(readers.count("rq/hashed_serviceRequest"), 1u);

  // Both service endpoints carry the same id, then (Jazzy) the hash of their own message.
  const std::string reply = writers.at("rr/hashed_serviceReply").user_data;
  const std::string request = readers.at("rq/hashed_serviceRequest").user_data;
  // The data is a row of `key=value;` entries. The id runs up to and including the first
  // semicolon, so whatever follows it can be compared by appending to id.
  const size_t id_end = reply.find(';');
  ASSERT_NE(id_end, std::string::npos) << reply;
  const std::string id = reply.substr(0, id_end + 1);
  // rfind from position 0 can match only at the start, so this tests for the prefix.
  EXPECT_EQ(id.rfind("serviceid=", 0), 0u) << reply;
  if (rclcpp::dds::kWireDistro == rclcpp::dds::WireDistro::jazzy) {
    EXPECT_EQ(
      writers.at("rt/hashed").user_data,
      "typehash=RIHS01_df668c740482bbd48fb39d76a70dfd4bd59db1288021743503259e948f6b1a18;");
    EXPECT_EQ(
      reply,
      id + "typehash=RIHS01_5714a77aef672f4afa095652e5bb1f0ab6dd96d99afe8a1d6a1c15a94d614e53;");
    // Uses the id cut from the reply, so equality here also proves that both endpoints share it.
    EXPECT_EQ(
      request,
      id + "typehash=RIHS01_0bc52e358f1bef4f99365c7d4e6b539c3169ad07dd6a8adb7ae4ffb7b223a813;");
  } else {
    // Humble's rmw_cyclonedds sets no user data on a publisher and only the id on services.
    EXPECT_EQ(writers.at("rt/hashed").user_data, "");
    // Equal to the id alone, so nothing may follow the first semicolon.
    EXPECT_EQ(reply, id);
    EXPECT_EQ(request, id);
  }
}

}  // namespace
