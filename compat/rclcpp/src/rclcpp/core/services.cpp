// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// Client and service bases: request/reply endpoints with rmw_cyclonedds' in-band
// header and client/service ids, so real ROS 2 peers match and answer ours.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "rclcpp/client.hpp"
#include "rclcpp/core/large_sample_memory.hpp"
#include "rclcpp/core/malformed_sample_warnings.hpp"
#include "rclcpp/core/node_core.hpp"
#include "rclcpp/core/steady_time.hpp"
#include "rclcpp/dds/cdr.hpp"
#include "rclcpp/dds/endpoints.hpp"
#include "rclcpp/dds/sample_size_limits.hpp"
#include "rclcpp/exceptions.hpp"
#include "rclcpp/logging.hpp"
#include "rclcpp/qos.hpp"
#include "rclcpp/service.hpp"
#include "rcutils/error_handling.h"
#include "rosidl_typesupport_introspection_cpp/service_introspection.hpp"

namespace rclcpp
{

namespace detail
{

namespace
{

// Carries service calls over DDS for clients and services of any type, each with one writer and
// one reader. A request goes out with a header holding the client's writer handle and a sequence
// number; the service stores both in the request id, together with the local handle of the sending
// writer, and copies the first two into its reply. All clients of a service receive that reply and
// keep it only if the handle is their own. Samples that are oversized or cannot be decoded are
// dropped with rate-limited warnings, while failures to send are thrown.
const rosidl_typesupport_introspection_cpp::ServiceMembers * service_members(
  const rosidl_service_type_support_t * type_support)
{
  // The cast is unchecked, so the type support passed in has to be the introspection one.
  return static_cast<const rosidl_typesupport_introspection_cpp::ServiceMembers *>(
    type_support->data);
}

// Oversized samples get a limiter of their own, so a run of malformed ones cannot use up the
// interval and hide the first oversized one, or the reverse.
std::unique_ptr<MalformedSampleWarnings> oversized_sample_warnings(
  const std::shared_ptr<NodeCore> & node, const std::string & name)
{
  return std::make_unique<MalformedSampleWarnings>(
    node->logger(), "service '" + name + "'", std::chrono::seconds(5), "oversized samples");
}

// Logs (rate-limited) a sample of `size` bytes that its type's limit refused.
void warn_oversized(
  MalformedSampleWarnings & warnings, const rclcpp::Logger & logger, const char * what,
  const std::string & name, const rosidl_typesupport_introspection_cpp::MessageMembers * members,
  size_t size)
{
  // The size limit is looked up by type name only when a line is really printed; for counted
  // samples this stays cheap.
  if (warnings.admit()) {
    RCLCPP_WARN(
      logger,
      "dropped a %s of %zu bytes on service '%s': above the limit of %zu bytes for its type", what,
      size, name.c_str(), dds::received_sample_size_limit(dds::dds_type_name(members)));
  }
}

// Returns the raw user data an endpoint announced, or an empty string when it has none. Callers
// pick single keys out of it with user_data_value.
std::string endpoint_user_data(const dds_builtintopic_endpoint_t & endpoint)
{
  void * value = nullptr;
  size_t size = 0;
  if (
    endpoint.qos == nullptr || !dds_qget_userdata(endpoint.qos, &value, &size) ||
    value == nullptr) {
    return std::string();
  }
  std::string data(static_cast<const char *>(value), size);
  // dds_qget_userdata hands over an allocated copy, which is freed here once the string holds the
  // bytes.
  dds_free(value);
  return data;
}

}  // namespace

class ClientImpl
{
public:
  // Declared first and so destroyed last: the core holds the participant under which the writer
  // and reader below were created.
  std::shared_ptr<NodeCore> node;
  const rosidl_typesupport_introspection_cpp::ServiceMembers * members;
  std::string name;
  std::unique_ptr<dds::Writer> request_writer;
  std::unique_ptr<dds::Reader> reply_reader;
  std::unique_ptr<MalformedSampleWarnings> malformed_warnings;
  std::unique_ptr<MalformedSampleWarnings> oversized_warnings;
};

class ServiceImpl
{
public:
  // As in ClientImpl, the core comes first so that the participant outlives both endpoints.
  std::shared_ptr<NodeCore> node;
  const rosidl_typesupport_introspection_cpp::ServiceMembers * members;
  std::string name;
  std::unique_ptr<dds::Reader> request_reader;
  std::unique_ptr<dds::Writer> reply_writer;
  std::unique_ptr<MalformedSampleWarnings> malformed_warnings;
  std::unique_ptr<MalformedSampleWarnings> oversized_warnings;

