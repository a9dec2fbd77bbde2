// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// Test helpers for DDS Security: a keystore made by scripts/make-keystore in a
// temporary directory (removed afterwards), environment variables set for the
// length of a scope, and a capture of everything sent on the loopback interface.
#ifndef DDS__KEYSTORE_HPP_
#define DDS__KEYSTORE_HPP_

#include <arpa/inet.h>
#include <linux/if_ether.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace rclcpp_test
{

// Sets up and undoes the surroundings of a security test, with each helper tied to a scope. One
// runs an external script through the shell to fill a fresh temporary directory, one swaps
// environment variables and puts them back, and one gathers raw loopback frames on its own thread
// into a buffer that can be searched. They share no state with each other. Variables have to be
// set before the code that reads them runs, and a capture has to exist before the traffic it
// should see.
class Keystore
{
public:
  // Runs make-keystore DIR ENCLAVE... (with `options` first) in a new directory.
  explicit Keystore(
    const std::vector<std::string> & enclaves, const std::vector<std::string> & options = {})
  {
    // mkdtemp replaces the X characters in place, so this has to be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/rclcpp_keystore.XXXXXX";
    if (::mkdtemp(pattern) == nullptr) {
      throw std::runtime_error("mkdtemp failed");
    }
    root_ = pattern;
    std::string command = std::string("'") + MAKE_KEYSTORE + "'";
    // Single quotes keep the shell from splitting or expanding the arguments, provided none
    // contains such a quote itself. With option "-a" and enclave "/e" the script receives -a, the
    // ks directory and /e, in that order.
    for (const auto & option : options) {
      command += " '" + option + "'";
    }
    command += " '" + root_ + "/ks'";
    for (const auto & enclave : enclaves) {
      command += " '" + enclave + "'";
    }
    if (std::system(command.c_str()) != 0) {
      throw std::runtime_error("make-keystore failed: " + command);
    }
  }
  ~Keystore() { std::filesystem::remove_all(root_); }
  Keystore(const Keystore &) = delete;
  Keystore & operator=(const Keystore &) = delete;

  std::string path() const { return root_ + "/ks"; }

private:
  std::string root_;
};

// Sets (or, with nullopt, unsets) variables; restores the old values on exit.
class ScopedEnvironment
{
public:
  explicit ScopedEnvironment(const std::map<std::string, std::optional<std::string>> & values)
  {
    for (const auto & [name, value] : values) {
      const char * old = std::getenv(name.c_str());
      // The old value is copied before apply() changes the variable, because setenv may invalidate
      // the pointer from getenv. A variable that did not exist is saved as nullopt, so the
      // destructor unsets it again instead of leaving it empty.
      saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
      apply(name, value);
    }
  }
  ~ScopedEnvironment()
  {
    for (const auto & [name, value] : saved_) {
      apply(name, value);
    }
  }
  ScopedEnvironment(const ScopedEnvironment &) = delete;
  ScopedEnvironment & operator=(const ScopedEnvironment &) = delete;

private:
  static void apply(const std::string & name, const std::optional<std::string> & value)
  {
    if (value) {
      ::setenv(name.c_str(), value->c_str(), 1);
    } else {
      ::unsetenv(name.c_str());
    }
  }
  std::map<std::string, std::optional<std::string>> saved_;
};

// Every frame on "lo" while it lives (needs CAP_NET_RAW: check available()).
class LoopbackCapture
{
public:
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
      socket_ = -1;
      return;
    }
    reader_ = std::thread([this] { read_frames(); });
  }
  ~LoopbackCapture()
  {
    // The flag goes up first so that the join can finish, and the socket is closed after the join
    // because the reader still polls it until then. The thread is not joinable if the constructor
    // returned early.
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
      if (::poll(&pfd, 1, 50) <= 0) {
        continue;
      }
      const ssize_t n = ::recv(socket_, frame.data(), frame.size(), 0);
      if (n > 0) {
        std::lock_guard<std::mutex> lock(mutex_);
        captured_.append(frame.data(), static_cast<size_t>(n));
        // The NUL keeps a search for plain text from matching across the end of one frame and the
        // start of the next.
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

#endif  // DDS__KEYSTORE_HPP_
