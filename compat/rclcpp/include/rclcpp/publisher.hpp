// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// rclcpp::Publisher<MessageT>: writes messages of one type to one topic.
// publish() may be called from any thread; after shutdown it does nothing.
#ifndef RCLCPP__PUBLISHER_HPP_
#define RCLCPP__PUBLISHER_HPP_

#include <memory>
#include <string>

#include "rclcpp/macros.hpp"
#include "rclcpp/publisher_options.hpp"
#include "rclcpp/qos.hpp"
#include "rosidl_runtime_c/message_type_support_struct.h"
#include "rosidl_typesupport_introspection_cpp/message_type_support_decl.hpp"

namespace rclcpp
{

namespace detail
{
class NodeCore;
class PublisherImpl;
}  // namespace detail

class PublisherBase
{
public:
  RCLCPP_SMART_PTR_DEFINITIONS(PublisherBase)

  virtual ~PublisherBase();
  PublisherBase(const PublisherBase &) = delete;
  PublisherBase & operator=(const PublisherBase &) = delete;

  const char * get_topic_name() const;
  size_t get_subscription_count() const;
  rclcpp::QoS get_actual_qos() const;

protected:
  PublisherBase(
    const std::shared_ptr<detail::NodeCore> & node,
    const rosidl_message_type_support_t * type_support, const std::string & topic_name,
    const rclcpp::QoS & qos);

  // Serializes `message` (of the publisher's type) and writes it.
  void publish_message(const void * message);

private:
  std::unique_ptr<detail::PublisherImpl> impl_;
};

template <typename MessageT, typename AllocatorT = std::allocator<void>>
class Publisher : public PublisherBase
{
public:
  RCLCPP_SMART_PTR_DEFINITIONS(Publisher<MessageT, AllocatorT>)

  using MessageDeleter = std::default_delete<MessageT>;
  using MessageUniquePtr = std::unique_ptr<MessageT, MessageDeleter>;

  Publisher(
    const std::shared_ptr<detail::NodeCore> & node, const std::string & topic_name,
    const rclcpp::QoS & qos, const PublisherOptionsWithAllocator<AllocatorT> &)
  : PublisherBase(
      node, rosidl_typesupport_introspection_cpp::get_message_type_support_handle<MessageT>(),
      topic_name, qos)
  {
  }

  void publish(const MessageT & msg) { publish_message(&msg); }

  void publish(MessageUniquePtr msg) { publish_message(msg.get()); }
};

}  // namespace rclcpp

#endif  // RCLCPP__PUBLISHER_HPP_