  // The clientid the writer of a request announced; nullopt when that writer is gone.
  std::optional<std::string> requester_client_id(dds_instance_handle_t publication) const
  {
    dds_builtintopic_endpoint_t * endpoint =
      dds_get_matched_publication_data(request_reader->handle(), publication);
    if (endpoint == nullptr) {
      return std::nullopt;
    }
    // An empty id is not the same as nullopt: the writer is still matched but announced no
    // clientid. send_response_message replies at once in the first case and not at all in the
    // second.
    const std::string id = dds::user_data_value(endpoint_user_data(*endpoint), "clientid");
    // Has to wait until the id has been copied out, because the user data is read from this
    // endpoint's QoS.
    dds_builtintopic_free_endpoint(endpoint);
    return id;
  }

  // Tells whether the reply writer is matched with a reader announcing this clientid. A client
  // puts the same id on its request writer and its reply reader, which is what ties the two
  // together here.
  bool reply_reader_matched(const std::string & client_id) const
  {
    std::vector<dds_instance_handle_t> handles(16);
    dds_return_t n;
    for (;;) {
      n = dds_get_matched_subscriptions(reply_writer->handle(), handles.data(), handles.size());
      // A DDS error counts as not matched, so the caller simply tries again until its deadline.
      if (n < 0) {
        return false;
      }
      // The call returns the number of matches even when the buffer is too small. With 20 readers
      // and 16 slots it returns 20, the buffer grows to 20 and the loop asks again; it repeats
      // because more readers may match in between.
      if (static_cast<size_t>(n) <= handles.size()) {
        break;
      }
      handles.resize(static_cast<size_t>(n));
    }
    for (dds_return_t i = 0; i < n; ++i) {
      dds_builtintopic_endpoint_t * endpoint =
        dds_get_matched_subscription_data(reply_writer->handle(), handles[static_cast<size_t>(i)]);
      // The reader may have gone since the handles were listed; the others still count.
      if (endpoint == nullptr) {
        continue;
      }
      const bool same =
        dds::user_data_value(endpoint_user_data(*endpoint), "clientid") == client_id;
      dds_builtintopic_free_endpoint(endpoint);
      if (same) {
        return true;
      }
    }
    return false;
  }
};

}  // namespace detail

ClientBase::ClientBase(
  const std::shared_ptr<detail::NodeCore> & node,
  const rosidl_service_type_support_t * type_support, const std::string & service_name,
  const rmw_qos_profile_t & qos_profile, const rclcpp::CallbackGroup::SharedPtr & group)
: Executable(group), impl_(std::make_unique<detail::ClientImpl>())
{
  impl_->node = node;
  impl_->members = detail::service_members(type_support);
  impl_->name = node->resolve(service_name, true, "client");
  impl_->malformed_warnings = std::make_unique<detail::MalformedSampleWarnings>(
    node->logger(), "service '" + impl_->name + "'");
  impl_->oversized_warnings = detail::oversized_sample_warnings(node, impl_->name);
  // One id serves both endpoints below, so a service can find the reply reader that belongs to a
  // request's writer.
  const std::string user_data =
    dds::endpoint_id_user_data("clientid", node->participant()->next_endpoint_id());
  const dds::EndpointOptions options{qos_profile, user_data, false};
  const bool avoid = qos_profile.avoid_ros_namespace_conventions;
  impl_->request_writer = std::make_unique<dds::Writer>(
    node->participant()->handle(), dds::request_dds_name(impl_->name, avoid),
    impl_->members->request_members_, options);
  // Created after the request writer because its listener may fire as soon as it exists, and
  // execute() compares each reply with that writer's handle.
  impl_->reply_reader = std::make_unique<dds::Reader>(
    node->participant()->handle(), dds::reply_dds_name(impl_->name, avoid),
    impl_->members->response_members_, options, [this] { notify_ready(); });
  // The last argument tells readers (true) from writers (false); the destructor has to remove each
  // endpoint with the same graph id and flag.
  node->participant()->add_endpoint(node->graph_id(), impl_->request_writer->handle(), false);
  node->participant()->add_endpoint(node->graph_id(), impl_->reply_reader->handle(), true);
}

ClientBase::~ClientBase()
{
  // Runs before impl_ is destroyed, so both handles are still valid while the endpoints are taken
  // out of the node's graph entry.
  auto & participant = *impl_->node->participant();
  participant.remove_endpoint(impl_->node->graph_id(), impl_->request_writer->handle(), false);
  participant.remove_endpoint(impl_->node->graph_id(), impl_->reply_reader->handle(), true);
}

const char * ClientBase::get_service_name() const { return impl_->name.c_str(); }

bool ClientBase::service_is_ready() const
{
  // Both directions have to be matched: with only the request writer connected, the service could
  // answer but the reply would not arrive.
  if (impl_->request_writer->matched_count() == 0 || impl_->reply_reader->matched_count() == 0) {
    return false;
  }
  // Our side matching the server does not mean the server has matched us: a
  // volatile reader only starts at the first heartbeat it gets from a writer
  // it knows, so a request written before that is lost for good. Discovery on
  // the other side follows within a few round trips; until then the service
  // is not reported ready.
  const int64_t settle_ns =
    std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::milliseconds(100)).count();
  // The later of the two matches starts the settling time: matches at 1000 ms and 1040 ms make the
  // service ready from 1140 ms on.
  const int64_t matched_at =
    std::max(impl_->request_writer->last_match_ns(), impl_->reply_reader->last_match_ns());
  return detail::steady_now_ns() - matched_at >= settle_ns;
}

