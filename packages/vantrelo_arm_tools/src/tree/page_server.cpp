// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

#include "tree/page_server.hpp"

#include <sys/socket.h>
#include <unistd.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <thread>
#include <utility>
#include <vector>

namespace vantrelo_arm_tools
{
namespace tree
{
namespace
{

// httplib's own pool queues connections behind busy threads without a word;
// this one also says when connections wait for a thread, so room can be made.
class ConnectionPool : public httplib::TaskQueue
{
public:
  ConnectionPool(size_t threads, std::function<void()> on_full) : on_full_(std::move(on_full))
  {
    for (size_t i = 0; i < threads; ++i) {
      threads_.emplace_back([this] { work(); });
    }
  }

  void enqueue(std::function<void()> job) override
  {
    bool full;
    {
      std::scoped_lock lock(mutex_);
      jobs_.push_back(std::move(job));
      full = busy_ + jobs_.size() > threads_.size();
    }
    wake_.notify_one();
    if (full) {
      on_full_();
    }
  }

  // Connections waiting for a thread.
  size_t queued()
  {
    std::scoped_lock lock(mutex_);
    return jobs_.size();
  }

  // Runs the jobs still queued (each closes its connection), then joins.
  void shutdown() override
  {
    {
      std::scoped_lock lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_all();
    for (auto & thread : threads_) {
      thread.join();
    }
  }

private:
  void work()
  {
    for (;;) {
      std::function<void()> job;
      bool more_waiting;
      {
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
        if (jobs_.empty()) {
          return;
        }
        job = std::move(jobs_.front());
        jobs_.pop_front();
        ++busy_;
        more_waiting = !jobs_.empty();
      }
      // Each connection taken from a queue makes room for the next, so a
      // burst drains at once instead of one thread per idle timeout.
      if (more_waiting) {
        on_full_();
      }
      job();
      std::scoped_lock lock(mutex_);
      --busy_;
    }
  }

  std::function<void()> on_full_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> jobs_;
  size_t busy_{0};
  bool stopping_{false};
  std::vector<std::thread> threads_;
};

}  // namespace

bool request_carries_body(const httplib::Request & request)
{
  return request.has_header("Transfer-Encoding") ||
         (request.has_header("Content-Length") &&
          request.get_header_value("Content-Length") != "0");
}

PageServer::PageServer(const ConnectionLimits & limits) : limits_(limits)
{
  // Bodies are refused before they are read; this holds should one be read.
  set_payload_max_length(0);
  new_task_queue = [this] {
    auto pool = new ConnectionPool(limits_.threads, [this] { make_room(); });
    queued_ = [pool] { return pool->queued(); };
    return pool;
  };
}

bool PageServer::bind(const std::string & host, int port)
{
  // listen() again on a listening socket only changes its backlog.
  return bind_to_port(host, port) && ::listen(svr_sock_, SOMAXCONN) == 0;
}

bool PageServer::process_and_close_socket(socket_t socket)
{
  std::list<Connection>::iterator self;
  {
    std::scoped_lock lock(mutex_);
    self = connections_.insert(connections_.end(), Connection{socket});
  }
  RequestStream stream(socket, limits_.request);
  bool open = true;
  for (size_t served = 0; open && served < limits_.requests_per_connection; ++served) {
    if (!set_waiting(self, true) || !stream.begin_request(limits_.idle_timeout)) {
      break;
    }
    bool body = false;
    bool closed_by_client = false;
    const bool last = served + 1 == limits_.requests_per_connection;
    open = process_request(
             stream, last, closed_by_client,
             [this, self, &body](httplib::Request & request) {
               // The request line and headers are in: no longer the client's to hold.
               set_waiting(self, false);
               body = request_carries_body(request);
             }) &&
           !closed_by_client && !body;
  }
  {
    std::scoped_lock lock(mutex_);
    connections_.erase(self);
  }
  ::shutdown(socket, SHUT_RDWR);
  ::close(socket);
  return true;
}

bool PageServer::set_waiting(std::list<Connection>::iterator connection, bool waiting)
{
  std::scoped_lock lock(mutex_);
  connection->waiting = waiting;
  connection->waiting_since = std::chrono::steady_clock::now();
  return !closing_;
}

void PageServer::make_room()
{
  std::scoped_lock lock(mutex_);
  // One thread to free for each queued connection: connections shut down
  // already free theirs soon. Closing more would close young ones for nothing
  // (a browser's, just taken from the queue).
  size_t freeing = 0;
  Connection * longest = nullptr;
  for (auto & connection : connections_) {
    freeing += connection.shut_down ? 1 : 0;
    if (
      connection.waiting && !connection.shut_down &&
      (!longest || connection.waiting_since < longest->waiting_since)) {
      longest = &connection;
    }
  }
  if (freeing >= queued_()) {
    return;
  }
  if (longest) {
    // Its thread sees the end of the stream and closes the socket.
    longest->shut_down = true;
    ::shutdown(longest->socket, SHUT_RDWR);
  }
}

void PageServer::close_connections()
{
  std::scoped_lock lock(mutex_);
  closing_ = true;
  for (auto & connection : connections_) {
    if (connection.waiting && !connection.shut_down) {
      connection.shut_down = true;
      ::shutdown(connection.socket, SHUT_RDWR);
    }
  }
}

}  // namespace tree
}  // namespace vantrelo_arm_tools
