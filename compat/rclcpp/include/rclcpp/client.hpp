// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// rclcpp::Client<ServiceT>: sends requests to a service and completes a future
// (and runs the optional callback in the client's callback group) on the reply.
#ifndef RCLCPP__CLIENT_HPP_
#define RCLCPP__CLIENT_HPP_

#include <chrono>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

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
class ClientImpl;

// A future and the sequence number of the request it waits for.
template <typename FutureT>
struct FutureAndRequestId
{
  FutureT future;
  int64_t request_id;

  FutureAndRequestId(FutureT impl, int64_t req_id) : future(std::move(impl)), request_id(req_id) {}

  // The reference points into this object, so it must not outlive it; moving the future out
  // through it leaves request_id in place but valid() false.
  [[deprecated("use the future member instead")]] operator FutureT &() { return this->future; }

  // On a std::future this takes the result and leaves valid() false, so it works once; on a
  // std::shared_future it can be repeated, and the auto return type makes each call hand back a
  // copy.
  auto get() { return this->future.get(); }
  bool valid() const noexcept { return this->future.valid(); }
  void wait() const { return this->future.wait(); }
  // A timeout does not cancel anything: the request stays pending in the client until its reply
  // comes or remove_pending_request(request_id) drops it.
  template <class Rep, class Period>
  std::future_status wait_for(const std::chrono::duration<Rep, Period> & timeout_duration) const
  {
    return this->future.wait_for(timeout_duration);
  }
  template <class Clock, class Duration>
  std::future_status wait_until(const std::chrono::time_point<Clock, Duration> & timeout_time) const
  {
    return this->future.wait_until(timeout_time);
  }

  // The moves are spelled out because the declared copy operations would suppress the implicit
  // ones. Copying is off even where FutureT is a copyable std::shared_future.
  FutureAndRequestId(FutureAndRequestId && other) noexcept = default;
  FutureAndRequestId(const FutureAndRequestId & other) = delete;
  FutureAndRequestId & operator=(FutureAndRequestId && other) noexcept = default;
  FutureAndRequestId & operator=(const FutureAndRequestId & other) = delete;
  ~FutureAndRequestId() = default;
};
}  // namespace detail

// The half of a client that does not depend on ServiceT: messages pass through it as untyped
// pointers and bytes, and handle_response() leaves the typed work to the derived class.
class ClientBase : private detail::Executable
{
  // ExecutableAccess::of() casts an entity to its private Executable base, which compiles only for
  // a friend.
  friend struct detail::ExecutableAccess;

public:
  RCLCPP_SMART_PTR_DEFINITIONS_NOT_COPYABLE(ClientBase)

  ~ClientBase() override;

  const char * get_service_name() const;
  // A server is matched on both the request and the reply topic.
  bool service_is_ready() const;

  template <typename RepT = int64_t, typename RatioT = std::milli>
  bool wait_for_service(
    std::chrono::duration<RepT, RatioT> timeout = std::chrono::duration<RepT, RatioT>(-1))
  {
    // The sign survives the conversion: the default of -1 ms arrives as -1000000 ns.
    return wait_for_service_nanoseconds(
      std::chrono::duration_cast<std::chrono::nanoseconds>(timeout));
  }

protected:
  ClientBase(
    const std::shared_ptr<detail::NodeCore> & node,
    const rosidl_service_type_support_t * type_support, const std::string & service_name,
    const rmw_qos_profile_t & qos_profile, const rclcpp::CallbackGroup::SharedPtr & group);

  bool wait_for_service_nanoseconds(std::chrono::nanoseconds timeout);
  // Reserves the sequence number of the next request (process-wide, from 1).
  static int64_t next_sequence_number();
  // Writes `request` under `sequence_number`; throws RCLError "failed to send request: …".
  void send_request_message(int64_t sequence_number, const void * request);
  // `response` must point to an object of the type that the constructor's `type_support`
  // describes; the void pointer lets the compiler check nothing.
  bool deserialize_response(const unsigned char * data, size_t size, void * response) const;
  virtual void handle_response(
    int64_t sequence_number, const unsigned char * data, size_t size) = 0;

private:
  void execute() final;

