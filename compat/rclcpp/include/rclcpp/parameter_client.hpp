// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// rclcpp::AsyncParametersClient and rclcpp::SyncParametersClient: another node's parameters
// through its parameter services. The asynchronous client's futures complete while its node
// is spun; the synchronous one spins the node itself until the answer or the timeout.
#ifndef RCLCPP__PARAMETER_CLIENT_HPP_
#define RCLCPP__PARAMETER_CLIENT_HPP_

#include <algorithm>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "rcl_interfaces/msg/list_parameters_result.hpp"
#include "rcl_interfaces/msg/parameter_descriptor.hpp"
#include "rcl_interfaces/msg/set_parameters_result.hpp"
#include "rcl_interfaces/srv/describe_parameters.hpp"
#include "rcl_interfaces/srv/get_parameter_types.hpp"
#include "rcl_interfaces/srv/get_parameters.hpp"
#include "rcl_interfaces/srv/list_parameters.hpp"
#include "rcl_interfaces/srv/set_parameters.hpp"
#include "rcl_interfaces/srv/set_parameters_atomically.hpp"
#include "rclcpp/client.hpp"
#include "rclcpp/executor.hpp"
#include "rclcpp/executors/single_threaded_executor.hpp"
#include "rclcpp/macros.hpp"
#include "rclcpp/node.hpp"
#include "rclcpp/parameter.hpp"
#include "rmw/qos_profiles.h"

namespace rclcpp
{

// Reads and changes a node's parameters through its parameter services. AsyncParametersClient
// holds one typed service client for each kind of request; its methods return a shared future and
// can also take a callback. SyncParametersClient wraps it for blocking use: a method starts the
// asynchronous request, then wait_for adds the node to an executor, spins until the future
// completes or the timeout ends, and removes the node again. A synchronous call that gets no
// answer returns a default-constructed result instead of throwing.
class AsyncParametersClient
{
public:
  RCLCPP_SMART_PTR_DEFINITIONS(AsyncParametersClient)

  /// remote_node_name empty: the parameters of `node` itself.
  template <typename NodeT>
  explicit AsyncParametersClient(
    const std::shared_ptr<NodeT> node, const std::string & remote_node_name = "",
    const rmw_qos_profile_t & qos_profile = rmw_qos_profile_parameters,
    rclcpp::CallbackGroup::SharedPtr group = nullptr)
  : AsyncParametersClient(static_cast<rclcpp::Node &>(*node), remote_node_name, qos_profile, group)
  {
  }

  // The pointer is dereferenced at once, so it must not be null. This overload suits a node that
  // creates the client in its own constructor and passes this, where no shared_ptr to the node
  // exists yet.
  template <typename NodeT>
  explicit AsyncParametersClient(
    NodeT * node, const std::string & remote_node_name = "",
    const rmw_qos_profile_t & qos_profile = rmw_qos_profile_parameters,
    rclcpp::CallbackGroup::SharedPtr group = nullptr)
  : AsyncParametersClient(static_cast<rclcpp::Node &>(*node), remote_node_name, qos_profile, group)
  {
  }

  /// Values in the order of names; empty when the remote node does not know one of them.
  std::shared_future<std::vector<rclcpp::Parameter>> get_parameters(
    const std::vector<std::string> & names,
    std::function<void(std::shared_future<std::vector<rclcpp::Parameter>>)> callback = nullptr);

  std::shared_future<std::vector<rcl_interfaces::msg::ParameterDescriptor>> describe_parameters(
    const std::vector<std::string> & names,
    std::function<void(std::shared_future<std::vector<rcl_interfaces::msg::ParameterDescriptor>>)>
      callback = nullptr);

  std::shared_future<std::vector<rclcpp::ParameterType>> get_parameter_types(
    const std::vector<std::string> & names,
    std::function<void(std::shared_future<std::vector<rclcpp::ParameterType>>)> callback = nullptr);

  std::shared_future<std::vector<rcl_interfaces::msg::SetParametersResult>> set_parameters(
    const std::vector<rclcpp::Parameter> & parameters,
    std::function<void(std::shared_future<std::vector<rcl_interfaces::msg::SetParametersResult>>)>
      callback = nullptr);

  // One result covers the whole list here, whereas set_parameters answers with a vector of
  // results.
  std::shared_future<rcl_interfaces::msg::SetParametersResult> set_parameters_atomically(
    const std::vector<rclcpp::Parameter> & parameters,
    std::function<void(std::shared_future<rcl_interfaces::msg::SetParametersResult>)> callback =
      nullptr);

  std::shared_future<rcl_interfaces::msg::ListParametersResult> list_parameters(
    const std::vector<std::string> & prefixes, uint64_t depth,
    std::function<void(std::shared_future<rcl_interfaces::msg::ListParametersResult>)> callback =
      nullptr);

  /// All six services of the remote node are matched.
  bool service_is_ready() const;