// Polls service_is_ready(). A zero timeout checks once, a negative one waits as long as the
// context stays valid, and a positive one sets a limit.
bool ClientBase::wait_for_service_nanoseconds(std::chrono::nanoseconds timeout)
{
  const auto start = std::chrono::steady_clock::now();
  if (service_is_ready()) {
    return true;
  }
  if (timeout == std::chrono::nanoseconds(0)) {
    return false;
  }
  const auto & context = impl_->node->context();
  const std::chrono::nanoseconds poll = std::chrono::milliseconds(10);
  for (;;) {
    if (!context->is_valid()) {
      return false;
    }
    std::chrono::nanoseconds wait = poll;
    if (timeout > std::chrono::nanoseconds(0)) {
      const auto left = timeout - (std::chrono::steady_clock::now() - start);
      if (left <= std::chrono::nanoseconds(0)) {
        return false;
      }
      // The last sleep is cut to the time left: a timeout of 25 ms gives sleeps of about 10, 10
      // and 5 ms, and readiness is checked once more after the last.
      wait = std::min(wait, std::chrono::duration_cast<std::chrono::nanoseconds>(left));
    }
    if (!context->sleep_for(wait)) {
      return false;
    }
    if (service_is_ready()) {
      return true;
    }
  }
}

int64_t ClientBase::next_sequence_number()
{
  // One counter for all clients in the process, starting at 1; being atomic, it gives concurrent
  // callers different numbers.
  static std::atomic<int64_t> counter{0};
  return ++counter;
}

void ClientBase::send_request_message(int64_t sequence_number, const void * request)
{
  std::vector<unsigned char> bytes;
  try {
    bytes = dds::serialize_service_message(
      impl_->members->request_members_,
      dds::RequestHeader{impl_->request_writer->instance_handle(), sequence_number}, request);
  } catch (const dds::CdrError & e) {
    // The error text has to be set before the throw, which builds its exception from the rcl error
    // state.
    RCUTILS_SET_ERROR_MSG(e.what());
    exceptions::throw_from_rcl_error(RCL_RET_ERROR, "failed to send request");
  }
  const dds_return_t ret = impl_->request_writer->write(bytes);
  if (ret < 0) {
    RCUTILS_SET_ERROR_MSG(dds_strretcode(ret));
    exceptions::throw_from_rcl_error(RCL_RET_ERROR, "failed to send request");
  }
}

