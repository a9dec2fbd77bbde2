// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: MIT

// The timer queue under cancellation: every handler runs exactly once, with
// the outcome that cancel() reported, also when timers are cancelled while the
// queue's thread waits for them.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "behaviortree_cpp/utils/timer_queue.h"

namespace
{

using std::chrono::milliseconds;

// What happened to one timer.
struct Outcome
{
  std::atomic_int calls{ 0 };
  std::atomic_bool aborted{ false };
};

// A handler that fired has been taken from the queue but may still be running
// on the queue's thread: wait for it rather than for a fixed time.
bool calledOnce(const Outcome& outcome)
{
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while(outcome.calls == 0 && std::chrono::steady_clock::now() < give_up)
  {
    std::this_thread::sleep_for(milliseconds(1));
  }
  return outcome.calls == 1;
}

TEST(TimerQueue, CancelWhileTheQueueWaitsForTheSameTimer)
{
  // The queue's thread waits for the first timer's deadline; cancelling that
  // very timer erases the entry the wait started from.
  for(int round = 0; round < 200; round++)
  {
    BT::TimerQueue<> queue;
    Outcome outcome;
    const uint64_t id = queue.add(milliseconds(2 + round % 3), [&outcome](bool aborted) {
      outcome.aborted = aborted;
      outcome.calls++;
    });
    std::this_thread::sleep_for(std::chrono::microseconds(200 * (round % 10)));
    const size_t cancelled = queue.cancel(id);
    // A later timer makes the queue wake up and look at its items again.
    Outcome later;
    queue.add(milliseconds(1), [&later](bool) { later.calls++; });
    EXPECT_TRUE(calledOnce(outcome)) << "round " << round;
    EXPECT_EQ(outcome.aborted, cancelled == 1) << "round " << round;
    EXPECT_TRUE(calledOnce(later)) << "round " << round;
  }
}

TEST(TimerQueue, ManyThreadsCancelTimersWhileTheyFire)
{
  constexpr int kThreads = 4;
  constexpr int kTimersPerThread = 300;
  BT::TimerQueue<> queue;
  std::vector<std::unique_ptr<Outcome>> outcomes;
  for(int i = 0; i < kThreads * kTimersPerThread; i++)
  {
    outcomes.push_back(std::make_unique<Outcome>());
  }
  std::vector<std::atomic_size_t> cancelled(outcomes.size());

  std::vector<std::thread> threads;
  for(int t = 0; t < kThreads; t++)
  {
    threads.emplace_back([&, t] {
      for(int i = 0; i < kTimersPerThread; i++)
      {
        const size_t index = size_t(t * kTimersPerThread + i);
        Outcome& outcome = *outcomes[index];
        const uint64_t id = queue.add(milliseconds(i % 4), [&outcome](bool aborted) {
          outcome.aborted = aborted;
          outcome.calls++;
        });
        // Cancel about two timers in three: some before, some after they fire.
        if(i % 3 != 0)
        {
          std::this_thread::sleep_for(std::chrono::microseconds(100 * (i % 7)));
          cancelled[index] = queue.cancel(id);
        }
      }
    });
  }
  for(auto& thread : threads)
  {
    thread.join();
  }

  for(size_t i = 0; i < outcomes.size(); i++)
  {
    EXPECT_TRUE(calledOnce(*outcomes[i])) << "timer " << i;
    EXPECT_EQ(outcomes[i]->aborted, cancelled[i] == 1) << "timer " << i;
  }
}

TEST(TimerQueue, DestroyingTheQueueAbortsWhatIsStillPending)
{
  Outcome pending;
  Outcome cancelled;
  {
    BT::TimerQueue<> queue;
    const uint64_t first = queue.add(milliseconds(10000), [&cancelled](bool aborted) {
      cancelled.aborted = aborted;
      cancelled.calls++;
    });
    queue.add(milliseconds(60000), [&pending](bool aborted) {
      pending.aborted = aborted;
      pending.calls++;
    });
    std::this_thread::sleep_for(milliseconds(5));
    EXPECT_EQ(queue.cancel(first), 1u);
    EXPECT_EQ(queue.cancel(first), 0u) << "a timer is cancelled once";
  }
  EXPECT_EQ(cancelled.calls, 1);
  EXPECT_TRUE(cancelled.aborted);
  EXPECT_EQ(pending.calls, 1);
  EXPECT_TRUE(pending.aborted);
}

}  // namespace
