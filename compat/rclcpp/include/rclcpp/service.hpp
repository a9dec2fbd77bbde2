// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// rclcpp::Service<ServiceT>: answers requests with a callback run in the
// service's callback group; deferred callbacks answer later via send_response.
#ifndef RCLCPP__SERVICE_HPP_
#define RCLCPP__SERVICE_HPP_

#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>

#include "rclcpp/callback_group.hpp"
#include "rclcpp/detail/executable.hpp"
#include "rclcpp/macros.hpp"
#include "rmw/types.h"
#include "rosidl_runtime_c/service_type_support_struct.h"
#include "rosidl_typesupport_introspection_cpp/service_type_support_decl.hpp"

namespace rclcpp
{

namespace detail
{
class NodeCore;
class ServiceImpl;
}  // namespace detail

// Type-independent half of a service: it deals in serialized requests and untyped pointers, while
// Service<ServiceT> supplies the concrete message types. Because the Executable base is private,
// outside code cannot convert a service to it; the friend declaration below opens that conversion
// to ExecutableAccess.
class ServiceBase : private detail::Executable
{
  friend struct detail::ExecutableAccess;

public:
  RCLCPP_SMART_PTR_DEFINITIONS_NOT_COPYABLE(ServiceBase)

  ~ServiceBase() override;

  const char * get_service_name();

protected:
  ServiceBase(
    const std::shared_ptr<detail::NodeCore> & node,
    const rosidl_service_type_support_t * type_support, const std::string & service_name,
    const rmw_qos_profile_t & qos_profile, const rclcpp::CallbackGroup::SharedPtr & group);

  // Fills `request`, which must point to an object of the service's request type. A false result
  // makes Service::handle_request drop the request.
  bool deserialize_request(const unsigned char * data, size_t size, void * request) const;
  // Thread-safe. Waits briefly for the caller's reply reader, as rmw_cyclonedds does.
  void send_response_message(const rmw_request_id_t & request_id, const void * response);
  virtual void handle_request(
    const std::shared_ptr<rmw_request_id_t> & request_id, const unsigned char * data,
    size_t size) = 0;

private:
  void execute() final;

  std::unique_ptr<detail::ServiceImpl> impl_;
};

// Must be owned by a std::shared_ptr when the callback takes the service itself, since the
// dispatcher then calls shared_from_this(), which throws std::bad_weak_ptr otherwise.
template <typename ServiceT>
class Service : public ServiceBase, public std::enable_shared_from_this<Service<ServiceT>>
{
public:
  RCLCPP_SMART_PTR_DEFINITIONS_NOT_COPYABLE(Service)

  using Request = typename ServiceT::Request;
  using Response = typename ServiceT::Response;
  using CallbackType = std::function<void(std::shared_ptr<Request>, std::shared_ptr<Response>)>;
  using CallbackWithHeaderType = std::function<void(
    std::shared_ptr<rmw_request_id_t>, std::shared_ptr<Request>, std::shared_ptr<Response>)>;

  template <typename CallbackT>
  Service(
    const std::shared_ptr<detail::NodeCore> & node, const std::string & service_name,
    CallbackT && callback, const rmw_qos_profile_t & qos_profile,
    const rclcpp::CallbackGroup::SharedPtr & group)
  : ServiceBase(
      node, rosidl_typesupport_introspection_cpp::get_service_type_support_handle<ServiceT>(),
      service_name, qos_profile, group),
    callback_(make_dispatcher(std::forward<CallbackT>(callback)))
  {
  }

  // Deferred callbacks call this with the header they were given, because the request id in it
  // ties the answer to its request.
  void send_response(rmw_request_id_t & req_id, Response & response)
  {
    send_response_message(req_id, &response);
  }

protected:
  void handle_request(
    const std::shared_ptr<rmw_request_id_t> & request_id, const unsigned char * data,
    size_t size) override
  {
    // A new object for each request, so a deferred callback may keep it after returning without a
    // later request overwriting it.
    auto request = std::make_shared<Request>();
    // On failure the callback does not run and no response is sent from here.
    if (!deserialize_request(data, size, request.get())) {
      return;
    }
    callback_(*this, request_id, request);
  }

private:
  using Dispatcher =
    std::function<void(Service &, std::shared_ptr<rmw_request_id_t>, std::shared_ptr<Request>)>;

  // The callback forms of Humble: (request, response) and (header, request,
  // response) answer on return; (header, request) and (service, header,
  // request) defer the answer to send_response.
  template <typename CallbackT>
  static Dispatcher make_dispatcher(CallbackT && callback)
  {
    using F = std::decay_t<CallbackT>;
    using Header = std::shared_ptr<rmw_request_id_t>;
    using Req = std::shared_ptr<Request>;
    using Res = std::shared_ptr<Response>;
    // The lambdas below copy `f` and are stored in a std::function, so the callback must be
    // copyable. They are mutable so that a callback with a non-const call operator works and keeps
    // its state between requests.
    F f(std::forward<CallbackT>(callback));
    // The first match wins: a callback with two `auto` parameters passes this test and is treated
    // as (request, response), never as (header, request).
    if constexpr (std::is_invocable_v<F &, Req, Res>) {
      return [f](Service & s, Header header, Req request) mutable {
        auto response = std::make_shared<Response>();
        f(std::move(request), response);
        s.send_response(*header, *response);
      };
    } else if constexpr (std::is_invocable_v<F &, Header, Req, Res>) {
      return [f](Service & s, Header header, Req request) mutable {
        auto response = std::make_shared<Response>();
        // `header` is copied, not moved, because the next line still needs it. If the callback
        // throws, that line is not reached and no response goes out.
        f(header, std::move(request), response);
        s.send_response(*header, *response);
      };
    } else if constexpr (std::is_invocable_v<F &, Header, Req>) {
      return [f](Service &, Header header, Req request) mutable {
        f(std::move(header), std::move(request));
      };
    } else {
      // The condition depends on F, so it is checked only for callbacks that match none of the
      // forms above.
      static_assert(
        std::is_invocable_v<F &, std::shared_ptr<Service>, Header, Req>,
        "service callback must take (request, response), (header, request, response), "
        "(header, request) or (service, header, request)");
      return [f](Service & s, Header header, Req request) mutable {
        f(s.shared_from_this(), std::move(header), std::move(request));
      };
    }
  }

  // Gets the service as an argument on each call instead of capturing it, so the stored function
  // does not itself keep its owner alive.
  Dispatcher callback_;
};

}  // namespace rclcpp

#endif  // RCLCPP__SERVICE_HPP_
