// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// Internal: what an executor runs. Subscriptions, services, clients and timers
// are executables; DDS listeners only mark them ready and wake the executor,
// which then runs execute() on one of its own threads.
#ifndef RCLCPP__DETAIL__EXECUTABLE_HPP_
#define RCLCPP__DETAIL__EXECUTABLE_HPP_

#include <atomic>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

namespace rclcpp
{
class CallbackGroup;
}

namespace rclcpp::detail
{

class WakeTarget;

class Executable
{
public:
  virtual ~Executable();
  Executable(const Executable &) = delete;
  Executable & operator=(const Executable &) = delete;

  // Whether there may be work at `now_ns` (steady clock), without claiming it.
  virtual bool is_ready(int64_t now_ns) const;
  // Claims the pending work for one execute(); called under the executor's lock.
  virtual bool try_claim(int64_t now_ns);
  // The steady-clock time the next work is due, for timers; max() otherwise.
  virtual int64_t due_ns() const { return std::numeric_limits<int64_t>::max(); }
  // Takes the claimed work and runs the user's callback on the calling thread.
  virtual void execute() = 0;

  // Any thread (Cyclone's included): marks work pending and wakes the executor.
  void notify_ready();

  // Lists a newly made executable in its callback group (and wakes the
  // executor when data came in already).
  static void register_in_group(const std::shared_ptr<Executable> & executable);

  // One executable over `parts` (entities listed in one callback group): the
  // group lists it in their place for as long as the caller keeps it, and each
  // run takes from the first part that is ready, in the order given. That is
  // how rclcpp_action's server, one waitable over its services, serves goal
  // requests before cancel requests before result requests.
  // Throws std::invalid_argument when the parts are not all of one group.
  static std::shared_ptr<Executable> serve_in_order(std::vector<std::shared_ptr<Executable>> parts);

protected:
  // `group` is the group the entity's callbacks run in; it must not be null.
  explicit Executable(const std::shared_ptr<rclcpp::CallbackGroup> & group);
  // Whether the group lets several threads run this entity at once.
  bool reentrant() const { return reentrant_; }
  // Wakes the executor without changing readiness (e.g. a timer was reset).
  void wake_executor() const;
  // After a take, while the reader still holds samples: stays ready, so a run
  // looks again; a reentrant entity also wakes another thread for the next one.
  void stay_ready_for_queued_samples();

  std::atomic<bool> ready_{false};

private:
  std::shared_ptr<WakeTarget> wake_target_;
  std::weak_ptr<rclcpp::CallbackGroup> group_;
  bool reentrant_;
};

// The entities (ClientBase, ServiceBase, SubscriptionBase, TimerBase) are
// executables privately, as the real classes have no such base: this friend of
// theirs hands them to the executor machinery, so code written against the
// real API cannot reach try_claim() or execute() through them.
struct ExecutableAccess
{
  template <typename EntityT>
  static std::shared_ptr<Executable> of(const std::shared_ptr<EntityT> & entity)
  {
    return std::shared_ptr<Executable>(entity, static_cast<Executable *>(entity.get()));
  }
};

}  // namespace rclcpp::detail

#endif  // RCLCPP__DETAIL__EXECUTABLE_HPP_
