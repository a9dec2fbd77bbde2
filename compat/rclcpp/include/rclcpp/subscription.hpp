// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// rclcpp::Subscription<MessageT>: delivers the messages of one topic to a
// callback, run by the executor in the subscription's callback group.
#ifndef RCLCPP__SUBSCRIPTION_HPP_
#define RCLCPP__SUBSCRIPTION_HPP_

#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>

#include "rclcpp/callback_group.hpp"
#include "rclcpp/detail/executable.hpp"
#include "rclcpp/macros.hpp"
#include "rclcpp/message_info.hpp"
#include "rclcpp/qos.hpp"
#include "rclcpp/subscription_options.hpp"
#include "rosidl_runtime_c/message_type_support_struct.h"
#include "rosidl_typesupport_introspection_cpp/message_type_support_decl.hpp"

namespace rclcpp
{

namespace detail
{
// Splits a subscription into an untyped base, which keeps its state behind an implementation
// pointer, and a thin template that knows the message type. The template gives the base the type
// support handle at construction. Raw sample bytes enter the template through the virtual
// handle_sample, which has the base's deserialize fill a new message and then passes ownership to
// the stored dispatcher. Which callback form applies is settled at compile time, so delivery goes
// through a single std::function signature.
class NodeCore;
class SubscriptionImpl;
}  // namespace detail

class SubscriptionBase : private detail::Executable
{
  // The Executable base is private, so this friend is what lets ExecutableAccess reach it and the
  // private execute().
  friend struct detail::ExecutableAccess;

public:
  RCLCPP_SMART_PTR_DEFINITIONS_NOT_COPYABLE(SubscriptionBase)

  ~SubscriptionBase() override;

  const char * get_topic_name() const;
  size_t get_publisher_count() const;
  rclcpp::QoS get_actual_qos() const;

protected:
  SubscriptionBase(
    const std::shared_ptr<detail::NodeCore> & node,
    const rosidl_message_type_support_t * type_support, const std::string & topic_name,
    const rclcpp::QoS & qos, const SubscriptionOptionsBase & options,
    const rclcpp::CallbackGroup::SharedPtr & group);

  // Decodes a received sample into `message`; a malformed sample is logged and
  // yields false.
  bool deserialize(const unsigned char * data, size_t size, void * message) const;
  virtual void handle_sample(const unsigned char * data, size_t size, const MessageInfo & info) = 0;

private:
  // Being final, this leaves handle_sample as the hook where the typed subclass joins in.
  void execute() final;

  // SubscriptionImpl is incomplete here, so the destructor has to be defined where the full type
  // is visible.
  std::unique_ptr<detail::SubscriptionImpl> impl_;
};

template <typename MessageT, typename AllocatorT = std::allocator<void>>
class Subscription : public SubscriptionBase
{
public:
  RCLCPP_SMART_PTR_DEFINITIONS_NOT_COPYABLE(Subscription<MessageT, AllocatorT>)

  template <typename CallbackT>
  Subscription(
    const std::shared_ptr<detail::NodeCore> & node, const std::string & topic_name,
    const rclcpp::QoS & qos, CallbackT && callback,
    const SubscriptionOptionsWithAllocator<AllocatorT> & options,
    const rclcpp::CallbackGroup::SharedPtr & group)
  : SubscriptionBase(
      node, rosidl_typesupport_introspection_cpp::get_message_type_support_handle<MessageT>(),
      topic_name, qos, options, group),
    callback_(make_dispatcher(std::forward<CallbackT>(callback)))
  {
  }

protected:
  void handle_sample(const unsigned char * data, size_t size, const MessageInfo & info) override
  {
    // Each sample gets its own message, so a callback may keep or modify it without affecting
    // later deliveries.
    auto message = std::make_unique<MessageT>();
    // On false the callback is skipped and the partly filled message is freed on return.
    if (deserialize(data, size, message.get())) {
      callback_(std::move(message), info);
    }
  }

private:
  using Dispatcher = std::function<void(std::unique_ptr<MessageT>, const MessageInfo &)>;

  // Adapts every callback form rclcpp accepts (shared_ptr<const T>, shared_ptr<T>,
  // unique_ptr<T>, const T &, each optionally with a MessageInfo) to one shape.
  template <typename CallbackT>
  static Dispatcher make_dispatcher(CallbackT && callback)
  {
    using F = std::decay_t<CallbackT>;
    F f(std::forward<CallbackT>(callback));
    // Order matters where a callback fits several forms: a generic lambda (auto, const MessageInfo
    // &) gets a shared_ptr. Callbacks taking shared_ptr<const T> also match here, by conversion.
    // Forms with MessageInfo come first, so an optional info parameter is filled.
    if constexpr (std::is_invocable_v<F &, std::shared_ptr<MessageT>, const MessageInfo &>) {
      // std::function needs a copyable target, so a move-only callback does not compile; mutable
      // lets a callback change its own captured state between calls.
      return [f](std::unique_ptr<MessageT> m, const MessageInfo & i) mutable {
        f(std::shared_ptr<MessageT>(std::move(m)), i);
      };
    } else if constexpr (std::is_invocable_v<F &, std::unique_ptr<MessageT>, const MessageInfo &>) {
      return
        [f](std::unique_ptr<MessageT> m, const MessageInfo & i) mutable { f(std::move(m), i); };
    } else if constexpr (std::is_invocable_v<F &, const MessageT &, const MessageInfo &>) {
      // The message dies when this lambda returns, so the callback must not keep the reference.
      return [f](std::unique_ptr<MessageT> m, const MessageInfo & i) mutable { f(*m, i); };
    } else if constexpr (std::is_invocable_v<F &, std::shared_ptr<MessageT>>) {
      return [f](std::unique_ptr<MessageT> m, const MessageInfo &) mutable {
        f(std::shared_ptr<MessageT>(std::move(m)));
      };
    } else if constexpr (std::is_invocable_v<F &, std::unique_ptr<MessageT>>) {
      return [f](std::unique_ptr<MessageT> m, const MessageInfo &) mutable { f(std::move(m)); };
    } else {
      // Reached only when no earlier form fits, so an unsupported signature fails with this text.
      static_assert(
        std::is_invocable_v<F &, const MessageT &>,
        "subscription callback must take the message as const T &, std::shared_ptr<const T>, "
        "std::shared_ptr<T> or std::unique_ptr<T>, optionally followed by const "
        "rclcpp::MessageInfo &");
      return [f](std::unique_ptr<MessageT> m, const MessageInfo &) mutable { f(*m); };
    }
  }

  Dispatcher callback_;
};

}  // namespace rclcpp

#endif  // RCLCPP__SUBSCRIPTION_HPP_
