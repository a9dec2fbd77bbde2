// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: MIT

// The server side of ZeroMQ's wire protocol (ZMTP 3.0, NULL security) for the
// Groot2 ports, with limits per connection. A libzmq socket keeps every frame
// of a multipart message until its last frame has come (and ZMQ_MAXMSGSIZE
// bounds a frame, not the number of frames), so one peer can make it hold any
// amount of memory; this server refuses a message as soon as it passes the
// limits, before the rest is read.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace BT
{

struct ZmtpLimits
{
  // Beyond any of these a peer is disconnected.
  size_t max_frame_bytes;
  size_t max_message_frames;  // after the request's empty delimiter
  size_t max_message_bytes;
  // Peers beyond this many per port are disconnected as they connect.
  size_t max_connections;
  // A REP peer that sends nothing for this long is disconnected.
  std::chrono::milliseconds idle_timeout;
};

class ZmtpServer
{
public:
  enum class Role
  {
    // Answers REQ (or DEALER) peers, one message at a time per peer.
    REPLY,
    // Takes SUB (or XSUB) peers and discards what they send.
    PUBLISH,
  };
  using Answer = std::function<std::vector<std::string>(const std::vector<std::string>&)>;

  explicit ZmtpServer(const ZmtpLimits& limits);
  ~ZmtpServer();

  ZmtpServer(const ZmtpServer&) = delete;
  ZmtpServer& operator=(const ZmtpServer&) = delete;

  // Listens on an IPv4 address ("0.0.0.0": every interface). Raises
  // std::system_error when the port cannot be bound.
  void listen(const std::string& ipv4_address, unsigned port, Role role);

  // Waits up to `timeout` for peers and serves what they sent; `answer` turns
  // one complete request (its frames) into the frames of the reply.
  void serve(std::chrono::milliseconds timeout, const Answer& answer);

private:
  struct Connection;
  struct Listener
  {
    int fd;
    Role role;
  };

  void accept(const Listener& listener);
  // False when the peer broke the protocol or the limits, or left.
  bool receive(Connection& connection, const Answer& answer);
  bool parse(Connection& connection, const Answer& answer);
  bool flush(Connection& connection);
  bool progress(Connection& connection, const Answer& answer);

  ZmtpLimits limits_;
  std::vector<Listener> listeners_;
  std::vector<std::unique_ptr<Connection>> connections_;
};

}  // namespace BT
