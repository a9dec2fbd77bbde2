// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

#include "tree/groot_client.hpp"

#include <cstring>
#include <random>
#include <zmq.hpp>
#include <zmq_addon.hpp>

#include "tree/value_nesting.hpp"

namespace vantrelo_arm_tools
{
namespace tree
{
namespace
{

// Each query here is one round trip on a ZeroMQ REQ socket. request() builds the header, sends it
// with an optional body, waits for the reply, checks it and remembers the tree id from it. The
// public calls then decode the part after the header: text, fixed-size binary records or
// MessagePack. They share one socket, which must alternate between sending and receiving, so an
// exchange that breaks off halfway ends with open_socket() replacing it. Failures of an exchange
// are reported as MonitorError or one of its subclasses.
constexpr uint8_t kProtocol = 2;
// protocol, request type, 32-bit request id (host order, as the server reads it)
constexpr size_t kRequestHeaderSize = 6;
// the request header echoed, then the tree's 16-byte id
constexpr size_t kReplyHeaderSize = kRequestHeaderSize + 16;
// A tree or blackboard bigger than this is not something to draw on a terminal;
// refusing it keeps a confused peer from filling the memory.
constexpr int64_t kMaxReplyBytes = 64 * 1024 * 1024;
// A recorded transition: microseconds since the start (6 bytes), UID, status.
constexpr size_t kTransitionTimeBytes = 6;
// 6 + 2 + 1 = 9 bytes per change, packed without padding, so a buffer of 27 bytes holds three.
constexpr size_t kTransitionBytes = kTransitionTimeBytes + 2 + 1;
constexpr uint8_t kHighestStatus = 4;

// Byte 0 is the protocol, byte 1 the type and bytes 2 to 5 the id, copied with memcpy because that
// offset need not suit a uint32_t.
std::string request_header(char type, uint32_t id)
{
  std::string header(kRequestHeaderSize, '\0');
  header[0] = static_cast<char>(kProtocol);
  header[1] = type;
  std::memcpy(&header[2], &id, sizeof(id));
  return header;
}

}  // namespace

// Defined here so that the header needs no ZeroMQ include. The context is declared before the
// socket and so destroyed after it; ending a context blocks while one of its sockets is still
// open.
struct GrootClient::Zmq
{
  zmq::context_t context{1};
  zmq::socket_t socket;
  std::mt19937 random{std::random_device{}()};
};

// ZeroMQ connects in the background, so a constructed client does not mean that a server listens;
// the first request finds out.
GrootClient::GrootClient(std::string host, int port, std::chrono::milliseconds timeout)
: host_(std::move(host)), port_(port), timeout_(timeout), zmq_(std::make_unique<Zmq>())
{
  open_socket();
}

// Must stay in this file: destroying the unique_ptr needs the complete Zmq type.
GrootClient::~GrootClient() = default;

std::string GrootClient::address() const { return host_ + ":" + std::to_string(port_); }

// Drops the old socket, and with it an unanswered request, then connects a new one with the same
// settings. The context and the random generator are kept.
void GrootClient::open_socket()
{
  if (zmq_->socket) {
    zmq_->socket.close();
  }
  zmq_->socket = zmq::socket_t(zmq_->context, zmq::socket_type::req);
  // An unsent request is discarded on close; otherwise ending the context could wait for a server
  // that never comes.
  zmq_->socket.set(zmq::sockopt::linger, 0);
  // The limit holds for each message part, and ZeroMQ drops the connection of a peer that exceeds
  // it.
  zmq_->socket.set(zmq::sockopt::maxmsgsize, kMaxReplyBytes);
  // Bounds the send alone; the wait for the answer has its own timeout in request(), so a call can
  // last about twice timeout_.
  zmq_->socket.set(zmq::sockopt::sndtimeo, static_cast<int>(timeout_.count()));
  const std::string host = host_.find(':') != std::string::npos ? "[" + host_ + "]" : host_;
  if (host_.find(':') != std::string::npos) {
    zmq_->socket.set(zmq::sockopt::ipv6, 1);
  }
  zmq_->socket.connect("tcp://" + host + ":" + std::to_string(port_));
}

// expected_parts counts the header too. On return the vector has exactly that many parts, which is
// why callers using the default of 2 can read index 1 unchecked.
std::vector<std::string> GrootClient::request(
  char type, const std::string * body, size_t expected_parts)
{
  // A fresh id for each request lets the echo check below tell this answer from one to another
  // request.
  const uint32_t id = std::uniform_int_distribution<uint32_t>()(zmq_->random);
  const std::string header = request_header(type, id);
  zmq::multipart_t message;
  message.addstr(header);
  if (body != nullptr) {
    message.addstr(*body);
  }
  try {
    if (!message.send(zmq_->socket)) {
      open_socket();
      throw MonitorNoAnswer("no answer from the tree monitoring port at " + address());
    }
    zmq::pollitem_t item{static_cast<void *>(zmq_->socket), 0, ZMQ_POLLIN, 0};
    if (zmq::poll(&item, 1, timeout_) == 0) {
      // A REQ socket waits for this answer for ever: start afresh.
      open_socket();
      throw MonitorNoAnswer(
        "no answer from the tree monitoring port at " + address() + " within " +
        std::to_string(timeout_.count()) + " ms");
    }
    // ZeroMQ delivers a multipart message whole, so once poll reports input, recv gets the parts
    // without another wait.
    zmq::multipart_t reply;
    reply.recv(zmq_->socket);
    std::vector<std::string> parts;
    while (!reply.empty()) {
      parts.push_back(reply.popstr());
    }
    // Tested before the part count and header size, since a refusal starts with the five bytes
    // "error" instead of a 22-byte header and would be reported as a foreign protocol.
    if (!parts.empty() && parts[0] == "error") {
      throw MonitorRefused(
        "the tree monitoring port at " + address() + " refused the request: " +
        (parts.size() > 1 ? parts[1] : std::string("(no reason given)")));
    }
    // The count is compared first: with no parts at all, parts[0] is never touched. The socket is
    // kept on this and the next error because a complete reply was received, so REQ may send
    // again.
    if (parts.size() != expected_parts || parts[0].size() != kReplyHeaderSize) {
      throw MonitorError(
        "the tree monitoring port at " + address() + " sent an answer of " +
        std::to_string(parts.size()) + " parts" +
        (parts.empty() ? std::string()
                       : ", header of " + std::to_string(parts[0].size()) + " bytes") +
        ": not the Groot2 protocol (expected " + std::to_string(expected_parts) +
        " parts, a 22-byte header)");
    }
    // Compares five bytes from index 1, the type and the id; the protocol byte is left out.
    if (parts[0].compare(1, kRequestHeaderSize - 1, header, 1, kRequestHeaderSize - 1) != 0) {
      throw MonitorError(
        "the tree monitoring port at " + address() +
        " answered another request (request type or id do not match)");
    }
    // The last 16 of the 22 bytes. Stored only after the checks, so a failed request leaves the
    // previous id in place.
    tree_id_ = parts[0].substr(kRequestHeaderSize);
    return parts;
  } catch (const zmq::error_t & error) {
    open_socket();
    throw MonitorError(
      "talking to the tree monitoring port at " + address() + " failed: " + error.what());
  }
}

std::string GrootClient::full_tree_xml() { return request('T', nullptr)[1]; }

// Three bytes per node, so 6 bytes give two entries. The status byte is passed on raw, with 10 +
// previous status still in it; decode_status_byte() interprets it.
std::vector<StatusEntry> GrootClient::statuses()
{
  const std::string buffer = request('S', nullptr)[1];
  if (buffer.size() % 3 != 0) {
    throw MonitorError(
      "the tree monitoring port at " + address() + " sent a status buffer of " +
      std::to_string(buffer.size()) + " bytes, not a multiple of 3 (UID + status per node)");
  }
  std::vector<StatusEntry> entries;
  entries.reserve(buffer.size() / 3);
  for (size_t offset = 0; offset < buffer.size(); offset += 3) {
    StatusEntry entry{};
    std::memcpy(&entry.uid, buffer.data() + offset, sizeof(entry.uid));
    entry.value = static_cast<uint8_t>(buffer[offset + 2]);
    entries.push_back(entry);
  }
  return entries;
}

// Names {"", "Arm"} are sent as ";Arm". The body part is sent even when the list is empty.
nlohmann::json GrootClient::blackboards(const std::vector<std::string> & names)
{
  // The server splits the list at ';', so an empty name (the main tree's
  // path) survives as long as another name follows it.
  std::string list;
  for (size_t i = 0; i < names.size(); ++i) {
    list += (i == 0 ? "" : ";") + names[i];
  }
  // Nesting is checked on the packed bytes before a json value is built from them. The 2 extra
  // levels are the outer object and the object of each blackboard.
  const std::string packed = request('B', &list)[1];
  // The answer: blackboard name -> entry name -> value.
  if (msgpack_nests_deeper_than(packed, kMaxValueNesting + 2)) {
    throw MonitorError(
      "the tree monitoring port at " + address() + " sent a blackboard nested deeper than " +
      std::to_string(kMaxValueNesting) + " levels");
  }
  nlohmann::json decoded;
  try {
    decoded = nlohmann::json::from_msgpack(packed);
  } catch (const nlohmann::json::exception & error) {
    throw MonitorError(
      "the tree monitoring port at " + address() +
      " sent a blackboard that is not MessagePack: " + error.what());
  }
  // A server that found none of the names sends nil.
  if (decoded.is_null()) {
    return nlohmann::json::object();
  }
  if (!decoded.is_object()) {
    throw MonitorError(
      "the tree monitoring port at " + address() + " sent a blackboard answer of type " +
      decoded.type_name() + ", expected an object");
  }
  return decoded;
}

int64_t GrootClient::start_recording()
{
  const std::string command = "start";
  const std::string time = request('r', &command)[1];
  if (
    time.empty() || time.size() > 19 || time.find_first_not_of("0123456789") != std::string::npos) {
    throw MonitorError(
      "the tree monitoring port at " + address() + " started recording at '" + time.substr(0, 40) +
      "', not a time in microseconds");
  }
  return std::stoll(time);
}

// The answer is the header alone, hence 1 part; a second one would be refused.
void GrootClient::stop_recording()
{
  const std::string command = "stop";
  request('r', &command, 1);
}

std::vector<TransitionEntry> GrootClient::transitions()
{
  const std::string buffer = request('t', nullptr)[1];
  if (buffer.size() % kTransitionBytes != 0) {
    throw MonitorError(
      "the tree monitoring port at " + address() + " sent transitions of " +
      std::to_string(buffer.size()) + " bytes, not a multiple of " +
      std::to_string(kTransitionBytes) + " (time, UID, status per change)");
  }
  std::vector<TransitionEntry> entries;
  entries.reserve(buffer.size() / kTransitionBytes);
  for (size_t offset = 0; offset < buffer.size(); offset += kTransitionBytes) {
    // Zeroed first, because only six of the eight bytes of usec are copied and the top two must be
    // 0.
    TransitionEntry entry{};
    // The server copies the low six bytes of its 64-bit count as they lie in
    // its memory, as it does the UID: little-endian on the robots.
    std::memcpy(&entry.usec, buffer.data() + offset, kTransitionTimeBytes);
    std::memcpy(&entry.uid, buffer.data() + offset + kTransitionTimeBytes, sizeof(entry.uid));
    entry.status = static_cast<uint8_t>(buffer[offset + kTransitionBytes - 1]);
    // One bad status rejects the whole batch; the entries decoded before it are not returned.
    if (entry.status > kHighestStatus) {
      throw MonitorError(
        "the tree monitoring port at " + address() + " sent a transition of node " +
        std::to_string(entry.uid) + " to status " + std::to_string(entry.status) +
        ", not a node status (0..4)");
    }
    entries.push_back(entry);
  }
  return entries;
}

}  // namespace tree
}  // namespace vantrelo_arm_tools