  // ClientImpl is incomplete here, so the destructor has to be defined where the full type is
  // known.
  std::unique_ptr<detail::ClientImpl> impl_;
};

// Each async_send_request() stores a promise in pending_ under the request's sequence number and
// returns the matching future; handle_response() later finds the entry by that number, removes it
// and completes it. The three Pending types differ in what completion delivers.
template <typename ServiceT>
class Client : public ClientBase
{
public:
  RCLCPP_SMART_PTR_DEFINITIONS_NOT_COPYABLE(Client)

  using SharedRequest = typename ServiceT::Request::SharedPtr;
  using SharedResponse = typename ServiceT::Response::SharedPtr;
  using Promise = std::promise<SharedResponse>;
  using PromiseWithRequest = std::promise<std::pair<SharedRequest, SharedResponse>>;
  using SharedPromise = std::shared_ptr<Promise>;
  using SharedPromiseWithRequest = std::shared_ptr<PromiseWithRequest>;
  using Future = std::future<SharedResponse>;
  using SharedFuture = std::shared_future<SharedResponse>;
  using SharedFutureWithRequest = std::shared_future<std::pair<SharedRequest, SharedResponse>>;
  using CallbackType = std::function<void(SharedFuture)>;
  using CallbackWithRequestType = std::function<void(SharedFutureWithRequest)>;

  struct FutureAndRequestId : detail::FutureAndRequestId<std::future<SharedResponse>>
  {
    using detail::FutureAndRequestId<std::future<SharedResponse>>::FutureAndRequestId;

    // Moves the state into the returned future, so the `future` member is no longer valid
    // afterwards.
    [[deprecated("use the future member instead")]] SharedFuture share() noexcept
    {
      return this->future.share();
    }
  };

  struct SharedFutureAndRequestId : detail::FutureAndRequestId<std::shared_future<SharedResponse>>
  {
    using detail::FutureAndRequestId<std::shared_future<SharedResponse>>::FutureAndRequestId;
  };

  struct SharedFutureWithRequestAndRequestId
  : detail::FutureAndRequestId<std::shared_future<std::pair<SharedRequest, SharedResponse>>>
  {
    using detail::FutureAndRequestId<
      std::shared_future<std::pair<SharedRequest, SharedResponse>>>::FutureAndRequestId;
  };

  Client(
    const std::shared_ptr<detail::NodeCore> & node, const std::string & service_name,
    const rmw_qos_profile_t & qos_profile, const rclcpp::CallbackGroup::SharedPtr & group)
  : ClientBase(
      node, rosidl_typesupport_introspection_cpp::get_service_type_support_handle<ServiceT>(),
      service_name, qos_profile, group)
  {
  }

  FutureAndRequestId async_send_request(SharedRequest request)
  {
    Promise promise;
    // Taken before the promise is moved into the pending entry, since a moved-from promise has no
    // state to get a future from.
    auto future = promise.get_future();
    const int64_t id = send(request, PendingFuture{std::move(promise)});
    return FutureAndRequestId(std::move(future), id);
  }

  // A callback that accepts both kinds of future, such as a generic lambda, lands here, because
  // the overload with the request excludes whatever this one accepts.
  template <
    typename CallbackT, typename std::enable_if_t<
                          std::is_invocable_v<std::decay_t<CallbackT> &, SharedFuture>> * = nullptr>
  SharedFutureAndRequestId async_send_request(SharedRequest request, CallbackT && cb)
  {
    Promise promise;
    // Shared, because both the caller and the callback read the same result.
    SharedFuture future = promise.get_future().share();
    const int64_t id = send(
      request,
      PendingCallback{std::move(promise), future, CallbackType(std::forward<CallbackT>(cb))});
    return SharedFutureAndRequestId(std::move(future), id);
  }

