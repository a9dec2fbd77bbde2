// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// One connection of the page's server as cpp-httplib reads it, with the
// limits that library version does not set itself: each request may bring at
// most so many bytes and lines and must be complete within a deadline, so
// neither a flood of header lines nor a client sending one byte now and then
// can make the server hold more memory or a thread for longer.
#ifndef TREE__REQUEST_STREAM_HPP_
#define TREE__REQUEST_STREAM_HPP_

#include <httplib.h>

#include <array>
#include <chrono>
#include <cstddef>
#include <string>

namespace vantrelo_arm_tools
{
namespace tree
{

struct RequestLimits
{
  // The request line and headers together; a GET of the page has under 1 kB.
  size_t max_bytes{32 * 1024};
  // Header lines and the request line.
  size_t max_lines{64};
  // From a request's first byte to its last.
  std::chrono::milliseconds deadline{std::chrono::seconds(5)};
  // For each wait for data to read or room to write.
  std::chrono::milliseconds read_timeout{std::chrono::seconds(2)};
  std::chrono::milliseconds write_timeout{std::chrono::seconds(5)};
};

class RequestStream : public httplib::Stream
{
public:
  RequestStream(socket_t socket, const RequestLimits & limits);

  // Waits up to `timeout` for the next request's first byte; false when none
  // came or the peer closed. Starts that request's count of bytes, lines and time.
  bool begin_request(std::chrono::milliseconds timeout);

  bool is_readable() const override;
  bool is_writable() const override;
  // -1 when the request passed one of its limits: httplib then answers 400
  // (or 414 for a long request line) and the connection ends.
  ssize_t read(char * ptr, size_t size) override;
  ssize_t write(const char * ptr, size_t size) override;
  void get_remote_ip_and_port(std::string & ip, int & port) const override;
  void get_local_ip_and_port(std::string & ip, int & port) const override;
  socket_t socket() const override { return socket_; }

private:
  using Clock = std::chrono::steady_clock;

  // Waits until the socket can be read (or written) or `until` passed; false
  // on timeout and error.
  bool wait(bool for_writing, Clock::time_point until) const;

  socket_t socket_;
  RequestLimits limits_;
  std::array<char, 4096> buffer_{};
  size_t buffered_begin_{0};
  size_t buffered_end_{0};
  size_t request_bytes_{0};
  size_t request_lines_{0};
  Clock::time_point request_deadline_{};
};

}  // namespace tree
}  // namespace vantrelo_arm_tools

#endif  // TREE__REQUEST_STREAM_HPP_
