// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

#include "rclcpp_action/server.hpp"

#include <algorithm>
#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "cancel_selection.hpp"
#include "goal_record.hpp"
#include "rcl/types.h"
#include "rcutils/error_handling.h"

namespace rclcpp_action
{

using action_msgs::msg::GoalStatus;
using action_msgs::msg::GoalStatusArray;
using action_msgs::srv::CancelGoal;

namespace
{

// Factor between the seconds and nanoseconds of a ROS time message; it also caps the expiry check
// period at one second.
constexpr int64_t kNanosecondsPerSecond = 1000000000LL;

// Splits a nanosecond count into whole seconds and the remainder: 2500000000 gives sec 2 and
// nanosec 500000000.
builtin_interfaces::msg::Time to_stamp(int64_t nanoseconds)
{
  builtin_interfaces::msg::Time stamp;
  stamp.sec = static_cast<int32_t>(nanoseconds / kNanosecondsPerSecond);
  stamp.nanosec = static_cast<uint32_t>(nanoseconds % kNanosecondsPerSecond);
  return stamp;
}

// Inverse of to_stamp. A request stamp left at zero comes out as 0, which the cancel rules read as
// "no time limit given".
int64_t to_nanoseconds(const builtin_interfaces::msg::Time & stamp)
{
  return static_cast<int64_t>(stamp.sec) * kNanosecondsPerSecond +
         static_cast<int64_t>(stamp.nanosec);
}

// How often a server with finished goals checks for expired ones: at most a second late, and
// no busier than needed for short timeouts.
std::chrono::nanoseconds expiry_check_period(int64_t result_timeout_nanoseconds)
{
  // The lower bound of 1 ms keeps a zero timeout from asking for a zero period. A timeout of 0
  // gives 1 ms, 250 ms stays 250 ms, and 15 minutes gives 1 s.
  const int64_t period =
    std::clamp<int64_t>(result_timeout_nanoseconds, 1000000LL, kNanosecondsPerSecond);
  return std::chrono::nanoseconds(period);
}

}  // namespace

// State behind ServerBase. The const members are set once and read without the lock. The endpoints
// stay null until create_base_endpoints has run, so that call must come before the first goal is
// accepted. A goal id ties the three tables together: a goal enters `goals` on acceptance, its
// waiting requests collect in `result_requests`, its response moves into `results` when it ends,
// and expiry removes all three entries in one locked step.
class ServerBaseImpl
{
public:
  ServerBaseImpl(
    std::string name_arg, rclcpp::Clock::SharedPtr clock_arg, rclcpp::Logger logger_arg,
    const rcl_action_server_options_t & options_arg)
  : name(std::move(name_arg)),
    clock(std::move(clock_arg)),
    logger(std::move(logger_arg)),
    options(options_arg)
  {
  }

  const std::string name;
  const rclcpp::Clock::SharedPtr clock;
  const rclcpp::Logger logger;
  const rcl_action_server_options_t options;

  std::shared_ptr<rclcpp::Publisher<GoalStatusArray>> status_publisher;
  std::shared_ptr<rclcpp::Service<CancelGoal>> cancel_service;
  rclcpp::TimerBase::SharedPtr expire_timer;
  // The three services as one executor item (see serve_requests_in_order).
  std::shared_ptr<rclcpp::detail::Executable> requests;

  // Guards the tables below. Held while the status array is built and published, so that the
  // last status sample (the one late joiners get) is always the newest.
  mutable std::mutex mutex;
  // Every goal accepted and not yet expired, in the order of acceptance.
  std::vector<std::shared_ptr<detail::GoalRecord>> goals;
  // Response of each ended goal, kept until the goal expires so that late result requests can
  // still be answered.
  std::unordered_map<GoalUUID, std::shared_ptr<void>> results;
  // Headers of result requests that came before the goal ended; on_goal_terminal takes them out
  // and answers them.
  std::unordered_map<GoalUUID, std::vector<rmw_request_id_t>> result_requests;

  // Linear search; the caller must hold the mutex and drop the iterator before `goals` changes,
  // since adding or erasing a record can invalidate it. Returns goals.end() for an unknown id.
  std::vector<std::shared_ptr<detail::GoalRecord>>::const_iterator find_goal(
    const GoalUUID & uuid) const
  {
    return std::find_if(
      goals.begin(), goals.end(), [&uuid](const std::shared_ptr<detail::GoalRecord> & record) {
        return record->info().goal_id.uuid == uuid;
      });
  }

