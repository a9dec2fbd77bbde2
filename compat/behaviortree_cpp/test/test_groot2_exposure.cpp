// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: MIT

// What the Groot2 port shows a hostile peer: only the loopback interface unless
// it is opened for itself, and no room for requests larger than Groot2's.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <zmq.hpp>
#include <zmq_addon.hpp>

#include "behaviortree_cpp/loggers/groot2_publisher.h"
#include "groot2_test_client.h"
#include "test_nodes_fixture.h"

namespace
{

constexpr unsigned kPort = 17116;  // and 17117

// Sets or unsets an environment variable for one scope.
class ScopedEnv
{
public:
  ScopedEnv(const char* name, const std::optional<std::string>& value) : name_(name)
  {
    if(const char* old = std::getenv(name))
    {
      old_ = old;
    }
    if(value)
    {
      setenv(name, value->c_str(), 1);
    }
    else
    {
      unsetenv(name);
    }
  }

  ~ScopedEnv()
  {
    if(old_)
    {
      setenv(name_, old_->c_str(), 1);
    }
    else
    {
      unsetenv(name_);
    }
  }

  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
  const char* name_;
  std::optional<std::string> old_;
};

// The local IPv4 address (hex, as the kernel writes it) of the TCP socket
// listening on `port`, from /proc/net/tcp; empty when none listens.
std::string listeningAddress(unsigned port)
{
  std::ifstream table("/proc/net/tcp");
  std::string line;
  std::getline(table, line);
  char wanted_port[8];
  std::snprintf(wanted_port, sizeof(wanted_port), "%04X", port);
  while(std::getline(table, line))
  {
    std::istringstream fields(line);
    std::string slot, local, remote, state;
    fields >> slot >> local >> remote >> state;
    const auto colon = local.find(':');
    if(state == "0A" && local.substr(colon + 1) == wanted_port)
    {
      return local.substr(0, colon);
    }
  }
  return {};
}

// A field of /proc/<pid>/status in KiB ("VmRSS", "VmHWM"); -1 if absent.
long statusKiB(const std::string& pid, const std::string& field)
{
  std::ifstream status("/proc/" + pid + "/status");
  std::string line;
  while(std::getline(status, line))
  {
    if(line.rfind(field + ":", 0) == 0)
    {
      return std::stol(line.substr(field.size() + 1));
    }
  }
  return -1;
}

long residentKiB()
{
  return statusKiB("self", "VmRSS");
}

// A peer that speaks ZMTP 3.0 by hand, as a REQ socket, so that it can send a
// frame of any size without holding it in memory twice.
class RawZmtpPeer
{
public:
  explicit RawZmtpPeer(unsigned port) : fd_(socket(AF_INET, SOCK_STREAM, 0))
  {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
    timeval timeout{ 5, 0 };
    setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
    setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof(timeout));

    std::string greeting(64, '\0');
    greeting[0] = '\xff';
    greeting[9] = '\x7f';
    greeting[10] = 3;  // version 3.0
    std::memcpy(&greeting[12], "NULL", 4);
    const std::string ready =
        std::string("\x05READY\x0bSocket-Type", 18) + std::string("\x00\x00\x00\x03REQ", 7);
    std::string handshake = greeting;
    handshake += '\x04';  // short command
    handshake += static_cast<char>(ready.size());
    handshake += ready;
    send(handshake);
    // Messages may follow only once the server's greeting and READY (with
    // "REP") have come.
    std::string answer;
    char buffer[256];
    while(answer.size() < 64 + 2 + ready.size())
    {
      const ssize_t n = recv(fd_, buffer, sizeof(buffer), 0);
      if(n <= 0)
      {
        connected_ = false;
        return;
      }
      answer.append(buffer, size_t(n));
    }
    send(std::string("\x01\x00", 2));  // REQ's empty delimiter, more to come
  }

  ~RawZmtpPeer()
  {
    close(fd_);
  }

  RawZmtpPeer(const RawZmtpPeer&) = delete;
  RawZmtpPeer& operator=(const RawZmtpPeer&) = delete;

  bool connected() const
  {
    return connected_;
  }

  // One long frame with the "more" flag: a request that never ends, which
  // the server would have to keep whole. False once the server has gone.
  bool sendFrame(const std::string& body)
  {
    std::string header(9, '\0');
    header[0] = 0x03;  // long frame, more to come
    uint64_t size = body.size();
    for(int i = 8; i >= 1; i--, size >>= 8)
    {
      header[size_t(i)] = static_cast<char>(size & 0xff);
    }
    return send(header) && send(body);
  }

  // True when the server closes the connection; false when it keeps it open
  // for 5 s.
  bool closedByServer()
  {
    char buffer[4096];
    while(true)
    {
      const ssize_t n = recv(fd_, buffer, sizeof(buffer), 0);
      if(n == 0 || (n < 0 && errno == ECONNRESET))
      {
        return true;
      }
      if(n < 0)
      {
        return false;
      }
    }
  }

private:
  bool send(const std::string& bytes)
  {
    // A refused peer is cut off mid-frame: the rest is not sent.
    size_t sent = 0;
    while(sent < bytes.size())
    {
      const ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
      if(n <= 0)
      {
        return false;
      }
      sent += size_t(n);
    }
    return true;
  }

