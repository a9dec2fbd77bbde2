// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: MIT

#include "zmtp_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <malloc.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <strings.h>
#include <system_error>

namespace BT
{

namespace
{

// Speaks the ZMTP 3 wire protocol over non-blocking TCP sockets, answering requests on REPLY ports
// and merely keeping subscribers connected on PUBLISH ports. Each call to serve polls once, then
// moves every ready connection through flush, receive and parse, and accepts new peers last. Bytes
// gather in a connection's input until parse can cut whole frames from them; replies gather in its
// output. Pending output is the shared signal: while there is any, nothing more is read or parsed
// for that peer. No method takes a lock, so listen and serve must not run concurrently.
constexpr size_t kGreetingSize = 64;
constexpr uint8_t kFlagMore = 0x01;
constexpr uint8_t kFlagLong = 0x02;
constexpr uint8_t kFlagCommand = 0x04;
// What one receive takes from a peer at most; and the receives one peer gets
// per round, so that a fast one cannot keep the others waiting.
constexpr size_t kReadChunk = 64 * 1024;
constexpr int kReadsPerRound = 16;

using Clock = std::chrono::steady_clock;

// signature (0xFF, 8 bytes of padding, 0x7F), version 3.0, mechanism "NULL",
// as-server 0, filler.
std::string greeting()
{
  std::string out(kGreetingSize, '\0');
  out[0] = '\xff';
  out[8] = '\x01';
  out[9] = '\x7f';
  out[10] = 3;
  out[11] = 0;
  std::memcpy(&out[12], "NULL", 4);
  return out;
}

// Writes one frame: flags, body size, body. Up to 255 bytes the size fits one byte; above that the
// long flag announces eight bytes, most significant first, so a 300-byte body gets six zero bytes,
// then 0x01 0x2c.
void appendFrame(std::string& out, uint8_t flags, const std::string& body)
{
  if(body.size() > 255)
  {
    out += static_cast<char>(flags | kFlagLong);
    for(int shift = 56; shift >= 0; shift -= 8)
    {
      out += static_cast<char>((uint64_t(body.size()) >> shift) & 0xff);
    }
  }
  else
  {
    out += static_cast<char>(flags);
    out += static_cast<char>(body.size());
  }
  out += body;
}

// Builds the READY body: a length byte before each name (5 for READY, 11 for Socket-Type), then a
// four-byte big-endian value length. The value has three characters, so three zero bytes and one
// size byte make up that length.
std::string readyCommand(ZmtpServer::Role role)
{
  const std::string type = role == ZmtpServer::Role::REPLY ? "REP" : "PUB";
  std::string body = "\x05READY\x0bSocket-Type";
  body += std::string(3, '\0');
  body += static_cast<char>(type.size());
  body += type;
  return body;
}

// Needs all 64 greeting bytes present, because it indexes without checking; parse waits for them.
// The mechanism field is compared over its full 20 bytes, so a longer name that merely starts with
// NULL is refused.
bool validGreeting(const std::string& in)
{
  static const std::string null_mechanism = std::string("NULL") + std::string(16, '\0');
  return static_cast<uint8_t>(in[0]) == 0xff && (static_cast<uint8_t>(in[9]) & 1) != 0 &&
         static_cast<uint8_t>(in[10]) >= 3 && in.compare(12, 20, null_mechanism) == 0;
}

// The peer's socket type from its READY command; empty when the command is
// not a READY or names none.
std::string peerSocketType(const std::string& body)
{
  if(body.size() < 6 || body.compare(0, 6, "\x05READY") != 0)
  {
    return {};
  }
  size_t at = 6;
  while(at < body.size())
  {
    const size_t name_size = static_cast<uint8_t>(body[at++]);
    // The four extra bytes are the value's length field, so both the name and that field are known
    // to be present before they are read.
    if(at + name_size + 4 > body.size())
    {
      return {};
    }
    const std::string name = body.substr(at, name_size);
    at += name_size;
    uint32_t value_size = 0;
    for(int i = 0; i < 4; i++)
    {
      value_size = (value_size << 8) | static_cast<uint8_t>(body[at++]);
    }
    // Compared with what remains rather than by adding to the position, so a huge announced length
    // cannot wrap the sum. For a REQ peer sending only Socket-Type, the position is 22 here, the
    // body 25 bytes long and the value size 3.
    if(value_size > body.size() - at)
    {
      return {};
    }
    if(strcasecmp(name.c_str(), "Socket-Type") == 0)
    {
      return body.substr(at, value_size);
    }
    at += value_size;
  }
  return {};
}

bool acceptsPeer(ZmtpServer::Role role, const std::string& type)
{
  if(role == ZmtpServer::Role::REPLY)
  {
    return type == "REQ" || type == "DEALER";
  }
  return type == "SUB" || type == "XSUB";
}

}  // namespace

// State of one peer. It owns its descriptor: destroying the object closes the socket, so serve
// disconnects a peer simply by not keeping its pointer.
struct ZmtpServer::Connection
{
  enum class Stage
  {
    GREETING,
    HANDSHAKE,
    MESSAGES,
  };

