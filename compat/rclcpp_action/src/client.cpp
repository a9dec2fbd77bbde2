// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

#include "rclcpp_action/client.hpp"

#include <random>
#include <thread>
#include <utility>

namespace rclcpp_action
{

// Holds the part of an action client that needs no message types: name, options, endpoints and a
// random generator for goal ids. The endpoints start out null and are handed in later through
// set_server_endpoints; until then action_server_is_ready answers false.
// wait_for_action_server_nanoseconds polls that same check until it succeeds, the timeout runs out
// or rclcpp shuts down.
class ClientBaseImpl
{
public:
  ClientBaseImpl(
    std::string name_arg, rclcpp::Logger logger_arg,
    const rcl_action_client_options_t & options_arg)
  : name(std::move(name_arg)),
    logger(std::move(logger_arg)),
    options(options_arg),
    random_bytes(std::random_device{}())
  {
  }

  const std::string name;
  const rclcpp::Logger logger;
  const rcl_action_client_options_t options;

  rclcpp::ClientBase::SharedPtr goal_client;
  rclcpp::ClientBase::SharedPtr result_client;
  rclcpp::ClientBase::SharedPtr cancel_client;
  rclcpp::SubscriptionBase::SharedPtr feedback_subscription;
  rclcpp::SubscriptionBase::SharedPtr status_subscription;

  // Drawing from std::mt19937 changes its state, so generate_goal_id holds this mutex for a whole
  // id.
  std::mutex random_mutex;
  std::mt19937 random_bytes;
};

ClientBase::ClientBase(
  rclcpp::Node & node, const std::string & action_name, const rcl_action_client_options_t & options)
: pimpl_(std::make_unique<ClientBaseImpl>(action_name, node.get_logger(), options))
{
}

ClientBase::~ClientBase() = default;

bool ClientBase::action_server_is_ready() const
{
  // goal_client stands for all five endpoints: the others are used below without a null check, so
  // they must be handed over together.
  if (!pimpl_->goal_client) {
    return false;
  }
  return pimpl_->goal_client->service_is_ready() && pimpl_->result_client->service_is_ready() &&
         pimpl_->cancel_client->service_is_ready() &&
         pimpl_->feedback_subscription->get_publisher_count() > 0 &&
         pimpl_->status_subscription->get_publisher_count() > 0;
}

bool ClientBase::wait_for_action_server_nanoseconds(std::chrono::nanoseconds timeout)
{
  // The steady clock keeps a change of system time from stretching or cutting the wait.
  const auto start = std::chrono::steady_clock::now();
  if (action_server_is_ready()) {
    return true;
  }
  // Zero means a single check without sleeping; a negative timeout waits without a limit.
  if (timeout == std::chrono::nanoseconds(0)) {
    return false;
  }
  // Discovery has no event to wait on here: poll the matches every few milliseconds.
  const std::chrono::nanoseconds poll_period = std::chrono::milliseconds(5);
  while (rclcpp::ok()) {
    if (timeout > std::chrono::nanoseconds(0)) {
      const auto remaining = timeout - (std::chrono::steady_clock::now() - start);
      if (remaining <= std::chrono::nanoseconds(0)) {
        // One last check, as the server may have appeared since the previous pass.
        return action_server_is_ready();
      }
      // A 12 ms timeout sleeps for about 5, 5 and 2 ms instead of overshooting by a whole period.
      std::this_thread::sleep_for(std::min(poll_period, remaining));
    } else {
      std::this_thread::sleep_for(poll_period);
    }
    if (action_server_is_ready()) {
      return true;
    }
  }
  return false;
}

rclcpp::Logger ClientBase::get_logger() { return pimpl_->logger; }

GoalUUID ClientBase::generate_goal_id()
{
  GoalUUID goal_id;
  // Draws int because the standard does not allow uint8_t as the distribution's type; 0 to 255
  // fits the cast below.
  std::uniform_int_distribution<int> byte(0, 255);
  std::lock_guard<std::mutex> lock(pimpl_->random_mutex);
  for (uint8_t & element : goal_id) {
    element = static_cast<uint8_t>(byte(pimpl_->random_bytes));
  }
  return goal_id;
}

const std::string & ClientBase::action_name() const { return pimpl_->name; }

const rcl_action_client_options_t & ClientBase::client_options() const { return pimpl_->options; }

void ClientBase::set_server_endpoints(
  rclcpp::ClientBase::SharedPtr goal_client, rclcpp::ClientBase::SharedPtr result_client,
  rclcpp::ClientBase::SharedPtr cancel_client,
  rclcpp::SubscriptionBase::SharedPtr feedback_subscription,
  rclcpp::SubscriptionBase::SharedPtr status_subscription)
{
  pimpl_->goal_client = std::move(goal_client);
  pimpl_->result_client = std::move(result_client);
  pimpl_->cancel_client = std::move(cancel_client);
  pimpl_->feedback_subscription = std::move(feedback_subscription);
  pimpl_->status_subscription = std::move(status_subscription);
}

}  // namespace rclcpp_action