  int fd_;
  bool connected_ = false;
};

class Groot2Exposure : public ::testing::Test
{
protected:
  Groot2Exposure()
  {
    bt_test::registerTestNodes(factory_);
    tree_ = factory_.createTreeFromText(bt_test::treeXML("<Count name='a'/>"));
  }

  BT::BehaviorTreeFactory factory_;
  BT::Tree tree_;
};

TEST_F(Groot2Exposure, ListensOnLoopbackUnlessOpenedForItself)
{
  struct Case
  {
    const char* what;
    std::optional<std::string> localhost_only;
    std::optional<std::string> cyclonedds_uri;
    std::optional<std::string> bind_address;
    const char* expected_address;  // as in /proc/net/tcp
  };
  const char* loopback = "0100007F";
  const char* every_interface = "00000000";
  // The DDS network settings do not open the monitor: it has no
  // authentication, and DDS Security does not cover it.
  const Case cases[] = {
    { "nothing set", std::nullopt, std::nullopt, std::nullopt, loopback },
    { "ROS_LOCALHOST_ONLY=0", "0", std::nullopt, std::nullopt, loopback },
    { "explicit CYCLONEDDS_URI", std::nullopt, "file:///etc/cyclonedds.xml", std::nullopt,
      loopback },
    { "empty BT_GROOT2_BIND_ADDRESS", "0", std::nullopt, "", loopback },
    { "BT_GROOT2_BIND_ADDRESS=0.0.0.0", "1", std::nullopt, "0.0.0.0", every_interface },
    { "BT_GROOT2_BIND_ADDRESS=127.0.0.1", "0", std::nullopt, "127.0.0.1", loopback },
    { "BT_GROOT2_BIND_ADDRESS not an address", "0", "file:///etc/cyclonedds.xml", "everywhere",
      loopback },
  };
  for(const auto& c : cases)
  {
    SCOPED_TRACE(c.what);
    ScopedEnv localhost_only("ROS_LOCALHOST_ONLY", c.localhost_only);
    ScopedEnv cyclonedds_uri("CYCLONEDDS_URI", c.cyclonedds_uri);
    ScopedEnv bind_address("BT_GROOT2_BIND_ADDRESS", c.bind_address);
    BT::Groot2Publisher publisher(tree_, kPort);
    EXPECT_EQ(listeningAddress(kPort), c.expected_address) << "request port";
    EXPECT_EQ(listeningAddress(kPort + 1), c.expected_address) << "notification port";
  }
}

TEST_F(Groot2Exposure, LargeFramesAreRefusedWithoutHoldingThemAndRequestsStillAnswered)
{
  ScopedEnv bind_address("BT_GROOT2_BIND_ADDRESS", std::nullopt);
  BT::Groot2Publisher publisher(tree_, kPort);
  const std::string megabyte(1 << 20, 'x');

  // Peers whose 1 MB frame would stay in memory for as long as they are
  // connected, if the server read it.
  constexpr int kPeers = 32;
  const long before = residentKiB();
  std::vector<std::unique_ptr<RawZmtpPeer>> peers;
  for(int i = 0; i < kPeers; i++)
  {
    peers.push_back(std::make_unique<RawZmtpPeer>(kPort));
    ASSERT_TRUE(peers.back()->connected());
    peers.back()->sendFrame(megabyte);
  }
  const long grown_kib = residentKiB() - before;
  EXPECT_LT(grown_kib, 8 * 1024) << kPeers << " frames of 1 MB took " << grown_kib << " KiB";
  for(auto& peer : peers)
  {
    if(!peer->closedByServer())
    {
      ADD_FAILURE() << "a peer that sent a 1 MB frame is still connected";
      break;
    }
  }

  // A frame just under the limit is still taken: it gets the error reply of
  // a wrong header.
  zmq::context_t context;
  zmq::socket_t client(context, ZMQ_REQ);
  client.set(zmq::sockopt::rcvtimeo, 5000);
  client.set(zmq::sockopt::linger, 0);
  client.connect("tcp://127.0.0.1:" + std::to_string(kPort));
  zmq::multipart_t big;
  big.addstr(std::string(60 * 1024, 'y'));
  big.send(client);
  zmq::multipart_t reply;
  ASSERT_TRUE(reply.recv(client));
  EXPECT_EQ(reply.popstr(), "error");
  EXPECT_EQ(reply.popstr(), "wrong request header");

  // A Groot2 request is answered as before.
  std::string header(6, '\0');
  header[0] = 2;
  header[1] = 'T';
  zmq::multipart_t request;
  request.addstr(header);
  request.send(client);
  zmq::multipart_t tree_reply;
  ASSERT_TRUE(tree_reply.recv(client));
  ASSERT_EQ(tree_reply.size(), 2u);
  EXPECT_NE(tree_reply[1].to_string().find("<Count"), std::string::npos);
}