  template <
    typename CallbackT,
    typename std::enable_if_t<
      !std::is_invocable_v<std::decay_t<CallbackT> &, SharedFuture> &&
      std::is_invocable_v<std::decay_t<CallbackT> &, SharedFutureWithRequest>> * = nullptr>
  SharedFutureWithRequestAndRequestId async_send_request(SharedRequest request, CallbackT && cb)
  {
    PromiseWithRequest promise;
    SharedFutureWithRequest future = promise.get_future().share();
    const int64_t id = send(
      request,
      PendingCallbackWithRequest{
        std::move(promise), future, CallbackWithRequestType(std::forward<CallbackT>(cb)), request});
    return SharedFutureWithRequestAndRequestId(std::move(future), id);
  }

  // Returns false for an unknown id or one whose reply was already taken. Erasing destroys the
  // promise, so a waiting future ends with a broken_promise error instead of blocking, and the
  // callback does not run.
  bool remove_pending_request(int64_t request_id)
  {
    std::lock_guard<std::mutex> lock(pending_mutex_);
    return pending_.erase(request_id) != 0;
  }

  // Drops every pending request with the same effect as remove_pending_request() and returns how
  // many there were.
  size_t prune_pending_requests()
  {
    std::lock_guard<std::mutex> lock(pending_mutex_);
    const size_t n = pending_.size();
    pending_.clear();
    return n;
  }

protected:
  void handle_response(int64_t sequence_number, const unsigned char * data, size_t size) override
  {
    std::optional<Pending> pending;
    {
      // The lock covers only the lookup and removal. A callback may send another request on this
      // client, which would deadlock if the non-recursive mutex were still held.
      std::lock_guard<std::mutex> lock(pending_mutex_);
      auto it = pending_.find(sequence_number);
      // The request was removed or pruned before its reply came, so nobody is left to complete.
      if (it == pending_.end()) {
        return;
      }
      pending.emplace(std::move(it->second));
      pending_.erase(it);
    }
    auto response = std::make_shared<typename ServiceT::Response>();
    // The entry has already left the map, so returning destroys its promise: the future reports
    // broken_promise and no callback runs.
    if (!deserialize_response(data, size, response.get())) {
      return;
    }
    std::visit([&response](auto & p) { p.complete(response); }, *pending);
  }

private:
  struct PendingFuture
  {
    Promise promise;
    void complete(const SharedResponse & response) { promise.set_value(response); }
  };
  struct PendingCallback
  {
    Promise promise;
    SharedFuture future;
    CallbackType callback;
    void complete(const SharedResponse & response)
    {
      // Set before the callback runs, or a callback calling future.get() would block its own
      // thread forever.
      promise.set_value(response);
      callback(future);
    }
  };
  struct PendingCallbackWithRequest
  {
    PromiseWithRequest promise;
    SharedFutureWithRequest future;
    CallbackWithRequestType callback;
    // Shared with the caller, not copied, so changes made to the request after sending show up in
    // the delivered pair.
    SharedRequest request;
    void complete(const SharedResponse & response)
    {
      promise.set_value(std::make_pair(request, response));
      callback(future);
    }
  };
  using Pending = std::variant<PendingFuture, PendingCallback, PendingCallbackWithRequest>;

  int64_t send(const SharedRequest & request, Pending && pending)
  {
    const int64_t id = next_sequence_number();
    {
      // Registered before the request is written, since a reply handled on another thread before
      // send_request_message() returns would otherwise find no entry and be dropped.
      std::lock_guard<std::mutex> lock(pending_mutex_);
      pending_.emplace(id, std::move(pending));
    }
    try {
      send_request_message(id, request.get());
    } catch (...) {
      // The caller gets the exception and no id to remove the entry with, so it is taken back
      // here.
      std::lock_guard<std::mutex> lock(pending_mutex_);
      pending_.erase(id);
      throw;
    }
    return id;
  }

  std::mutex pending_mutex_;
  // Keyed by sequence number, which is unique in the process, so emplace() meets no existing key.
  // Entries have no expiry: an unanswered request stays until it is removed, pruned or the client
  // is destroyed.
  std::map<int64_t, Pending> pending_;
};

}  // namespace rclcpp

#endif  // RCLCPP__CLIENT_HPP_
