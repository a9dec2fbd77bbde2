// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// DDS readers and writers for ROS endpoints: name mangling, type names, the QoS
// mapping of rmw_cyclonedds, and RAII wrappers that own the DDS entities.
#ifndef RCLCPP__DDS__ENDPOINTS_HPP_
#define RCLCPP__DDS__ENDPOINTS_HPP_

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dds/dds.h"
#include "rmw/types.h"
#include "rosidl_typesupport_introspection_cpp/message_introspection.hpp"

namespace rclcpp::dds
{

std::string topic_dds_name(
  const std::string & fully_qualified_name, bool avoid_ros_namespace_conventions);
std::string request_dds_name(
  const std::string & fully_qualified_name, bool avoid_ros_namespace_conventions);
std::string reply_dds_name(
  const std::string & fully_qualified_name, bool avoid_ros_namespace_conventions);

// `pkg::msg::dds_::Type_` from the introspection namespace and name.
std::string dds_type_name(const rosidl_typesupport_introspection_cpp::MessageMembers * members);

// "clientid=…;" / "serviceid=…;" in rmw_cyclonedds' spelling of the 16-byte id.
std::string endpoint_id_user_data(const std::string & key, const std::array<uint8_t, 16> & id);
// The value of `key` in a "k=v;k=v;" user data string, or "" when absent.
std::string user_data_value(const std::string & user_data, const std::string & key);

struct EndpointOptions
{
  rmw_qos_profile_t qos;
  // A client or service id, or nothing; the endpoint adds what its distro
  // announces about the type (wire_distro.hpp).
  std::string user_data;
  bool ignore_local = false;
};

class Writer
{
public:
  Writer(
    dds_entity_t participant, const std::string & topic,
    const rosidl_typesupport_introspection_cpp::MessageMembers * type,
    const EndpointOptions & options);
  ~Writer();
  Writer(const Writer &) = delete;
  Writer & operator=(const Writer &) = delete;

  // Thread-safe; returns the DDS return code.
  dds_return_t write(const std::vector<unsigned char> & sample);
  dds_entity_t handle() const { return writer_; }
  dds_instance_handle_t instance_handle() const { return instance_handle_; }
  size_t matched_count() const;
  // Steady-clock time (ns) of the latest new match, 0 before the first.
  int64_t last_match_ns() const { return last_match_ns_.load(); }

private:
  static void on_publication_matched(
    dds_entity_t writer, const dds_publication_matched_status_t status, void * arg);
  std::atomic<int64_t> last_match_ns_{0};
  dds_entity_t topic_;
  dds_entity_t writer_;
  dds_instance_handle_t instance_handle_;
};

class Reader
{
public:
  // `on_data` runs on a Cyclone thread whenever data arrives: keep it short
  // and never call into the user's code from it.
  Reader(
    dds_entity_t participant, const std::string & topic,
    const rosidl_typesupport_introspection_cpp::MessageMembers * type,
    const EndpointOptions & options, std::function<void()> on_data);
  ~Reader();
  Reader(const Reader &) = delete;
  Reader & operator=(const Reader &) = delete;

  // Takes one valid sample; false when there is none. A sample its type's limit
  // refused (received_sample_size_limit) comes back with `sample` empty and
  // `refused_size` its size; otherwise `refused_size` is 0.
  bool take(std::vector<unsigned char> & sample, dds_sample_info_t & info, size_t & refused_size);
  // Whether samples are still queued (after a take: whether to take again).
  bool has_data() const;
  dds_entity_t handle() const { return reader_; }
  size_t matched_count() const;
  // Steady-clock time (ns) of the latest new match, 0 before the first.
  int64_t last_match_ns() const { return last_match_ns_.load(); }

private:
  static void on_data_available(dds_entity_t reader, void * arg);
  static void on_subscription_matched(
    dds_entity_t reader, const dds_subscription_matched_status_t status, void * arg);
  std::function<void()> on_data_;
  std::atomic<int64_t> last_match_ns_{0};
  dds_entity_t topic_;
  dds_entity_t reader_;
  dds_entity_t queued_ = 0;
};

}  // namespace rclcpp::dds

#endif  // RCLCPP__DDS__ENDPOINTS_HPP_