  int fd = -1;
  Role role = Role::REPLY;
  Stage stage = Stage::GREETING;
  std::string in;
  std::string out;
  // Count of bytes at the front of the output already handed to the kernel; a partial send resumes
  // from here.
  size_t out_sent = 0;
  // The request being received: its frames after the empty delimiter.
  bool delimiter_seen = false;
  std::vector<std::string> message;
  size_t message_bytes = 0;
  Clock::time_point last_heard;

  ~Connection()
  {
    if(fd >= 0)
    {
      ::close(fd);
    }
  }
};

ZmtpServer::ZmtpServer(const ZmtpLimits& limits) : limits_(limits) {}

ZmtpServer::~ZmtpServer()
{
  connections_.clear();
  for(const auto& listener : listeners_)
  {
    ::close(listener.fd);
  }
}

void ZmtpServer::listen(const std::string& ipv4_address, unsigned port, Role role)
{
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  // The port is tested before the address is used, since the cast above keeps only 16 bits: 65536
  // would become 0, which asks the system for an arbitrary port.
  if(port > 65535 || inet_pton(AF_INET, ipv4_address.c_str(), &address.sin_addr) != 1)
  {
    throw std::system_error(EINVAL, std::generic_category(),
                            "cannot listen on " + ipv4_address + ":" + std::to_string(port));
  }
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if(fd < 0)
  {
    throw std::system_error(errno, std::generic_category(), "socket");
  }
  // A restarted node takes its port back while old connections linger.
  const int on = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
  if(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 ||
     ::listen(fd, 16) != 0)
  {
    // Saved first because close may overwrite errno before the exception is built.
    const int error = errno;
    ::close(fd);
    throw std::system_error(error, std::generic_category(),
                            "cannot listen on " + ipv4_address + ":" + std::to_string(port));
  }
  listeners_.push_back({ fd, role });
}

void ZmtpServer::accept(const Listener& listener)
{
  const int fd = ::accept4(listener.fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
  if(fd < 0)
  {
    return;
  }
  const auto same_role =
      std::count_if(connections_.begin(), connections_.end(),
                    [&](const std::unique_ptr<Connection>& c) { return c->role == listener.role; });
  // Peers are counted per role, so a full set of subscribers leaves the request places free. A
  // refused peer is accepted and closed at once; left in the backlog, it would make poll report
  // the listener again and again.
  if(size_t(same_role) >= limits_.max_connections)
  {
    ::close(fd);
    return;
  }
  auto connection = std::make_unique<Connection>();
  connection->fd = fd;
  connection->role = listener.role;
  connection->last_heard = Clock::now();
  // Both greetings and READY commands cross at once: NULL security has no
  // other step.
  connection->out = greeting();
  appendFrame(connection->out, kFlagCommand, readyCommand(listener.role));
  connections_.push_back(std::move(connection));
}

// Returns false only when the connection is broken. A full socket buffer also returns true, so
// callers must look at whether output remains to tell the two apart.
bool ZmtpServer::flush(Connection& connection)
{
  while(connection.out_sent < connection.out.size())
  {
    const ssize_t sent = ::send(connection.fd, connection.out.data() + connection.out_sent,
                                connection.out.size() - connection.out_sent, MSG_NOSIGNAL);
    if(sent < 0)
    {
      return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
    }
    connection.out_sent += size_t(sent);
  }
  connection.out.clear();
  connection.out.shrink_to_fit();
  connection.out_sent = 0;
  return true;
}

bool ZmtpServer::progress(Connection& connection, const Answer& answer)
{
  // Sends what is due, then answers the requests already received, for as
  // long as the peer takes the replies.
  while(true)
  {
    if(!flush(connection))
    {
      return false;
    }
    // The peer is not taking more for now. serve will wait for POLLOUT, and requests already
    // buffered stay unparsed until then.
    if(!connection.out.empty())
    {
      return true;
    }
    if(!parse(connection, answer))
    {
      return false;
    }
    if(connection.out.empty())
    {
      return true;
    }
  }
}

bool ZmtpServer::receive(Connection& connection, const Answer& answer)
{
  char chunk[kReadChunk];
  // At most 16 reads of 64 KiB, 1 MiB per peer and round. The loop also ends as soon as parse has
  // queued output, which must go out before more input is taken.
  for(int round = 0; round < kReadsPerRound && connection.out.empty(); round++)
  {
    const ssize_t got = ::recv(connection.fd, chunk, sizeof(chunk), 0);
    if(got == 0)
    {
      return false;
    }
    if(got < 0)
    {
      return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
    }
    connection.last_heard = Clock::now();
    connection.in.append(chunk, size_t(got));
    if(!parse(connection, answer))
    {
      return false;
    }
  }
  return true;
}

// Consumes whole frames from the input until bytes run out or output is queued. True means the
// connection may go on, including when a frame is still incomplete; false means it must be
// dropped. An incomplete frame stays untouched and is examined again from its header next time.
bool ZmtpServer::parse(Connection& connection, const Answer& answer)
{
  std::string& in = connection.in;
  // One request at a time: the next is read once the reply is out.
  while(connection.out.empty())
  {
    if(connection.stage == Connection::Stage::GREETING)
    {
      if(in.size() < kGreetingSize)
      {
        return true;
      }
      if(!validGreeting(in))
      {
        return false;
      }
      in.erase(0, kGreetingSize);
      connection.stage = Connection::Stage::HANDSHAKE;
      continue;
    }

    if(in.size() < 2)
    {
      return true;
    }
    const auto flags = static_cast<uint8_t>(in[0]);
    const size_t header_size = (flags & kFlagLong) ? 9 : 2;
    if(in.size() < header_size)
    {
      return true;
    }
    uint64_t size = static_cast<uint8_t>(in[1]);
    if(flags & kFlagLong)
    {
      size = 0;
      for(size_t i = 1; i < 9; i++)
      {
        size = (size << 8) | static_cast<uint8_t>(in[i]);
      }
    }
    // Refused on the header, before the body is read.
    if(size > limits_.max_frame_bytes)
    {
      return false;
    }
    // Only frames after the delimiter count towards a request's limits. With a limit of 4 frames,
    // the fifth is refused on its header, before its body is awaited.
    const bool request_frame = connection.stage == Connection::Stage::MESSAGES &&
                               connection.role == Role::REPLY && !(flags & kFlagCommand) &&
                               connection.delimiter_seen;
    if(request_frame && (connection.message.size() >= limits_.max_message_frames ||
                         connection.message_bytes + size > limits_.max_message_bytes))
    {
      return false;
    }
    if(in.size() < header_size + size)
    {
      return true;
    }
    std::string body = in.substr(header_size, size);
    in.erase(0, header_size + size);

    if(flags & kFlagCommand)
    {
      // The first command must be a READY with a suitable socket type. Later on, a PING is
      // answered and other commands are dropped without a reply.
      if(connection.stage == Connection::Stage::HANDSHAKE)
      {
        if(!acceptsPeer(connection.role, peerSocketType(body)))
        {
          return false;
        }
        connection.stage = Connection::Stage::MESSAGES;
      }
      else if(body.compare(0, 5, "\x04PING") == 0 && body.size() >= 7)
      {
        // Seven bytes are skipped: the name's length byte, its four letters and the two-byte
        // time-to-live. The rest is the context, which the PONG must echo.
        appendFrame(connection.out, kFlagCommand, "\x04PONG" + body.substr(7));
      }
      continue;
    }
    if(connection.stage != Connection::Stage::MESSAGES)
    {
      return false;
    }
    if(connection.role == Role::PUBLISH)
    {
      // Subscriptions: everything is sent to every peer anyway.
      continue;
    }
    const bool more = (flags & kFlagMore) != 0;
    if(!connection.delimiter_seen)
    {
      // A REQ peer starts each request with an empty frame.
      if(!body.empty() || !more)
      {
        return false;
      }
      connection.delimiter_seen = true;
      continue;
    }
    connection.message_bytes += body.size();
    connection.message.push_back(std::move(body));
    if(more)
    {
      continue;
    }
    // The callback runs on the thread that called serve, so a slow answer delays every peer. The
    // request state is reset afterwards, ready for the next delimiter.
    const std::vector<std::string> reply = answer(connection.message);
    connection.message.clear();
    connection.message_bytes = 0;
    connection.delimiter_seen = false;
    appendFrame(connection.out, kFlagMore, std::string());
    for(size_t i = 0; i < reply.size(); i++)
    {
      // The last part goes out without the MORE flag, which is what ends the reply. The delimiter
      // above always carries it, so the callback has to return at least one part.
      appendFrame(connection.out, i + 1 < reply.size() ? kFlagMore : 0, reply[i]);
    }
  }
  return true;
}

void ZmtpServer::serve(std::chrono::milliseconds timeout, const Answer& answer)
{
  std::vector<pollfd> fds;
  for(const auto& listener : listeners_)
  {
    fds.push_back({ listener.fd, POLLIN, 0 });
  }
  for(const auto& connection : connections_)
  {
    // Waiting for one direction only holds back a peer that does not read its replies: its further
    // requests stay in the socket.
    fds.push_back({ connection->fd, short(connection->out.empty() ? POLLIN : POLLOUT), 0 });
  }
  if(::poll(fds.data(), fds.size(), int(timeout.count())) < 0)
  {
    return;
  }

  bool dropped = false;
  const auto now = Clock::now();
  std::vector<std::unique_ptr<Connection>> kept;
  for(size_t i = 0; i < connections_.size(); i++)
  {
    Connection& connection = *connections_[i];
    // Entries follow the listeners in the poll list, so index i matches only while connections_
    // keeps the order it had when polled.
    const short events = fds[listeners_.size() + i].revents;
    bool alive = (events & (POLLERR | POLLNVAL)) == 0;
    if(alive && (events & POLLOUT))
    {
      alive = progress(connection, answer);
    }
    // A hang-up is handled as readable, so data sent before the close is still read; recv then
    // returns 0 and the peer is dropped.
    if(alive && (events & (POLLIN | POLLHUP)))
    {
      alive = receive(connection, answer) && progress(connection, answer);
    }
    // Subscribers are exempt, as they may rightly stay silent after subscribing. A timeout of zero
    // turns the check off.
    if(alive && connection.role == Role::REPLY && limits_.idle_timeout.count() > 0 &&
       now - connection.last_heard > limits_.idle_timeout)
    {
      alive = false;
    }
    if(alive)
    {
      kept.push_back(std::move(connections_[i]));
    }
    else
    {
      dropped = true;
    }
  }
  // The old vector's remaining connections are destroyed here, closing their sockets and releasing
  // their buffers, so this must precede the trim.
  connections_ = std::move(kept);
  if(dropped)
  {
    // What a peer made us hold goes back to the system, not only to the
    // allocator's free lists.
    malloc_trim(0);
  }

  // Accepting comes last because it appends to connections_, and a new peer has no entry in this
  // round's poll results.
  for(size_t i = 0; i < listeners_.size(); i++)
  {
    if(fds[i].revents & POLLIN)
    {
      accept(listeners_[i]);
    }
  }
}

}  // namespace BT
