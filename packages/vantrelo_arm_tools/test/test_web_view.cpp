// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// The page's server against hostile clients on loopback: a Host header that
// only looks like a loopback name (DNS rebinding), request bodies and header
// floods that would make armctl hold them, and hundreds of connections that
// idle or trickle while a browser wants the page.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tree/groot_client.hpp"
#include "tree/tree_monitor.hpp"
#include "tree/web_view.hpp"

namespace vantrelo_arm_tools
{
namespace tree
{
namespace
{

using namespace std::chrono_literals;

TEST(LoopbackHost, AcceptsOnlyLoopbackNamesAndAddressesWithAnOptionalPort)
{
  const std::vector<std::string> accepted{"localhost",       "localhost:8667", "LocalHost:1",
                                          "127.0.0.1",       "127.0.0.1:8667", "127.1.2.3:65535",
                                          "127.255.255.255", "[::1]",          "[::1]:8667"};
  const std::vector<std::string> refused{
    "",
    ":8667",
    "127.0.0.1.evil.example",
    "127.0.0.1.evil.example:8667",
    "127.evil.example",
    "127.0.0.1@evil",
    "evil@127.0.0.1",
    "localhost.evil",
    "localhost.",
    "evil.localhost",
    "127.0.0.1.",
    "127.0.0",
    "127.0.0.1.5",
    "127.0.0.256",
    "127.0.0.1234",
    "127.0.0.-1",
    "127.0.0. 1",
    "127.0.0.1 ",
    "128.0.0.1",
    "0.0.0.0",
    "10.0.0.1",
    "127.0.0.1:",
    "127.0.0.1:0",
    "127.0.0.1:65536",
    "127.0.0.1:80x",
    "127.0.0.1:+80",
    "127.0.0.1:8667:8667",
    "::1",
    "[::1",
    "[::1]x",
    "[::1]:0",
    "[::2]",
    "[::ffff:8.8.8.8]"};
  for (const auto & host : accepted) {
    EXPECT_TRUE(is_loopback_host_header(host)) << host;
  }
  for (const auto & host : refused) {
    EXPECT_FALSE(is_loopback_host_header(host)) << "'" << host << "'";
  }
}

int free_port()
{
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof(address);
  ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address));
  ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length);
  ::close(fd);
  return ntohs(address.sin_port);
}

// A client that writes what it is given, as far as the server takes it.
class RawClient
{
public:
  explicit RawClient(int port) : fd_(::socket(AF_INET, SOCK_STREAM, 0))
  {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = ::connect(fd_, reinterpret_cast<sockaddr *>(&address), sizeof(address)) == 0;
    timeval timeout{5, 0};
    ::setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof(timeout));
  }
  ~RawClient() { ::close(fd_); }

  bool connected() const { return connected_; }

  // The server has closed its end (anything it sent before is read and dropped).
  bool closed_by_server()
  {
    for (;;) {
      pollfd entry{fd_, POLLIN, 0};
      if (::poll(&entry, 1, 0) <= 0) {
        return false;
      }
      char buffer[4096];
      if (::recv(fd_, buffer, sizeof(buffer), 0) <= 0) {
        return true;
      }
    }
  }

  // False once the server closed the connection (or took nothing for 5 s).
  bool send(const std::string & data)
  {
    size_t at = 0;
    while (at < data.size()) {
      const ssize_t sent = ::send(fd_, data.data() + at, data.size() - at, MSG_NOSIGNAL);
      if (sent <= 0) {
        return false;
      }
      at += static_cast<size_t>(sent);
    }
    return true;
  }

  // What the server answers within `timeout`, up to its closing or 64 kB.
  std::string receive(std::chrono::milliseconds timeout)
  {
    std::string text;
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (text.size() < 65536) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        end - std::chrono::steady_clock::now());
      pollfd entry{fd_, POLLIN, 0};
      if (left.count() <= 0 || ::poll(&entry, 1, static_cast<int>(left.count())) <= 0) {
        break;
      }
      char buffer[4096];
      const ssize_t received = ::recv(fd_, buffer, sizeof(buffer), 0);
      if (received <= 0) {
        break;
      }
      text.append(buffer, static_cast<size_t>(received));
      if (
        text.find("\r\n\r\n") != std::string::npos &&
        text.find("Content-Length: ") != std::string::npos) {
        const size_t head_end = text.find("\r\n\r\n") + 4;
        const size_t length = std::stoul(text.substr(text.find("Content-Length: ") + 16));
        if (text.size() >= head_end + length) {
          break;
        }
      }
    }
    return text;
  }

private:
  int fd_;
  bool connected_{false};
};

std::string status_line(const std::string & response)
{
  return response.substr(0, response.find("\r\n"));
}

size_t peak_rss_kb()
{
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) {
      return std::stoul(line.substr(6));
    }
  }
  return 0;
}

