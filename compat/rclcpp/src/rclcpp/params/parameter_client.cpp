// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// AsyncParametersClient: one client per parameter service of the remote node; each answer
// completes a promise (and runs the caller's callback) in the client's callback group.
#include "rclcpp/parameter_client.hpp"

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace rclcpp
{

namespace
{

namespace srv = rcl_interfaces::srv;

// Links one request to its answer. The response handler is copied along with this struct, and a
// promise can't be copied, so it sits behind a shared pointer and all copies complete the same
// one.
template <typename ResultT>
struct Completion
{
  std::shared_ptr<std::promise<ResultT>> promise = std::make_shared<std::promise<ResultT>>();
  // Initialised from promise, so it must stay declared after it. get_future works once per
  // promise; sharing the future lets both the caller and the callback read the result.
  std::shared_future<ResultT> future = promise->get_future().share();
  std::function<void(std::shared_future<ResultT>)> callback;

  // May run once per request, because a promise accepts one value. It is const so that the
  // response lambda can call it on its captured copy.
  void complete(ResultT result) const
  {
    // Set before the callback runs, so that get() on the future inside the callback returns at
    // once.
    promise->set_value(std::move(result));
    if (callback) {
      callback(future);
    }
  }
};

// The common path of all the requests below: send, convert the response to ResultT when it
// arrives, complete the promise. It returns without waiting. The future becomes ready only when
// the response is handled, so a thread that blocks on it must not be the one that has to handle
// that response.
template <typename ServiceT, typename ResultT, typename ConvertT>
std::shared_future<ResultT> call(
  const typename rclcpp::Client<ServiceT>::SharedPtr & client,
  const std::shared_ptr<typename ServiceT::Request> & request,
  std::function<void(std::shared_future<ResultT>)> callback, ConvertT convert)
{
  Completion<ResultT> completion;
  // Must be in place before the lambda below copies completion, or the copy would have no callback
  // to run.
  completion.callback = std::move(callback);
  client->async_send_request(
    request, [completion, request, convert](typename rclcpp::Client<ServiceT>::SharedFuture cb_f) {
      completion.complete(convert(*request, *cb_f.get()));
    });
  return completion.future;
}

}  // namespace

// An empty remote name addresses the node itself. Creating the clients doesn't wait for the
// services; service_is_ready and wait_for_service_nanoseconds tell when they can be used. All six
// clients share the given callback group.
AsyncParametersClient::AsyncParametersClient(
  rclcpp::Node & node, const std::string & remote_node_name, const rmw_qos_profile_t & qos_profile,
  rclcpp::CallbackGroup::SharedPtr group)
: remote_node_name_(remote_node_name.empty() ? node.get_fully_qualified_name() : remote_node_name)
{
  // The services live under the node's own name: for /arm the first is /arm/get_parameters.
  const std::string prefix = remote_node_name_ + "/";
  get_parameters_client_ =
    node.create_client<srv::GetParameters>(prefix + "get_parameters", qos_profile, group);
  get_parameter_types_client_ =
    node.create_client<srv::GetParameterTypes>(prefix + "get_parameter_types", qos_profile, group);
  set_parameters_client_ =
    node.create_client<srv::SetParameters>(prefix + "set_parameters", qos_profile, group);
  set_parameters_atomically_client_ = node.create_client<srv::SetParametersAtomically>(
    prefix + "set_parameters_atomically", qos_profile, group);
  list_parameters_client_ =
    node.create_client<srv::ListParameters>(prefix + "list_parameters", qos_profile, group);
  describe_parameters_client_ =
    node.create_client<srv::DescribeParameters>(prefix + "describe_parameters", qos_profile, group);
}

std::shared_future<std::vector<rclcpp::Parameter>> AsyncParametersClient::get_parameters(
  const std::vector<std::string> & names,
  std::function<void(std::shared_future<std::vector<rclcpp::Parameter>>)> callback)
{
  auto request = std::make_shared<srv::GetParameters::Request>();
  request->names = names;
  return call<srv::GetParameters, std::vector<rclcpp::Parameter>>(
    get_parameters_client_, request, std::move(callback),
    [](const srv::GetParameters::Request & sent, const srv::GetParameters::Response & answer) {
      std::vector<rclcpp::Parameter> parameters;
      // The answer carries values without names, so each value is paired with the requested name
      // at the same index. The shorter list sets the end: three names and two values give two
      // parameters, so callers should check the size.
      for (size_t i = 0; i < answer.values.size() && i < sent.names.size(); ++i) {
        rcl_interfaces::msg::Parameter parameter;
        parameter.name = sent.names[i];
        parameter.value = answer.values[i];
        parameters.push_back(rclcpp::Parameter::from_parameter_msg(parameter));
      }
      return parameters;
    });
}

// The descriptors are passed on just as the remote node ordered them, and the request isn't needed
// to read them.
std::shared_future<std::vector<rcl_interfaces::msg::ParameterDescriptor>>
AsyncParametersClient::describe_parameters(
  const std::vector<std::string> & names,
  std::function<void(std::shared_future<std::vector<rcl_interfaces::msg::ParameterDescriptor>>)>
    callback)
{
  auto request = std::make_shared<srv::DescribeParameters::Request>();
  request->names = names;
  return call<srv::DescribeParameters, std::vector<rcl_interfaces::msg::ParameterDescriptor>>(
    describe_parameters_client_, request, std::move(callback),
    [](const srv::DescribeParameters::Request &, const srv::DescribeParameters::Response & answer) {
      return answer.descriptors;
    });
}

// The types come back without names, so callers match them by index to the names they asked for.
std::shared_future<std::vector<rclcpp::ParameterType>> AsyncParametersClient::get_parameter_types(
  const std::vector<std::string> & names,
  std::function<void(std::shared_future<std::vector<rclcpp::ParameterType>>)> callback)
{
  auto request = std::make_shared<srv::GetParameterTypes::Request>();
  request->names = names;
  return call<srv::GetParameterTypes, std::vector<rclcpp::ParameterType>>(
    get_parameter_types_client_, request, std::move(callback),
    [](const srv::GetParameterTypes::Request &, const srv::GetParameterTypes::Response & answer) {
      std::vector<rclcpp::ParameterType> types;
      for (const uint8_t type : answer.types) {
        types.push_back(static_cast<rclcpp::ParameterType>(type));
      }
      return types;
    });
}

// A refusal isn't an exception here: the future completes normally and the result for that
// parameter has successful set to false with a reason.
std::shared_future<std::vector<rcl_interfaces::msg::SetParametersResult>>
AsyncParametersClient::set_parameters(
  const std::vector<rclcpp::Parameter> & parameters,
  std::function<void(std::shared_future<std::vector<rcl_interfaces::msg::SetParametersResult>>)>
    callback)
{
  auto request = std::make_shared<srv::SetParameters::Request>();
  for (const rclcpp::Parameter & parameter : parameters) {
    request->parameters.push_back(parameter.to_parameter_msg());
  }
  return call<srv::SetParameters, std::vector<rcl_interfaces::msg::SetParametersResult>>(
    set_parameters_client_, request, std::move(callback),
    [](const srv::SetParameters::Request &, const srv::SetParameters::Response & answer) {
      return answer.results;
    });
}

// Sends the whole list as one change and gets one result for it, whereas set_parameters gets a
// list of results.
std::shared_future<rcl_interfaces::msg::SetParametersResult>
AsyncParametersClient::set_parameters_atomically(
  const std::vector<rclcpp::Parameter> & parameters,
  std::function<void(std::shared_future<rcl_interfaces::msg::SetParametersResult>)> callback)
{
  auto request = std::make_shared<srv::SetParametersAtomically::Request>();
  for (const rclcpp::Parameter & parameter : parameters) {
    request->parameters.push_back(parameter.to_parameter_msg());
  }
  return call<srv::SetParametersAtomically, rcl_interfaces::msg::SetParametersResult>(
    set_parameters_atomically_client_, request, std::move(callback),
    [](
      const srv::SetParametersAtomically::Request &,
      const srv::SetParametersAtomically::Response & answer) { return answer.result; });
}

std::shared_future<rcl_interfaces::msg::ListParametersResult>
AsyncParametersClient::list_parameters(
  const std::vector<std::string> & prefixes, uint64_t depth,
  std::function<void(std::shared_future<rcl_interfaces::msg::ListParametersResult>)> callback)
{
  auto request = std::make_shared<srv::ListParameters::Request>();
  request->prefixes = prefixes;
  // Passed on unchanged; the service's DEPTH_RECURSIVE constant asks for all levels.
  request->depth = depth;
  return call<srv::ListParameters, rcl_interfaces::msg::ListParametersResult>(
    list_parameters_client_, request, std::move(callback),
    [](const srv::ListParameters::Request &, const srv::ListParameters::Response & answer) {
      return answer.result;
    });
}

// True only if all six services are there at the time of the call. It doesn't wait, and a service
// may still go away afterwards.
bool AsyncParametersClient::service_is_ready() const
{
  return get_parameters_client_->service_is_ready() &&
         get_parameter_types_client_->service_is_ready() &&
         set_parameters_client_->service_is_ready() &&
         set_parameters_atomically_client_->service_is_ready() &&
         list_parameters_client_->service_is_ready() &&
         describe_parameters_client_->service_is_ready();
}

// Waits for the services one after another against a single deadline, so the timeout covers all
// six together. With 3 s, if the first takes 2 s to appear, the other five share the last second.
bool AsyncParametersClient::wait_for_service_nanoseconds(std::chrono::nanoseconds timeout)
{
  // Plain pointers are enough because the members own the clients throughout the call.
  const std::vector<rclcpp::ClientBase *> clients = {
    get_parameters_client_.get(),  get_parameter_types_client_.get(),
    set_parameters_client_.get(),  set_parameters_atomically_client_.get(),
    list_parameters_client_.get(), describe_parameters_client_.get()};
  // The steady clock keeps the deadline right when the system time is changed. With a negative
  // timeout the deadline isn't used.
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (rclcpp::ClientBase * client : clients) {
    // A negative timeout means waiting without limit and goes to each client as it is.
    std::chrono::nanoseconds left = timeout;
    if (timeout >= std::chrono::nanoseconds(0)) {
      // Cut off at zero because a negative rest would turn into an endless wait. At zero, a client
      // whose service is already there still passes, even after the deadline.
      left = std::max(
        std::chrono::nanoseconds(0), std::chrono::duration_cast<std::chrono::nanoseconds>(
                                       deadline - std::chrono::steady_clock::now()));
    }
    if (!client->wait_for_service(left)) {
      // One missing service is enough to fail, and the remaining ones aren't tried.
      return false;
    }
  }
  return true;
}

}  // namespace rclcpp
