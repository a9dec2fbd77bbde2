// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// The page's HTTP server: cpp-httplib's, with its connections bounded. A
// fixed pool of threads serves them; each request is held to RequestLimits
// and a connection to so many requests and seconds of idling. When every
// thread is taken and another connection waits, the one that has waited
// longest for its client (idle, or still sending its request) is closed, so
// a few hundred slow or idle connections cannot keep a browser off the page.
#ifndef TREE__PAGE_SERVER_HPP_
#define TREE__PAGE_SERVER_HPP_

#include <httplib.h>

#include <chrono>
#include <functional>
#include <list>
#include <mutex>
#include <string>

#include "tree/request_stream.hpp"

namespace vantrelo_arm_tools
{
namespace tree
{

struct ConnectionLimits
{
  RequestLimits request;
  size_t threads{16};
  size_t requests_per_connection{100};
  // How long a connection may wait for its next request.
  std::chrono::milliseconds idle_timeout{std::chrono::seconds(2)};
};

// A Content-Length above 0 or a Transfer-Encoding: the page's requests have no
// body, and one that has is answered and its connection closed unread.
bool request_carries_body(const httplib::Request & request);

class PageServer : public httplib::Server
{
public:
  explicit PageServer(const ConnectionLimits & limits = ConnectionLimits());

  // bind_to_port() with room for a burst of connections: this httplib build
  // listens with a backlog of 5, and a browser alone opens six at once.
  bool bind(const std::string & host, int port);

  // Ends every connection: those waiting for their client at once, the others
  // after their current request. With stop() (which ends only the listening
  // socket), listen_after_bind() then returns without waiting for clients.
  void close_connections();

private:
  struct Connection
  {
    socket_t socket;
    // Waiting for the client: idle between requests or reading one.
    bool waiting{true};
    std::chrono::steady_clock::time_point waiting_since{std::chrono::steady_clock::now()};
    bool shut_down{false};
  };

  bool process_and_close_socket(socket_t socket) override;
  // Closes the connection that has waited longest for its client, unless
  // enough are closing already for the connections queued.
  void make_room();
  // False once the server closes its connections.
  bool set_waiting(std::list<Connection>::iterator connection, bool waiting);

  ConnectionLimits limits_;
  // How many connections wait for a thread of the pool.
  std::function<size_t()> queued_;
  std::mutex mutex_;
  bool closing_{false};
  std::list<Connection> connections_;
};

}  // namespace tree
}  // namespace vantrelo_arm_tools

#endif  // TREE__PAGE_SERVER_HPP_