// The peak is set back to what is resident now (Linux 4.0 and later).
void reset_peak_rss() { std::ofstream("/proc/self/clear_refs") << "5"; }

class PageServer : public ::testing::Test
{
protected:
  void SetUp() override
  {
    port_ = free_port();
    ASSERT_TRUE(view_.start("127.0.0.1", port_));
  }

  std::string get(const std::string & host = "127.0.0.1")
  {
    RawClient client(port_);
    EXPECT_TRUE(client.connected());
    client.send("GET /app.css HTTP/1.1\r\nHost: " + host + "\r\nConnection: close\r\n\r\n");
    return client.receive(10s);
  }

  // Nothing answers here: the page is served without a tree.
  GrootClient groot_{"127.0.0.1", 9, 100ms};
  TreeMonitor monitor_{groot_, 10};
  WebView view_{monitor_, [] { return std::string(); }};
  int port_{0};
};

TEST_F(PageServer, ServesLoopbackHostsAndRefusesRebindingNames)
{
  EXPECT_EQ(status_line(get("127.0.0.1:" + std::to_string(port_))), "HTTP/1.1 200 OK");
  EXPECT_EQ(status_line(get("localhost")), "HTTP/1.1 200 OK");
  for (const std::string host : {"127.0.0.1.evil.example", "127.evil.example", "127.0.0.1@evil"}) {
    const std::string response = get(host);
    EXPECT_EQ(status_line(response), "HTTP/1.1 403 Forbidden") << host;
  }
}

TEST_F(PageServer, RefusesBodiesAndHeaderFloodsWithoutHoldingThem)
{
  struct Case
  {
    std::string name;
    std::string head;
    std::string filler;
    std::string status;
  };
  const std::string chunk = "10000\r\n" + std::string(0x10000, 'x') + "\r\n";
  const std::string header_line = "X-Filler: " + std::string(4000, 'a') + "\r\n";
  const std::vector<Case> cases{
    {"1 GB by Content-Length",
     "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 1000000000\r\n\r\n",
     std::string(0x10000, 'x'), "HTTP/1.1 413 Payload Too Large"},
    {"a chunked GET", "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nTransfer-Encoding: chunked\r\n\r\n",
     chunk, "HTTP/1.1 413 Payload Too Large"},
    {"a chunked POST", "POST / HTTP/1.1\r\nHost: 127.0.0.1\r\nTransfer-Encoding: chunked\r\n\r\n",
     chunk, "HTTP/1.1 405 Method Not Allowed"},
    {"4 kB header lines without end", "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n", header_line,
     "HTTP/1.1 400 Bad Request"},
  };
  for (const auto & c : cases) {
    reset_peak_rss();
    const size_t peak_before = peak_rss_kb();
    RawClient client(port_);
    ASSERT_TRUE(client.connected());
    bool taken = client.send(c.head);
    // Up to 256 MB: a server that keeps reading takes all of it.
    size_t sent = c.head.size();
    while (taken && sent < 256u * 1024 * 1024) {
      taken = client.send(c.filler);
      sent += c.filler.size();
    }
    EXPECT_FALSE(taken) << c.name << ": the server read all of " << sent << " bytes";
    EXPECT_EQ(status_line(client.receive(5s)), c.status) << c.name;
    EXPECT_LT(peak_rss_kb() - peak_before, 32u * 1024) << c.name << ": kB more at the peak";
  }
  EXPECT_EQ(status_line(get()), "HTTP/1.1 200 OK");
}

TEST_F(PageServer, HundredsOfSlowAndIdleConnectionsDoNotKeepTheBrowserOut)
{
  std::vector<std::unique_ptr<RawClient>> slow;
  for (int i = 0; i < 400; ++i) {
    slow.push_back(std::make_unique<RawClient>(port_));
    ASSERT_TRUE(slow.back()->connected());
    if (i % 2 == 0) {
      // A request begun and never finished; the others send nothing at all.
      slow.back()->send("GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: ");
    }
  }
  // Queued behind them in the order of arrival, this would wait for every one
  // of them to time out (400 of them on a few threads: minutes).
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(status_line(get()), "HTTP/1.1 200 OK");
  const double seconds =
    std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  RecordProperty("get_seconds_behind_400_slow_connections", std::to_string(seconds));
  // The slow ones are closed by the server within a request's deadline.
  size_t still_open = slow.size();
  for (int waited = 0; waited < 100 && still_open > 0; ++waited) {
    std::this_thread::sleep_for(100ms);
    still_open = 0;
    for (auto & client : slow) {
      still_open += client->closed_by_server() ? 0 : 1;
    }
  }
  EXPECT_EQ(still_open, 0u);
}

}  // namespace
}  // namespace tree
}  // namespace vantrelo_arm_tools
