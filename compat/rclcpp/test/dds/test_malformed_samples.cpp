// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// Malformed samples written raw to our topics (truncated, lengths beyond the
// sample, strings without their NUL) are dropped with a warning (the first of
// each topic in full, the rest counted); the process keeps serving and the
// next valid sample arrives.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdarg>
#include <cstddef>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "compat_test_interfaces/msg/nested.hpp"
#include "fixture.hpp"
#include "plain_cyclone.hpp"
#include "rclcpp/dds/cdr.hpp"
#include "rclcpp/dds/opaque_sertype.hpp"
#include "rcutils/logging.h"
#include "rosidl_typesupport_introspection_cpp/message_type_support_decl.hpp"
#include "std_msgs/msg/float64_multi_array.hpp"
#include "std_msgs/msg/string.hpp"
#include "wait_until.hpp"

using namespace std::chrono_literals;

namespace
{

std::atomic<int> warnings{0};
std::mutex warning_texts_mutex;
std::vector<std::string> warning_texts;

void counting_handler(
  const rcutils_log_location_t *, int severity, const char *, rcutils_time_point_value_t,
  const char * format, va_list * args)
{
  if (severity == RCUTILS_LOG_SEVERITY_WARN) {
    char text[1024];
    va_list copy;
    va_copy(copy, *args);
    std::vsnprintf(text, sizeof(text), format, copy);
    va_end(copy);
    std::lock_guard<std::mutex> lock(warning_texts_mutex);
    warning_texts.push_back(text);
    ++warnings;
  }
}

// Writes byte strings as samples of a ROS type, as a foreign DDS writer could.
class RawWriter
{
public:
  RawWriter(dds_entity_t participant, const std::string & topic, const std::string & type_name)
  {
    struct ddsi_sertype * sertype = rclcpp::dds::create_opaque_sertype(type_name);
    const dds_entity_t t =
      dds_create_topic_sertype(participant, topic.c_str(), &sertype, nullptr, nullptr, nullptr);
    dds_qos_t * qos = dds_create_qos();
    dds_qset_reliability(qos, DDS_RELIABILITY_RELIABLE, DDS_INFINITY);
    dds_qset_history(qos, DDS_HISTORY_KEEP_ALL, 0);
    writer_ = dds_create_writer(participant, t, qos, nullptr);
    dds_delete_qos(qos);
  }

  dds_entity_t handle() const { return writer_; }

  void write(const std::vector<unsigned char> & bytes) const
  {
    const rclcpp::dds::OutgoingSample sample{bytes.data(), bytes.size()};
    ASSERT_EQ(dds_write(writer_, &sample), 0);
  }

private:
  dds_entity_t writer_;
};

std::vector<unsigned char> bytes(std::initializer_list<unsigned> values)
{
  std::vector<unsigned char> out;
  for (unsigned v : values) {
    out.push_back(static_cast<unsigned char>(v));
  }
  return out;
}

class MalformedSamples : public rclcpp_test::SpinningNode
{
protected:
  void SetUp() override
  {
    rclcpp_test::SpinningNode::SetUp();
    plain_ = std::make_unique<rclcpp_test::PlainParticipant>();
    previous_handler_ = rcutils_logging_get_output_handler();
    rcutils_logging_set_output_handler(counting_handler);
    warnings = 0;
    std::lock_guard<std::mutex> lock(warning_texts_mutex);
    warning_texts.clear();
  }

  static std::vector<std::string> warning_lines()
  {
    std::lock_guard<std::mutex> lock(warning_texts_mutex);
    return warning_texts;
  }

  void TearDown() override
  {
    rclcpp_test::SpinningNode::TearDown();
    rcutils_logging_set_output_handler(previous_handler_);
    plain_.reset();
  }