  // Without an argument there is nothing to deduce the duration from, so the template defaults
  // apply and the timeout is -1 ms. The cast turns that into -1,000,000 ns, which is still
  // negative and so still means no time limit.
  template <typename RepT = int64_t, typename RatioT = std::milli>
  bool wait_for_service(
    std::chrono::duration<RepT, RatioT> timeout = std::chrono::duration<RepT, RatioT>(-1))
  {
    return wait_for_service_nanoseconds(
      std::chrono::duration_cast<std::chrono::nanoseconds>(timeout));
  }

protected:
  bool wait_for_service_nanoseconds(std::chrono::nanoseconds timeout);

private:
  // Both public constructors end here. No member keeps the node itself, only the clients made from
  // it, so an owner that needs the node later has to hold it, as SyncParametersClient does.
  AsyncParametersClient(
    rclcpp::Node & node, const std::string & remote_node_name,
    const rmw_qos_profile_t & qos_profile, rclcpp::CallbackGroup::SharedPtr group);

  std::string remote_node_name_;
  // Each request kind has its own service type and therefore its own client; service_is_ready
  // covers all six together.
  rclcpp::Client<rcl_interfaces::srv::GetParameters>::SharedPtr get_parameters_client_;
  rclcpp::Client<rcl_interfaces::srv::GetParameterTypes>::SharedPtr get_parameter_types_client_;
  rclcpp::Client<rcl_interfaces::srv::SetParameters>::SharedPtr set_parameters_client_;
  rclcpp::Client<rcl_interfaces::srv::SetParametersAtomically>::SharedPtr
    set_parameters_atomically_client_;
  rclcpp::Client<rcl_interfaces::srv::ListParameters>::SharedPtr list_parameters_client_;
  rclcpp::Client<rcl_interfaces::srv::DescribeParameters>::SharedPtr describe_parameters_client_;
};

// Calls on one object must not overlap, because each of them adds the same node to the same
// executor and removes it afterwards. For the same reason these methods are not meant for
// callbacks of a node that is already being spun.
class SyncParametersClient
{
public:
  RCLCPP_SMART_PTR_DEFINITIONS(SyncParametersClient)

  explicit SyncParametersClient(
    rclcpp::Node::SharedPtr node, const std::string & remote_node_name = "",
    const rmw_qos_profile_t & qos_profile = rmw_qos_profile_parameters)
  : SyncParametersClient(
      std::make_shared<rclcpp::executors::SingleThreadedExecutor>(), node, remote_node_name,
      qos_profile)
  {
  }

  // The client is built from the member node_ and not from the parameter node, which has been
  // moved from by then. This relies on node_ being declared before async_parameters_client_, since
  // members are initialized in declaration order.
  SyncParametersClient(
    rclcpp::Executor::SharedPtr executor, rclcpp::Node::SharedPtr node,
    const std::string & remote_node_name = "",
    const rmw_qos_profile_t & qos_profile = rmw_qos_profile_parameters)
  : executor_(std::move(executor)),
    node_(std::move(node)),
    async_parameters_client_(
      std::make_shared<AsyncParametersClient>(node_, remote_node_name, qos_profile))
  {
  }

  /// Empty when the answer does not come within the timeout (negative: wait forever).
  template <typename RepT = int64_t, typename RatioT = std::milli>
  std::vector<rclcpp::Parameter> get_parameters(
    const std::vector<std::string> & parameter_names,
    std::chrono::duration<RepT, RatioT> timeout = std::chrono::duration<RepT, RatioT>(-1))
  {
    // The request is started before the node is spun. An empty result does not prove a timeout, as
    // it also comes back when the remote node does not know one of the names.
    return wait_for(async_parameters_client_->get_parameters(parameter_names), timeout);
  }

  bool has_parameter(const std::string & parameter_name)
  {
    // The name serves as a prefix, so the answer may also hold names below it, such as arm.speed
    // for arm; the search then insists on an exact match. No timeout is passed, so this waits
    // without limit, and an interrupted wait gives an empty list and thus false.
    const auto names = list_parameters({parameter_name}, 1).names;
    return std::find(names.begin(), names.end(), parameter_name) != names.end();
  }

  template <typename T>
  T get_parameter(const std::string & parameter_name, const T & default_value)
  {
    // The lambda may capture by reference because it is called, if at all, before this method
    // returns. It is wrapped in std::function explicitly since T cannot be deduced from a bare
    // lambda.
    return get_parameter_impl(
      parameter_name, std::function<T()>([&default_value]() -> T { return default_value; }));
  }

  /// Throws std::runtime_error ("Parameter '<name>' is not set") when it has no value.
  template <typename T>
  T get_parameter(const std::string & parameter_name)
  {
    // The return type has to be spelled out: a body that only throws would make the lambda return
    // void, which does not fit std::function<T()>.
    return get_parameter_impl(
      parameter_name, std::function<T()>([&parameter_name]() -> T {
        throw std::runtime_error("Parameter '" + parameter_name + "' is not set");
      }));
  }