// The server program in a child process, with the environment of a node
// whose DDS is kept on the loopback interface by a Cyclone DDS file.
class ServerProcess
{
public:
  ServerProcess(unsigned port, const std::string& cyclonedds_uri)
  {
    int to_child[2];
    int from_child[2];
    if(pipe(to_child) != 0 || pipe(from_child) != 0)
    {
      return;
    }
    pid_ = fork();
    if(pid_ == 0)
    {
      dup2(to_child[0], STDIN_FILENO);
      dup2(from_child[1], STDOUT_FILENO);
      close(to_child[1]);
      close(from_child[0]);
      setenv("CYCLONEDDS_URI", cyclonedds_uri.c_str(), 1);
      unsetenv("ROS_LOCALHOST_ONLY");
      unsetenv("BT_GROOT2_BIND_ADDRESS");
      const std::string port_text = std::to_string(port);
      execl(GROOT2_SERVE_PROGRAM, GROOT2_SERVE_PROGRAM, port_text.c_str(), nullptr);
      _exit(127);
    }
    close(to_child[0]);
    close(from_child[1]);
    stdin_ = to_child[1];
    stdout_ = from_child[0];
  }

  ~ServerProcess()
  {
    if(stdin_ >= 0)
    {
      close(stdin_);
    }
    if(stdout_ >= 0)
    {
      close(stdout_);
    }
    if(pid_ > 0)
    {
      int status = 0;
      waitpid(pid_, &status, 0);
    }
  }

  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;

  // True once the child says it serves, within 10 s.
  bool serving()
  {
    std::string out;
    char buffer[64];
    pollfd fd{ stdout_, POLLIN, 0 };
    while(out.find("serving\n") == std::string::npos)
    {
      if(poll(&fd, 1, 10000) <= 0)
      {
        return false;
      }
      const ssize_t n = read(stdout_, buffer, sizeof(buffer));
      if(n <= 0)
      {
        return false;
      }
      out.append(buffer, size_t(n));
    }
    return true;
  }

  std::string pid() const
  {
    return std::to_string(pid_);
  }

private:
  pid_t pid_ = -1;
  int stdin_ = -1;
  int stdout_ = -1;
};

TEST(Groot2ServerProcess, StaysOnLoopbackWithADdsFileAndSmallUnderRequestsOfManyFrames)
{
  constexpr unsigned kProcessPort = 17118;  // and 17119
  const std::string dds_file = testing::TempDir() + "loopback_" + std::to_string(getpid()) + ".xml";
  std::ofstream(dds_file)
      << R"(<CycloneDDS xmlns="https://cdds.io/config"><Domain Id="any"><General>)"
         R"(<Interfaces><NetworkInterface address="127.0.0.1"/></Interfaces>)"
         R"(<AllowMulticast>false</AllowMulticast></General></Domain></CycloneDDS>)";
  ServerProcess server(kProcessPort, "file://" + dds_file);
  ASSERT_TRUE(server.serving());
  EXPECT_EQ(listeningAddress(kProcessPort), "0100007F");
  EXPECT_EQ(listeningAddress(kProcessPort + 1), "0100007F");

  // Each peer starts a request and sends frames of 60 kB (under the frame
  // limit) that never end it: a server that keeps a request whole until its
  // last frame would hold 8 x 1000 x 60 kB.
  constexpr int kPeers = 8;
  constexpr int kFramesPerPeer = 1000;
  const std::string frame(60 * 1000, 'x');
  const long peak_before = statusKiB(server.pid(), "VmHWM");
  std::vector<std::unique_ptr<RawZmtpPeer>> peers;
  for(int i = 0; i < kPeers; i++)
  {
    peers.push_back(std::make_unique<RawZmtpPeer>(kProcessPort));
    ASSERT_TRUE(peers.back()->connected());
  }
  std::vector<bool> open(kPeers, true);
  int frames_taken = 0;
  for(int round = 0; round < kFramesPerPeer; round++)
  {
    for(int i = 0; i < kPeers; i++)
    {
      if(open[size_t(i)] && !(open[size_t(i)] = peers[size_t(i)]->sendFrame(frame)))
      {
        continue;
      }
      frames_taken += open[size_t(i)] ? 1 : 0;
    }
  }
  for(auto& peer : peers)
  {
    EXPECT_TRUE(peer->closedByServer()) << "a peer sending an endless request is still connected";
  }
  const long peak_growth_kib = statusKiB(server.pid(), "VmHWM") - peak_before;
  RecordProperty("peak_growth_kib", std::to_string(peak_growth_kib));
  RecordProperty("frames_sent", std::to_string(frames_taken));
  EXPECT_LT(peak_growth_kib, 64 * 1024)
      << kPeers << " peers sending frames of 60 kB took the server's peak up by " << peak_growth_kib
      << " KiB";

  bt_test::Groot2Client client(kProcessPort);
  const auto reply = client.request({ bt_test::Groot2Client::header('T') });
  ASSERT_EQ(reply.size(), 2u);
  EXPECT_NE(reply[1].find("<Count"), std::string::npos);
  std::remove(dds_file.c_str());
}

}  // namespace