  std::unique_ptr<rclcpp_test::PlainParticipant> plain_;
  rcutils_logging_output_handler_t previous_handler_ = nullptr;
};

TEST_F(MalformedSamples, BadLengthsAreDroppedWithAWarningAndServingGoesOn)
{
  std::mutex mutex;
  std::vector<std::string> strings;
  std::atomic<int> arrays{0};
  auto string_sub = node_->create_subscription<std_msgs::msg::String>(
    "/malformed/string", rclcpp::QoS(rclcpp::KeepAll()), [&](const std_msgs::msg::String & m) {
      std::lock_guard<std::mutex> lock(mutex);
      strings.push_back(m.data);
    });
  auto array_sub = node_->create_subscription<std_msgs::msg::Float64MultiArray>(
    "/malformed/array", rclcpp::QoS(rclcpp::KeepAll()),
    [&](const std_msgs::msg::Float64MultiArray &) { ++arrays; });
  start_spinning(2);
  RawWriter to_string(plain_->handle(), "rt/malformed/string", "std_msgs::msg::dds_::String_");
  RawWriter to_array(
    plain_->handle(), "rt/malformed/array", "std_msgs::msg::dds_::Float64MultiArray_");
  ASSERT_TRUE(rclcpp_test::wait_until(
    [&] { return string_sub->get_publisher_count() > 0 && array_sub->get_publisher_count() > 0; },
    10s));

  const std::vector<std::vector<unsigned char>> bad_strings = {
    bytes({0x00, 0x01, 0x00, 0x00}),                          // no length at all
    bytes({0x00, 0x01, 0x00, 0x00, 0xf0, 0xff, 0xff, 0xff}),  // 4 GB string
    bytes({0x00, 0x01, 0x00, 0x00, 0x0a, 0x00, 0x00, 0x00, 'a', 'b', 'c', 0x00}),  // truncated
    bytes({0x00, 0x01, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 'a', 'b', 'c', 'd'}),   // no NUL
  };
  const std::vector<std::vector<unsigned char>> bad_arrays = {
    // 0x40000000 dimensions announced, none present: refused before allocating.
    bytes({0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x40}),
    // no dimensions, data_offset 0, then 0x20000000 doubles announced.
    bytes({0x00, 0x01, 0x00, 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x00, 0x00, 0x20}),
  };
  for (const auto & b : bad_strings) {
    to_string.write(b);
  }
  for (const auto & b : bad_arrays) {
    to_array.write(b);
  }
  std_msgs::msg::String good;
  good.data = "still serving";
  to_string.write(rclcpp::dds::serialize_message(
    static_cast<const rclcpp::dds::MessageMembers *>(
      rosidl_typesupport_introspection_cpp::get_message_type_support_handle<std_msgs::msg::String>()
        ->data),
    &good));

  ASSERT_TRUE(rclcpp_test::wait_until(
    [&] {
      std::lock_guard<std::mutex> lock(mutex);
      return !strings.empty();
    },
    10s));
  // The first malformed sample of each topic in full; the rest are counted
  // and the count is logged when the subscription goes.
  ASSERT_TRUE(rclcpp_test::wait_until([&] { return warnings.load() == 2; }, 10s))
    << warnings.load() << " warnings";
  EXPECT_EQ(strings, std::vector<std::string>{"still serving"});
  EXPECT_EQ(arrays.load(), 0);
  // No valid array follows the bad ones to show they were all taken: give
  // the second one a moment.
  std::this_thread::sleep_for(500ms);
  string_sub.reset();
  array_sub.reset();
  const auto lines = warning_lines();
  ASSERT_EQ(lines.size(), 4u);
  for (const char * topic : {"'/malformed/string'", "'/malformed/array'"}) {
    EXPECT_EQ(
      std::count_if(
        lines.begin(), lines.end(),
        [topic](const std::string & line) {
          return line.rfind(std::string("dropped a malformed message on topic ") + topic, 0) == 0;
        }),
      1)
      << topic;
  }
  EXPECT_NE(
    std::find_if(
      lines.begin(), lines.end(),
      [](const std::string & line) {
        return line.rfind(
                 "3 more malformed samples on topic '/malformed/string' in the last ", 0) == 0;
      }),
    lines.end());
  EXPECT_NE(
    std::find_if(
      lines.begin(), lines.end(),
      [](const std::string & line) {
        return line.rfind("1 more malformed samples on topic '/malformed/array' in the last ", 0) ==
               0;
      }),
    lines.end());
}

TEST_F(MalformedSamples, EveryTruncationOfAValidSampleIsDropped)
{
  using compat_test_interfaces::msg::Nested;
  std::atomic<int> delivered{0};
  auto subscription = node_->create_subscription<Nested>(
    "/malformed/nested", rclcpp::QoS(rclcpp::KeepAll()), [&](const Nested &) { ++delivered; });
  start_spinning(2);
  RawWriter writer(
    plain_->handle(), "rt/malformed/nested", "compat_test_interfaces::msg::dds_::Nested_");
  ASSERT_TRUE(
    rclcpp_test::wait_until([&] { return subscription->get_publisher_count() > 0; }, 10s));

  Nested message;
  message.arrays.strings = {"one", "two"};
  message.arrays.doubles = {1.0, 2.0};
  message.arrays.messages.resize(2);
  message.array_list.resize(1);
  message.tail = 9;
  const auto members = static_cast<const rclcpp::dds::MessageMembers *>(
    rosidl_typesupport_introspection_cpp::get_message_type_support_handle<Nested>()->data);
  const std::vector<unsigned char> full = rclcpp::dds::serialize_message(members, &message);

  // Only the last field (one byte) and up to 3 padding bytes may be cut while
  // the sample still decodes; every shorter prefix is malformed.
  int written = 0;
  for (size_t length = 4; length + 4 <= full.size(); ++length) {
    writer.write(
      std::vector<unsigned char>(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(length)));
    ++written;
  }
  writer.write(full);
  // Samples of one topic are taken in order: once the whole one arrived,
  // every truncated one before it was dropped, one warning line for all.
  ASSERT_TRUE(rclcpp_test::wait_until([&] { return delivered.load() == 1; }, 20s));
  EXPECT_EQ(delivered.load(), 1);
  EXPECT_EQ(warnings.load(), 1);
  subscription.reset();
  const auto lines = warning_lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].rfind("dropped a malformed message on topic '/malformed/nested'", 0), 0u)
    << lines[0];
  EXPECT_EQ(
    lines[1].rfind(
      std::to_string(written - 1) +
        " more malformed samples on topic '/malformed/nested' in the last ",
      0),
    0u)
    << lines[1];
}

}  // namespace