void ClientBase::execute()
{
  // Declared before the buffer so that it is destroyed after it, when the sample's memory has
  // already been released.
  detail::LargeSampleMemory memory;
  std::vector<unsigned char> bytes;
  dds_sample_info_t info;
  size_t refused_size = 0;
  // Each run takes at most one sample; with nothing to take there is nothing to do.
  if (!impl_->reply_reader->take(bytes, info, refused_size)) {
    return;
  }
  // Asked before the sample is examined, so that dropping it through one of the returns below does
  // not leave the queued ones waiting.
  if (impl_->reply_reader->has_data()) {
    stay_ready_for_queued_samples();
  }
  // A refused sample is noted by the size it had, since its size is reported in refused_size and
  // not through the buffer.
  memory.note(std::max(bytes.size(), refused_size));
  if (refused_size > 0) {
    detail::warn_oversized(
      *impl_->oversized_warnings, impl_->node->logger(), "reply", impl_->name,
      impl_->members->response_members_, refused_size);
    return;
  }
  dds::RequestHeader header;
  try {
    // Only the header is decoded here, enough to tell whose reply it is; other clients' replies
    // are dropped without decoding their bodies.
    header = dds::deserialize_request_header(bytes.data(), bytes.size());
  } catch (const dds::CdrError & e) {
    if (impl_->malformed_warnings->admit()) {
      RCLCPP_WARN(
        impl_->node->logger(), "dropped a malformed reply on service '%s': %s", impl_->name.c_str(),
        e.what());
    }
    return;
  }
  // Every client of the service reads every reply: keep only our own.
  if (header.guid != impl_->request_writer->instance_handle()) {
    return;
  }
  // Passes on the whole sample, header included, as deserialize_response expects it.
  handle_response(header.sequence_number, bytes.data(), bytes.size());
}

// Decodes header and body into `response`. False means the reply was dropped and warned about or
// counted, so the caller must check the result before using `response`.
bool ClientBase::deserialize_response(
  const unsigned char * data, size_t size, void * response) const
{
  try {
    dds::deserialize_service_message(impl_->members->response_members_, data, size, response);
    // The catch below takes any std::exception, not just CdrError, so a failure while filling the
    // message, such as a failed allocation, also costs only this reply.
    return true;
  } catch (const std::exception & e) {
    if (impl_->malformed_warnings->admit()) {
      RCLCPP_WARN(
        impl_->node->logger(), "dropped a malformed reply on service '%s' (%zu bytes): %s",
        impl_->name.c_str(), size, e.what());
    }
    return false;
  }
}

ServiceBase::ServiceBase(
  const std::shared_ptr<detail::NodeCore> & node,
  const rosidl_service_type_support_t * type_support, const std::string & service_name,
  const rmw_qos_profile_t & qos_profile, const rclcpp::CallbackGroup::SharedPtr & group)
: Executable(group), impl_(std::make_unique<detail::ServiceImpl>())
{
  impl_->node = node;
  impl_->members = detail::service_members(type_support);
  impl_->name = node->resolve(service_name, true, "service");
  impl_->malformed_warnings = std::make_unique<detail::MalformedSampleWarnings>(
    node->logger(), "service '" + impl_->name + "'");
  impl_->oversized_warnings = detail::oversized_sample_warnings(node, impl_->name);
  // The service announces its id under another key than clients do, so reply_reader_matched cannot
  // take it for a client.
  const std::string user_data =
    dds::endpoint_id_user_data("serviceid", node->participant()->next_endpoint_id());
  const dds::EndpointOptions options{qos_profile, user_data, false};
  const bool avoid = qos_profile.avoid_ros_namespace_conventions;
  // The topics are swapped compared with a client. The reply writer exists before the request
  // reader, whose listener can report a request as soon as the reader is created.
  impl_->reply_writer = std::make_unique<dds::Writer>(
    node->participant()->handle(), dds::reply_dds_name(impl_->name, avoid),
    impl_->members->response_members_, options);
  impl_->request_reader = std::make_unique<dds::Reader>(
    node->participant()->handle(), dds::request_dds_name(impl_->name, avoid),
    impl_->members->request_members_, options, [this] { notify_ready(); });
  node->participant()->add_endpoint(node->graph_id(), impl_->request_reader->handle(), true);
  node->participant()->add_endpoint(node->graph_id(), impl_->reply_writer->handle(), false);
}

ServiceBase::~ServiceBase()
{
  // As for the client, the endpoints leave the graph while impl_ still holds their handles.
  auto & participant = *impl_->node->participant();
  participant.remove_endpoint(impl_->node->graph_id(), impl_->request_reader->handle(), true);
  participant.remove_endpoint(impl_->node->graph_id(), impl_->reply_writer->handle(), false);
}

const char * ServiceBase::get_service_name() { return impl_->name.c_str(); }

