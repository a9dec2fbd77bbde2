// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

#include "monitor_probe.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace vantrelo_arm_tools
{

namespace
{

// Owns one descriptor and closes it on every return path of the probe. Copying is deleted because
// two owners would close the same descriptor twice.
class Socket
{
public:
  // Non-blocking, so that connect returns at once and the waiting is done in poll, where the
  // deadline applies.
  Socket() : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0)) {}
  ~Socket()
  {
    if (fd_ >= 0) {
      ::close(fd_);
    }
  }
  Socket(const Socket &) = delete;
  Socket & operator=(const Socket &) = delete;
  int fd() const { return fd_; }

private:
  int fd_;
};

// Waits for the time left until a shared deadline, so several waits together stay within one
// timeout.
bool wait_for(
  int fd, decltype(pollfd::events) events, std::chrono::steady_clock::time_point deadline)
{
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
    deadline - std::chrono::steady_clock::now());
  struct pollfd pfd
  {
    fd, events, 0
  };
  // The check for a positive rest must come first: poll takes a negative timeout as waiting
  // without end.
  return left.count() > 0 && ::poll(&pfd, 1, static_cast<int>(left.count())) > 0;
}

}  // namespace

// Returns an empty string when the greeting arrived, otherwise the reason as text for the user.
std::string probe_zmq_port(int port, std::chrono::milliseconds timeout)
{
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  Socket socket;
  if (socket.fd() < 0) {
    return std::string("cannot open a socket: ") + std::strerror(errno);
  }
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // EINPROGRESS is the usual answer of a non-blocking connect and means that the attempt goes on.
  if (
    ::connect(socket.fd(), reinterpret_cast<sockaddr *>(&address), sizeof(address)) != 0 &&
    errno != EINPROGRESS) {
    return std::string("connection failed: ") + std::strerror(errno);
  }
  if (!wait_for(socket.fd(), POLLOUT, deadline)) {
    return "no connection within the timeout";
  }
  // A socket also becomes writable when the connection attempt fails, so SO_ERROR has to tell a
  // refused connection from an established one.
  int error = 0;
  socklen_t length = sizeof(error);
  ::getsockopt(socket.fd(), SOL_SOCKET, SO_ERROR, &error, &length);
  if (error != 0) {
    return std::string("connection failed: ") + std::strerror(error);
  }
  // ZMTP 3: 0xFF, eight padding bytes, 0x7F, then the version; libzmq sends it on accept.
  unsigned char greeting[10];
  size_t got = 0;
  // TCP may deliver the ten bytes in pieces, say 4 and then 6, so reading goes on behind what has
  // already arrived.
  while (got < sizeof(greeting)) {
    if (!wait_for(socket.fd(), POLLIN, deadline)) {
      return "connected, but no ZeroMQ greeting within the timeout";
    }
    const ssize_t n = ::recv(socket.fd(), greeting + got, sizeof(greeting) - got, 0);
    if (n <= 0) {
      return "connected, but the peer closed without a ZeroMQ greeting";
    }
    got += static_cast<size_t>(n);
  }
  // Only the first and last of the ten bytes are compared; the padding between them may hold
  // anything.
  if (greeting[0] != 0xFF || greeting[9] != 0x7F) {
    return "something else answers there (no ZeroMQ greeting)";
  }
  return "";
}

}  // namespace vantrelo_arm_tools
