// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

#include "tree/request_stream.hpp"

#include <arpa/inet.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace vantrelo_arm_tools
{
namespace tree
{
namespace
{

// Puts a buffer and per-request limits between a connected socket and the HTTP library's reads.
// begin_request waits for data and restarts the counters and the deadline, so it has to come
// before the reads of each request. read then hands out bytes from the buffer, calls recv only
// when it is empty, and counts bytes and newlines as they are handed out, not as they arrive.
// Bytes still buffered when a request ends stay there and are served to the next one.
void address_of(const sockaddr_storage & address, socklen_t length, std::string & ip, int & port)
{
  char host[NI_MAXHOST] = "";
  char service[NI_MAXSERV] = "";
  if (
    getnameinfo(
      reinterpret_cast<const sockaddr *>(&address), length, host, sizeof(host), service,
      sizeof(service), NI_NUMERICHOST | NI_NUMERICSERV) == 0) {
    ip = host;
    port = std::atoi(service);
  }
}

}  // namespace

RequestStream::RequestStream(socket_t socket, const RequestLimits & limits)
: socket_(socket), limits_(limits)
{
}

bool RequestStream::wait(bool for_writing, Clock::time_point until) const
{
  // The time left is worked out anew on each pass, so signals that interrupt poll cannot stretch
  // the wait.
  for (;;) {
    const auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
    if (left <= 0) {
      return false;
    }
    pollfd entry{};
    entry.fd = socket_;
    entry.events = for_writing ? POLLOUT : POLLIN;
    // The cap keeps the value within an int; a longer wait takes more passes: with 90 s left, poll
    // runs for 60 s and then for 30 s.
    const int ready = ::poll(&entry, 1, static_cast<int>(std::min<int64_t>(left, 60000)));
    if (ready > 0) {
      // The peer's close is readable too (recv then gives 0); a reset is not.
      return (entry.revents & entry.events) != 0;
    }
    if (ready < 0 && errno != EINTR) {
      return false;
    }
  }
}

bool RequestStream::begin_request(std::chrono::milliseconds timeout)
{
  // The next request may already sit in the buffer, where poll on the socket would not see it.
  if (buffered_begin_ == buffered_end_ && !wait(false, Clock::now() + timeout)) {
    return false;
  }
  request_bytes_ = 0;
  request_lines_ = 0;
  request_deadline_ = Clock::now() + limits_.deadline;
  return true;
}

bool RequestStream::is_readable() const
{
  // The earlier end wins: with 0.5 s left until the request's deadline, the wait is 0.5 s even if
  // read_timeout is 2 s.
  return buffered_begin_ < buffered_end_ ||
         wait(false, std::min(Clock::now() + limits_.read_timeout, request_deadline_));
}

bool RequestStream::is_writable() const { return wait(true, Clock::now() + limits_.write_timeout); }

ssize_t RequestStream::read(char * ptr, size_t size)
{
  // The line count is compared with ">", so with a limit of 64 the 64th newline still passes and
  // the read after the 65th fails.
  if (request_bytes_ >= limits_.max_bytes || request_lines_ > limits_.max_lines) {
    return -1;
  }
  if (buffered_begin_ == buffered_end_) {
    if (!is_readable()) {
      return -1;
    }
    ssize_t received;
    do {
      received = ::recv(socket_, buffer_.data(), buffer_.size(), 0);
    } while (received < 0 && errno == EINTR);
    // 0 means that the peer closed its side; it is passed on as it is, apart from the -1 of an
    // error.
    if (received <= 0) {
      return received;
    }
    buffered_begin_ = 0;
    buffered_end_ = static_cast<size_t>(received);
  }
  // The last term stops exactly at the byte limit: with 32700 of 32768 bytes handed out, at most
  // 68 more are copied.
  const size_t count =
    std::min({size, buffered_end_ - buffered_begin_, limits_.max_bytes - request_bytes_});
  const char * from = buffer_.data() + buffered_begin_;
  std::memcpy(ptr, from, count);
  request_lines_ += static_cast<size_t>(std::count(from, from + count, '\n'));
  buffered_begin_ += count;
  request_bytes_ += count;
  return static_cast<ssize_t>(count);
}

ssize_t RequestStream::write(const char * ptr, size_t size)
{
  if (!is_writable()) {
    return -1;
  }
  ssize_t sent;
  do {
    // A client that left must not end armctl with SIGPIPE.
    sent = ::send(socket_, ptr, size, MSG_NOSIGNAL);
  } while (sent < 0 && errno == EINTR);
  // send may take fewer than `size` bytes; the returned count tells the caller where to go on.
  return sent;
}

void RequestStream::get_remote_ip_and_port(std::string & ip, int & port) const
{
  sockaddr_storage address{};
  socklen_t length = sizeof(address);
  // On failure `ip` and `port` keep what the caller put there.
  if (getpeername(socket_, reinterpret_cast<sockaddr *>(&address), &length) == 0) {
    address_of(address, length, ip, port);
  }
}

void RequestStream::get_local_ip_and_port(std::string & ip, int & port) const
{
  sockaddr_storage address{};
  socklen_t length = sizeof(address);
  if (getsockname(socket_, reinterpret_cast<sockaddr *>(&address), &length) == 0) {
    address_of(address, length, ip, port);
  }
}

}  // namespace tree
}  // namespace vantrelo_arm_tools