  // Call with the mutex held. False for an empty table, which lets the expiry timer stop.
  bool has_finished_goals() const
  {
    return std::any_of(
      goals.begin(), goals.end(),
      [](const std::shared_ptr<detail::GoalRecord> & record) { return !record->is_active(); });
  }

  // The caller must already hold the mutex: std::mutex is not recursive, so locking here would
  // deadlock accept_new_goal and the other callers. Ended goals stay in the array until they
  // expire, so a client can still see their final state.
  void publish_status_locked()
  {
    GoalStatusArray status_array;
    status_array.status_list.reserve(goals.size());
    for (const auto & record : goals) {
      GoalStatus status;
      status.goal_info = record->info();
      status.status = record->state();
      status_array.status_list.push_back(status);
    }
    status_publisher->publish(status_array);
  }
};

// A zero timeout is allowed, a negative one throws before any state exists. Endpoints are not
// created here because their callbacks need a weak pointer to the finished object.
ServerBase::ServerBase(
  rclcpp::Node & node, const std::string & name, const rcl_action_server_options_t & options)
{
  if (options.result_timeout.nanoseconds < 0) {
    RCUTILS_SET_ERROR_MSG("result_timeout must be greater or equal to zero");
    rclcpp::exceptions::throw_from_rcl_error(RCL_RET_INVALID_ARGUMENT);
  }
  pimpl_ = std::make_unique<ServerBaseImpl>(name, node.get_clock(), node.get_logger(), options);
}

// Defined after ServerBaseImpl because deleting it through a smart pointer created from
// make_unique needs the complete type.
ServerBase::~ServerBase() = default;

// Must run before serve_requests_in_order, which reads the cancel service made here. The callbacks
// hold only a weak pointer, so they do not keep the server alive; once it is gone, lock() gives
// null and they do nothing.
void ServerBase::create_base_endpoints(
  rclcpp::Node & node, rclcpp::CallbackGroup::SharedPtr group, std::weak_ptr<ServerBase> self)
{
  const rcl_action_server_options_t & options = pimpl_->options;
  pimpl_->cancel_service = node.create_service<CancelGoal>(
    pimpl_->name + "/_action/cancel_goal",
    [self](
      std::shared_ptr<rmw_request_id_t> request_header,
      std::shared_ptr<CancelGoal::Request> request) {
      // The locked pointer keeps the server alive until the handler returns, even if its last
      // other owner lets go meanwhile.
      if (auto server = self.lock()) {
        server->execute_cancel_request_received(request_header, request);
      }
    },
    options.cancel_service_qos, group);

  pimpl_->status_publisher = node.create_publisher<GoalStatusArray>(
    pimpl_->name + "/_action/status",
    rclcpp::QoS(
      rclcpp::QoSInitialization::from_rmw(options.status_topic_qos), options.status_topic_qos));

  pimpl_->expire_timer = node.create_wall_timer(
    expiry_check_period(options.result_timeout.nanoseconds),
    [self]() {
      if (auto server = self.lock()) {
        server->execute_check_expired_goals();
      }
    },
    group);
  // Nothing can expire before a goal ends.
  pimpl_->expire_timer->cancel();
}

// The list order is the serving order: goal, cancel, result. A cancel or result request sent right
// behind its goal request then finds the goal in the table instead of being answered as unknown.
void ServerBase::serve_requests_in_order(
  std::shared_ptr<rclcpp::ServiceBase> goal_service,
  std::shared_ptr<rclcpp::ServiceBase> result_service)
{
  using rclcpp::detail::ExecutableAccess;
  pimpl_->requests = rclcpp::detail::Executable::serve_in_order(
    {ExecutableAccess::of(goal_service), ExecutableAccess::of(pimpl_->cancel_service),
     ExecutableAccess::of(result_service)});
}

const std::string & ServerBase::action_name() const { return pimpl_->name; }

const rcl_action_server_options_t & ServerBase::server_options() const { return pimpl_->options; }

rclcpp::Logger ServerBase::get_logger() const { return pimpl_->logger; }

// Also true for a goal that has ended but not expired. The answer may be outdated once the lock is
// released, so accept_new_goal checks again for itself.
bool ServerBase::goal_exists(const GoalUUID & uuid) const
{
  std::lock_guard<std::mutex> lock(pimpl_->mutex);
  return pimpl_->find_goal(uuid) != pimpl_->goals.end();
}

// Checks for a duplicate and inserts under one lock, so two requests with the same id cannot both
// get in; the second gets null and the first record stays untouched. REJECT is not tested for
// here, so the caller must sort it out beforehand.
std::shared_ptr<detail::GoalRecord> ServerBase::accept_new_goal(
  const GoalUUID & uuid, GoalResponse response)
{
  std::lock_guard<std::mutex> lock(pimpl_->mutex);
  if (pimpl_->find_goal(uuid) != pimpl_->goals.end()) {
    return nullptr;
  }
  GoalInfo info;
  info.goal_id.uuid = uuid;
  info.stamp = to_stamp(pimpl_->clock->now().nanoseconds());
  auto record = std::make_shared<detail::GoalRecord>(info);
  if (GoalResponse::ACCEPT_AND_EXECUTE == response) {
    // Done before publishing, so the first status sample with this goal already shows it
    // executing. With any other response the goal stays ACCEPTED.
    record->update(detail::GoalEvent::EXECUTE);
  }
  pimpl_->goals.push_back(record);
  pimpl_->publish_status_locked();
  return record;
}

// Gives a response to send now, or null when the request was queued and on_goal_terminal will
// answer it. Lookup and queuing share one lock with the storing of the result, so a request either
// finds the result or is in the queue when it is emptied. create_result_response runs with the
// mutex held and must not call a method that locks it.
std::shared_ptr<void> ServerBase::result_or_defer(
  const GoalUUID & uuid, const rmw_request_id_t & request_header)
{
  std::lock_guard<std::mutex> lock(pimpl_->mutex);
  if (pimpl_->find_goal(uuid) == pimpl_->goals.end()) {
    return create_result_response(GoalStatus::STATUS_UNKNOWN);
  }
  auto stored = pimpl_->results.find(uuid);
  if (stored != pimpl_->results.end()) {
    return stored->second;
  }
  // A goal may be asked about several times; each header is kept and gets its own answer.
  pimpl_->result_requests[uuid].push_back(request_header);
  return nullptr;
}

// Stores the result, answers the waiting requests, publishes the status and starts the expiry
// timer. The status is read from the goal's record, so the record must have reached its final
// state before this call.
void ServerBase::on_goal_terminal(
  const GoalUUID & uuid, std::shared_ptr<void> result_response) noexcept
{
  try {
    std::vector<rmw_request_id_t> waiting;
    {
      std::lock_guard<std::mutex> lock(pimpl_->mutex);
      if (pimpl_->find_goal(uuid) == pimpl_->goals.end()) {
        RCLCPP_ERROR(
          pimpl_->logger, "Asked to publish result for goal that does not exist: %s",
          to_string(uuid).c_str());
        return;
      }
      pimpl_->results[uuid] = result_response;
      auto requests = pimpl_->result_requests.find(uuid);
      if (requests != pimpl_->result_requests.end()) {
        // Moved out so that the responses are sent without holding the mutex.
        waiting = std::move(requests->second);
        pimpl_->result_requests.erase(requests);
      }
    }
    for (rmw_request_id_t & request_header : waiting) {
      // Caught per request, so that one failed send does not keep the remaining clients from their
      // result.
      try {
        send_result_response(request_header, result_response);
      } catch (const std::exception & error) {
        RCLCPP_WARN(
          pimpl_->logger, "Failed to send result response %s: %s", to_string(uuid).c_str(),
          error.what());
      }
    }
    {
      std::lock_guard<std::mutex> lock(pimpl_->mutex);
      pimpl_->publish_status_locked();
      // Resetting a running timer would start its period anew, and goals ending in quick
      // succession could keep postponing the check. The mutex keeps this from interleaving with
      // the cancel in execute_check_expired_goals.
      if (pimpl_->expire_timer->is_canceled()) {
        pimpl_->expire_timer->reset();
      }
    }
  } catch (const std::exception & error) {
    RCLCPP_ERROR(
      pimpl_->logger, "Failed to report the end of goal %s: %s", to_string(uuid).c_str(),
      error.what());
  }
  // Outside the try block, so the handle is dropped even when reporting the end failed with an
  // exception.
  forget_goal_handle(uuid);
}

void ServerBase::publish_status()
{
  std::lock_guard<std::mutex> lock(pimpl_->mutex);
  pimpl_->publish_status_locked();
}

// Works in two phases: select goals and copy their infos under the lock, then ask the callback
// about each without it. The reply lists only the goals whose cancellation was accepted.
void ServerBase::execute_cancel_request_received(
  const std::shared_ptr<rmw_request_id_t> & request_header,
  const std::shared_ptr<CancelGoal::Request> & request)
{
  std::vector<GoalInfo> candidates;
  CancelGoal::Response response;
  {
    std::lock_guard<std::mutex> lock(pimpl_->mutex);
    std::vector<detail::CancelCandidate> table;
    table.reserve(pimpl_->goals.size());
    // Built in the order of `goals`, so an index in the selection is also an index into `goals`,
    // but only while the lock is held.
    for (const auto & record : pimpl_->goals) {
      table.push_back(
        {record->info().goal_id.uuid, record->stamp_nanoseconds(), record->is_cancelable()});
    }
    const detail::CancelSelection selection = detail::select_goals_to_cancel(
      table, request->goal_info.goal_id.uuid, to_nanoseconds(request->goal_info.stamp));
    response.return_code = selection.return_code;
    for (const size_t index : selection.goals) {
      candidates.push_back(pimpl_->goals[index]->info());
    }
  }

  // The user's callback decides per goal, without the server's lock: it may end the goal.
  for (const GoalInfo & candidate : candidates) {
    if (CancelResponse::ACCEPT == call_handle_cancel_callback(candidate.goal_id.uuid)) {
      response.goals_canceling.push_back(candidate);
    }
  }
  // If two goals were selected and both refused, the code becomes ERROR_REJECTED; if one was
  // accepted, the selection's code stands. With no candidates the selection's own error, such as
  // an unknown id, is kept.
  if (!candidates.empty() && response.goals_canceling.empty()) {
    response.return_code = CancelGoal::Response::ERROR_REJECTED;
  }
  if (!response.goals_canceling.empty()) {
    publish_status();
  }
  // A failed send is only logged; cancellations already accepted stay in force.
  try {
    pimpl_->cancel_service->send_response(*request_header, response);
  } catch (const std::exception & error) {
    RCLCPP_WARN(
      pimpl_->logger, "Failed to send cancel response %s: %s",
      to_string(request->goal_info.goal_id.uuid).c_str(), error.what());
  }
}

// Forgets goals that have ended and whose age exceeds the result timeout; active goals stay
// however old they are. Stamps and `now` come from the same clock, while the wall timer only sets
// how often this runs.
void ServerBase::execute_check_expired_goals()
{
  std::vector<GoalUUID> expired;
  {
    std::lock_guard<std::mutex> lock(pimpl_->mutex);
    const int64_t now = pimpl_->clock->now().nanoseconds();
    const int64_t timeout = pimpl_->options.result_timeout.nanoseconds;
    auto & goals = pimpl_->goals;
    for (auto it = goals.begin(); it != goals.end();) {
      const auto & record = *it;
      // rcl_action measures the timeout from the goal's acceptance stamp.
      if (!record->is_active() && now - record->stamp_nanoseconds() > timeout) {
        const GoalUUID uuid = record->info().goal_id.uuid;
        RCLCPP_DEBUG(pimpl_->logger, "Expired goal %s", to_string(uuid).c_str());
        pimpl_->results.erase(uuid);
        pimpl_->result_requests.erase(uuid);
        expired.push_back(uuid);
        // `record` refers into the vector and must not be used after this; erase returns the
        // position of the next goal.
        it = goals.erase(it);
      } else {
        ++it;
      }
    }
    // Active goals need no check, so the timer rests until on_goal_terminal starts it again.
    if (!pimpl_->has_finished_goals()) {
      pimpl_->expire_timer->cancel();
    }
  }
  // Called after the mutex is released, as in on_goal_terminal, so that it may use methods that
  // lock it.
  for (const GoalUUID & uuid : expired) {
    forget_goal_handle(uuid);
  }
}

}  // namespace rclcpp_action