  template <typename RepT = int64_t, typename RatioT = std::milli>
  std::vector<rcl_interfaces::msg::ParameterDescriptor> describe_parameters(
    const std::vector<std::string> & parameter_names,
    std::chrono::duration<RepT, RatioT> timeout = std::chrono::duration<RepT, RatioT>(-1))
  {
    return wait_for(async_parameters_client_->describe_parameters(parameter_names), timeout);
  }

  template <typename RepT = int64_t, typename RatioT = std::milli>
  std::vector<rclcpp::ParameterType> get_parameter_types(
    const std::vector<std::string> & parameter_names,
    std::chrono::duration<RepT, RatioT> timeout = std::chrono::duration<RepT, RatioT>(-1))
  {
    return wait_for(async_parameters_client_->get_parameter_types(parameter_names), timeout);
  }

  template <typename RepT = int64_t, typename RatioT = std::milli>
  std::vector<rcl_interfaces::msg::SetParametersResult> set_parameters(
    const std::vector<rclcpp::Parameter> & parameters,
    std::chrono::duration<RepT, RatioT> timeout = std::chrono::duration<RepT, RatioT>(-1))
  {
    // After a timeout the vector is empty instead of holding one entry per parameter, so check its
    // size before indexing. The request has already been started, so the remote node may still
    // apply the change.
    return wait_for(async_parameters_client_->set_parameters(parameters), timeout);
  }

  template <typename RepT = int64_t, typename RatioT = std::milli>
  rcl_interfaces::msg::SetParametersResult set_parameters_atomically(
    const std::vector<rclcpp::Parameter> & parameters,
    std::chrono::duration<RepT, RatioT> timeout = std::chrono::duration<RepT, RatioT>(-1))
  {
    // Without an answer the result is a default message, whose successful flag is false; it looks
    // like a refusal that gives no reason.
    return wait_for(async_parameters_client_->set_parameters_atomically(parameters), timeout);
  }

  template <typename RepT = int64_t, typename RatioT = std::milli>
  rcl_interfaces::msg::ListParametersResult list_parameters(
    const std::vector<std::string> & parameter_prefixes, uint64_t depth,
    std::chrono::duration<RepT, RatioT> timeout = std::chrono::duration<RepT, RatioT>(-1))
  {
    return wait_for(async_parameters_client_->list_parameters(parameter_prefixes, depth), timeout);
  }

  bool service_is_ready() const { return async_parameters_client_->service_is_ready(); }

  template <typename RepT = int64_t, typename RatioT = std::milli>
  bool wait_for_service(
    std::chrono::duration<RepT, RatioT> timeout = std::chrono::duration<RepT, RatioT>(-1))
  {
    // This goes straight to the asynchronous client and not through wait_for, so the node is not
    // added to the executor here.
    return async_parameters_client_->wait_for_service(timeout);
  }

private:
  template <typename T>
  T get_parameter_impl(const std::string & parameter_name, std::function<T()> parameter_not_found)
  {
    // No timeout is given, so both get_parameter forms wait until the answer arrives or spinning
    // is interrupted.
    const std::vector<rclcpp::Parameter> found = get_parameters({parameter_name});
    // The empty check must come first because front() on an empty vector is undefined. An empty
    // answer and a parameter without a value are treated alike: the fallback returns the default
    // or throws.
    if (found.empty() || found.front().get_type() == rclcpp::PARAMETER_NOT_SET) {
      return parameter_not_found();
    }
    return static_cast<T>(found.front().get_value<T>());
  }

  // Spins the node in the client's executor until the answer or the timeout.
  template <typename ResultT, typename RepT, typename RatioT>
  ResultT wait_for(
    const std::shared_future<ResultT> & future, std::chrono::duration<RepT, RatioT> timeout)
  {
    // An rclcpp node belongs to one executor at a time, so it must not be in another one when this
    // runs.
    executor_->add_node(node_);
    // The destructor removes the node on every way out, including an exception from spinning or
    // from the future. Otherwise the next call would add a node that is still there. The guard is
    // created after add_node, so a failed add is not followed by a removal.
    struct RemoveNode
    {
      rclcpp::Executor & executor;
      rclcpp::Node::SharedPtr node;
      ~RemoveNode() { executor.remove_node(node); }
    } remove_node_on_return{*executor_, node_};
    if (executor_->spin_until_future_complete(future, timeout) == FutureReturnCode::SUCCESS) {
      // The future is ready, so get does not block, but it rethrows an exception stored in it. The
      // result is copied out before the guard removes the node.
      return future.get();
    }
    // TIMEOUT and INTERRUPTED both end here, and the caller cannot tell them apart.
    return ResultT();
  }

  // The members are destroyed in reverse order: first the client, then this object's hold on the
  // node, then its hold on the executor.
  rclcpp::Executor::SharedPtr executor_;
  rclcpp::Node::SharedPtr node_;
  AsyncParametersClient::SharedPtr async_parameters_client_;
};

}  // namespace rclcpp

#endif  // RCLCPP__PARAMETER_CLIENT_HPP_