// Takes one request per run and follows the same steps as ClientBase::execute(), but without a
// filter by guid: every readable request is handled.
void ServiceBase::execute()
{
  detail::LargeSampleMemory memory;
  std::vector<unsigned char> bytes;
  dds_sample_info_t info;
  size_t refused_size = 0;
  if (!impl_->request_reader->take(bytes, info, refused_size)) {
    return;
  }
  if (impl_->request_reader->has_data()) {
    stay_ready_for_queued_samples();
  }
  memory.note(std::max(bytes.size(), refused_size));
  if (refused_size > 0) {
    detail::warn_oversized(
      *impl_->oversized_warnings, impl_->node->logger(), "request", impl_->name,
      impl_->members->request_members_, refused_size);
    return;
  }
  dds::RequestHeader header;
  try {
    header = dds::deserialize_request_header(bytes.data(), bytes.size());
  } catch (const dds::CdrError & e) {
    if (impl_->malformed_warnings->admit()) {
      RCLCPP_WARN(
        impl_->node->logger(), "dropped a malformed request on service '%s': %s",
        impl_->name.c_str(), e.what());
    }
    return;
  }
  auto request_id = std::make_shared<rmw_request_id_t>();
  // Packs two 8-byte handles into the 16-byte writer_guid: bytes 0 to 7 hold the guid from the
  // header, which the client will look for, and bytes 8 to 15 the local handle of the writer that
  // sent the sample. send_response_message unpacks the same layout, so the two must change
  // together.
  std::memcpy(request_id->writer_guid, &header.guid, sizeof(header.guid));
  std::memcpy(
    request_id->writer_guid + 8, &info.publication_handle, sizeof(info.publication_handle));
  request_id->sequence_number = header.sequence_number;
  handle_request(request_id, bytes.data(), bytes.size());
}

// Shares its limiter with the header errors in execute(), so both kinds of malformed request add
// to one count. On false, `request` must not be used.
bool ServiceBase::deserialize_request(const unsigned char * data, size_t size, void * request) const
{
  try {
    dds::deserialize_service_message(impl_->members->request_members_, data, size, request);
    return true;
  } catch (const std::exception & e) {
    if (impl_->malformed_warnings->admit()) {
      RCLCPP_WARN(
        impl_->node->logger(), "dropped a malformed request on service '%s' (%zu bytes): %s",
        impl_->name.c_str(), size, e.what());
    }
    return false;
  }
}

void ServiceBase::send_response_message(const rmw_request_id_t & request_id, const void * response)
{
  dds::RequestHeader header;
  // Reverses the packing done in execute(): the guid and the sequence number go back to the
  // client, while the publication handle is used only locally to look up its clientid.
  std::memcpy(&header.guid, request_id.writer_guid, sizeof(header.guid));
  header.sequence_number = request_id.sequence_number;
  dds_instance_handle_t publication;
  std::memcpy(&publication, request_id.writer_guid + 8, sizeof(publication));

  std::vector<unsigned char> bytes;
  try {
    // Done before looking for the client, so a response that cannot be encoded throws even if the
    // caller has already gone.
    bytes = dds::serialize_service_message(impl_->members->response_members_, header, response);
  } catch (const dds::CdrError & e) {
    RCUTILS_SET_ERROR_MSG(e.what());
    exceptions::throw_from_rcl_error(RCL_RET_ERROR, "failed to send response");
  }

  // A reply written before the caller's reply reader is matched would be lost:
  // wait for it up to 100 ms, as rmw_cyclonedds does. A caller that is gone
  // gets nothing; one without a clientid (older peers) gets the reply at once.
  const auto client_id = impl_->requester_client_id(publication);
  // Not an error: the request's writer is no longer matched, so the reply is dropped without a
  // warning or an exception.
  if (!client_id) {
    return;
  }
  if (!client_id->empty()) {
    // This wait blocks the calling thread, checking about once a millisecond; other work on that
    // thread is held up for as long.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(100);
    while (!impl_->reply_reader_matched(*client_id)) {
      // Tested only after a failed match check, so a reader that is already matched gets its reply
      // whatever the time. A timeout is logged and the reply dropped, but nothing is thrown.
      if (std::chrono::steady_clock::now() >= deadline) {
        RCLCPP_WARN(
          impl_->node->logger(),
          "failed to send response to %s (timeout): the client's reply reader "
          "is not matched",
          impl_->name.c_str());
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  // The reply goes to every matched reader, not just the caller's; the guid in the header lets the
  // other clients discard it.
  const dds_return_t ret = impl_->reply_writer->write(bytes);
  if (ret < 0) {
    RCUTILS_SET_ERROR_MSG(dds_strretcode(ret));
    exceptions::throw_from_rcl_error(RCL_RET_ERROR, "failed to send response");
  }
}

}  // namespace rclcpp
