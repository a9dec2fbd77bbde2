// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// A capture of everything sent on the loopback interface, to show what a
// secured participant puts on the wire.
#ifndef DDS__LOOPBACK_CAPTURE_HPP_
#define DDS__LOOPBACK_CAPTURE_HPP_

#include <arpa/inet.h>
#include <linux/if_ether.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace rclcpp_test
{

// Every frame on "lo" while it lives (needs CAP_NET_RAW: check available()).
class LoopbackCapture
{
public:
  // SOCK_RAW delivers frames with their link-level header, so the header bytes are searchable and
  // counted too. The protocol number must be in network byte order, both here and in the bind
  // address.
  LoopbackCapture() : socket_(::socket(AF_PACKET, SOCK_RAW, htons(ETH_P_ALL)))
  {
    if (socket_ < 0) {
      return;
    }
    sockaddr_ll address{};
    address.sll_family = AF_PACKET;
    address.sll_protocol = htons(ETH_P_ALL);
    address.sll_ifindex = static_cast<int>(::if_nametoindex("lo"));
    if (
      address.sll_ifindex == 0 ||
      ::bind(socket_, reinterpret_cast<sockaddr *>(&address), sizeof(address)) != 0) {
      ::close(socket_);
      // Marks the capture as unavailable and keeps the destructor from closing the same descriptor
      // twice.
      socket_ = -1;
      return;
    }
    // Started last, when the socket is bound and the mutex and buffer that read_frames() uses are
    // already constructed.
    reader_ = std::thread([this] { read_frames(); });
  }
  ~LoopbackCapture()
  {
    stop_ = true;
    if (reader_.joinable()) {
      reader_.join();
    }
    if (socket_ >= 0) {
      ::close(socket_);
    }
  }
  LoopbackCapture(const LoopbackCapture &) = delete;
  LoopbackCapture & operator=(const LoopbackCapture &) = delete;

  bool available() const { return socket_ >= 0; }

  // Takes the lock because the reader may be growing the string meanwhile. An empty argument is
  // found even before a frame has arrived.
  bool saw(const std::string & bytes) const
  {
    std::lock_guard<std::mutex> lock(mutex_);
    return captured_.find(bytes) != std::string::npos;
  }

  size_t size() const
  {
    std::lock_guard<std::mutex> lock(mutex_);
    return captured_.size();
  }

private:
  void read_frames()
  {
    std::vector<char> frame(65536);
    while (!stop_) {
      pollfd pfd{socket_, POLLIN, 0};
      // The 50 ms limit bounds how long the destructor waits on a silent interface, since stop_ is
      // checked again after each timeout.
      if (::poll(&pfd, 1, 50) <= 0) {
        continue;
      }
      const ssize_t n = ::recv(socket_, frame.data(), frame.size(), 0);
      if (n > 0) {
        std::lock_guard<std::mutex> lock(mutex_);
        captured_.append(frame.data(), static_cast<size_t>(n));
        // The separator counts towards size(): a frame of 100 bytes adds 101.
        captured_.push_back('\0');
      }
    }
  }

  int socket_;
  std::atomic<bool> stop_{false};
  std::thread reader_;
  mutable std::mutex mutex_;
  std::string captured_;
};

}  // namespace rclcpp_test

#endif  // DDS__LOOPBACK_CAPTURE_HPP_
