// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: MIT

#include "behaviortree_cpp/loggers/groot2_publisher.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstring>
#include <deque>
#include <map>
#include <random>
#include <thread>
#include <unordered_map>
#include <zmq.hpp>
#include <zmq_addon.hpp>

#include "behaviortree_cpp/xml_parsing.h"
#include "groot2_endpoint.h"
#include "msgpack_writer.h"

namespace BT
{

namespace
{

constexpr uint8_t kProtocolID = 2;
// protocol (1 byte), request type (1 byte), unique id (4 bytes)
constexpr size_t kRequestHeaderSize = 6;
constexpr int kReceiveTimeoutMs = 100;
constexpr int kSendTimeoutMs = 1000;
// Groot2 fetches the recorded transitions now and then; between two fetches
// only the newest ones are kept.
constexpr size_t kMaxTransitions = 1000;
// timestamp (6 bytes), node UID (2 bytes), status (1 byte)
constexpr size_t kTransitionSize = 9;
constexpr size_t kTransitionTimestampBytes = 6;
// Groot2's requests are a few bytes: a peer that announces a larger frame is
// disconnected before the frame is read into memory.
constexpr int64_t kMaxMessageSize = 64 * 1024;

enum RequestType : uint8_t
{
  FULLTREE = 'T',
  STATUS = 'S',
  BLACKBOARD = 'B',
  HOOK_INSERT = 'I',
  HOOK_REMOVE = 'R',
  BREAKPOINT_UNLOCK = 'U',
  HOOKS_DUMP = 'D',
  REMOVE_ALL_HOOKS = 'A',
  DISABLE_ALL_HOOKS = 'X',
  TOGGLE_RECORDING = 'r',
  GET_TRANSITIONS = 't',
};

// Groot2 shows strings and numbers; other types are sent as null.
void writeAny(MsgpackWriter& writer, const Any& any)
{
  if(any.empty())
  {
    writer.nil();
  }
  else if(any.isString())
  {
    writer.string(*any.castPtr<std::string>());
  }
  else if(const auto* signed_value = any.castPtr<int64_t>())
  {
    writer.integer(*signed_value);
  }
  else if(const auto* unsigned_value = any.castPtr<uint64_t>())
  {
    writer.unsignedInteger(*unsigned_value);
  }
  else if(const auto* real_value = any.castPtr<double>())
  {
    writer.floating(*real_value);
  }
  else
  {
    writer.nil();
  }
}

void configureServerSocket(zmq::socket_t& socket)
{
  socket.set(zmq::sockopt::linger, 0);
  socket.set(zmq::sockopt::rcvtimeo, kReceiveTimeoutMs);
  socket.set(zmq::sockopt::sndtimeo, kSendTimeoutMs);
  socket.set(zmq::sockopt::maxmsgsize, kMaxMessageSize);
}

void writeBlackboard(MsgpackWriter& writer, Blackboard& blackboard)
{
  std::vector<std::string> keys;
  for(const auto& key : blackboard.getKeys())
  {
    keys.emplace_back(key);
  }
  std::sort(keys.begin(), keys.end());
  writer.mapHeader(static_cast<uint32_t>(keys.size()));
  for(const auto& key : keys)
  {
    writer.string(key);
    if(auto any_ref = blackboard.getAnyLocked(key))
    {
      writeAny(writer, *any_ref.get());
    }
    else
    {
      writer.nil();
    }
  }
}

struct Transition
{
  // Since the recording started.
  uint64_t timestamp_usec;
  uint16_t node_uid;
  uint8_t status;
};

// Each transition as its bytes lie in memory on this host: the low 6 bytes of
// the timestamp, the UID, the status.
std::string serializeTransitions(const std::deque<Transition>& transitions)
{
  std::string out(kTransitionSize * transitions.size(), '\0');
  char* cursor = out.data();
  for(const auto& transition : transitions)
  {
    std::memcpy(cursor, &transition.timestamp_usec, kTransitionTimestampBytes);
    std::memcpy(cursor + kTransitionTimestampBytes, &transition.node_uid,
                sizeof(transition.node_uid));
    cursor[kTransitionTimestampBytes + sizeof(transition.node_uid)] =
        static_cast<char>(transition.status);
    cursor += kTransitionSize;
  }
  return out;
}

}  // namespace

std::mutex Groot2Publisher::used_ports_mutex;
std::set<unsigned> Groot2Publisher::used_ports;

struct Groot2Publisher::PImpl
{
  PImpl() : server(context, ZMQ_REP), publisher(context, ZMQ_PUB) {}

  unsigned server_port = 0;
  std::string server_address;
  std::string tree_xml;
  std::array<char, 16> tree_uuid{};

  std::mutex status_mutex;
  // 3 bytes per node, in tree order: uint16 UID (host order), uint8 status.
  std::string status_buffer;
  std::unordered_map<uint16_t, size_t> status_offset;

  // Guarded by status_mutex as well.
  bool recording = false;
  // On the clock of the status-change timestamps.
  std::chrono::microseconds recording_start{ 0 };
  std::deque<Transition> transitions;

  std::map<std::string, std::weak_ptr<Tree::Subtree>> subtrees;

  std::atomic_bool active_server{ false };
  std::thread server_thread;

  zmq::context_t context;
  zmq::socket_t server;
  zmq::socket_t publisher;
};

Groot2Publisher::Groot2Publisher(const BT::Tree& tree, unsigned server_port)
  : StatusChangeLogger(), _p(new PImpl())
{
  {
    std::scoped_lock lk(used_ports_mutex);
    if(used_ports.count(server_port) != 0 || used_ports.count(server_port + 1) != 0)
    {
      throw LogicError("Another instance of Groot2Publisher is using port ",
                       std::to_string(server_port));
    }
    used_ports.insert(server_port);
    used_ports.insert(server_port + 1);
  }
  _p->server_port = server_port;

  try
  {
    _p->tree_xml = WriteTreeToXML(tree, true, true);

    tree.applyVisitor([this](const TreeNode* node) {
      const uint16_t uid = node->UID();
      _p->status_offset[uid] = _p->status_buffer.size();
      char bytes[3];
      std::memcpy(bytes, &uid, sizeof(uid));
      bytes[2] = static_cast<char>(node->status());
      _p->status_buffer.append(bytes, sizeof(bytes));
    });

    for(const auto& subtree : tree.subtrees)
    {
      _p->subtrees.insert({ subtree->instance_name, subtree });
    }
    if(!tree.subtrees.empty())
    {
      // The main tree's path is empty; Groot2 may also name it by its ID.
      _p->subtrees.insert({ tree.subtrees.front()->tree_ID, tree.subtrees.front() });
    }

    std::random_device rd;
    std::mt19937 gen(rd());
    std::uniform_int_distribution<int> dist(0, 255);
    for(auto& byte : _p->tree_uuid)
    {
      byte = static_cast<char>(dist(gen));
    }

    _p->server_address = groot2Endpoint(server_port);
    configureServerSocket(_p->server);
    _p->publisher.set(zmq::sockopt::linger, 0);
    _p->publisher.set(zmq::sockopt::sndtimeo, kSendTimeoutMs);
    _p->publisher.set(zmq::sockopt::maxmsgsize, kMaxMessageSize);
    try
    {
      _p->server.bind(_p->server_address);
      _p->publisher.bind(groot2Endpoint(server_port + 1));
    }
    catch(const zmq::error_t& err)
    {
      throw LogicError("Groot2Publisher: cannot bind the ports ", std::to_string(server_port),
                       " and ", std::to_string(server_port + 1), ": ", err.what());
    }
  }
  catch(...)
  {
    std::scoped_lock lk(used_ports_mutex);
    used_ports.erase(server_port);
    used_ports.erase(server_port + 1);
    throw;
  }

  if(TreeNode* root = tree.rootNode())
  {
    subscribeToTreeChanges(root);
  }

  _p->active_server = true;
  _p->server_thread = std::thread(&Groot2Publisher::serverLoop, this);
}

Groot2Publisher::~Groot2Publisher()
{
  // No callback may run into a half-destroyed publisher.
  setEnabled(false);
  _p->active_server = false;
  if(_p->server_thread.joinable())
  {
    _p->server_thread.join();
  }
  _p->server.close();
  _p->publisher.close();
  flush();
  std::scoped_lock lk(used_ports_mutex);
  used_ports.erase(_p->server_port);
  used_ports.erase(_p->server_port + 1);
}

void Groot2Publisher::callback(Duration timestamp, const TreeNode& node, NodeStatus prev_status,
                               NodeStatus status)
{
  std::scoped_lock lk(_p->status_mutex);
  auto it = _p->status_offset.find(node.UID());
  if(it == _p->status_offset.end())
  {
    return;
  }
  // A node back in IDLE is shown with the status it finished with.
  const int value =
      (status == NodeStatus::IDLE) ? 10 + static_cast<int>(prev_status) : static_cast<int>(status);
  _p->status_buffer[it->second + 2] = static_cast<char>(value);

  if(_p->recording)
  {
    // A change stamped just before the recording started counts as its start.
    const auto since_start = std::max(
        std::chrono::duration_cast<std::chrono::microseconds>(timestamp) - _p->recording_start,
        std::chrono::microseconds(0));
    _p->transitions.push_back(
        { static_cast<uint64_t>(since_start.count()), node.UID(), static_cast<uint8_t>(status) });
    if(_p->transitions.size() > kMaxTransitions)
    {
      _p->transitions.pop_front();
    }
  }
}

void Groot2Publisher::flush()
{
  // Nothing is buffered: every request is answered from the current state.
}

void Groot2Publisher::serverLoop()
{
  auto& socket = _p->server;

  auto send_error_reply = [&socket](const std::string& text) {
    zmq::multipart_t error_msg;
    error_msg.addstr("error");
    error_msg.addstr(text);
    error_msg.send(socket);
  };

  while(_p->active_server)
  {
    try
    {
      zmq::multipart_t request;
      if(!request.recv(socket))
      {
        continue;
      }
      if(request.empty())
      {
        send_error_reply("empty request");
        continue;
      }

      const std::string header = request[0].to_string();
      if(header.size() != kRequestHeaderSize)
      {
        send_error_reply("wrong request header");
        continue;
      }
      const auto type = static_cast<uint8_t>(header[1]);

      // The reply names the protocol this server speaks.
      std::string reply_header = header;
      reply_header[0] = static_cast<char>(kProtocolID);
      reply_header.append(_p->tree_uuid.data(), _p->tree_uuid.size());

      zmq::multipart_t reply;
      reply.addstr(reply_header);

      switch(type)
      {
        case FULLTREE:
          reply.addstr(_p->tree_xml);
          break;
        case STATUS:
        {
          std::scoped_lock lk(_p->status_mutex);
          reply.addstr(_p->status_buffer);
        }
        break;
        case BLACKBOARD:
        {
          if(request.size() != 2)
          {
            send_error_reply("must be 2 parts message");
            continue;
          }
          const std::string names = request[1].to_string();
          std::vector<std::pair<std::string, std::shared_ptr<Tree::Subtree>>> found;
          for(const auto& name : splitString(names, ';'))
          {
            auto it = _p->subtrees.find(std::string(name));
            if(it == _p->subtrees.end())
            {
              continue;
            }
            if(auto subtree = it->second.lock())
            {
              found.emplace_back(std::string(name), subtree);
            }
          }
          MsgpackWriter writer;
          writer.mapHeader(static_cast<uint32_t>(found.size()));
          for(const auto& [name, subtree] : found)
          {
            writer.string(name);
            writeBlackboard(writer, *subtree->blackboard);
          }
          reply.addstr(writer.buffer());
        }
        break;
        case HOOKS_DUMP:
          // No hooks are ever installed.
          reply.addstr("[]");
          break;
        case REMOVE_ALL_HOOKS:
        case DISABLE_ALL_HOOKS:
          break;
        case TOGGLE_RECORDING:
        {
          if(request.size() != 2)
          {
            send_error_reply("must be 2 parts message");
            continue;
          }
          const std::string command = request[1].to_string();
          if(command == "start")
          {
            {
              std::scoped_lock lk(_p->status_mutex);
              _p->recording_start = std::chrono::duration_cast<std::chrono::microseconds>(
                  std::chrono::high_resolution_clock::now().time_since_epoch());
              _p->transitions.clear();
              _p->recording = true;
            }
            // The wall-clock time of the start, the client's reference for the
            // recorded timestamps.
            const auto wall_clock = std::chrono::duration_cast<std::chrono::microseconds>(
                std::chrono::system_clock::now().time_since_epoch());
            reply.addstr(std::to_string(wall_clock.count()));
          }
          else if(command == "stop")
          {
            std::scoped_lock lk(_p->status_mutex);
            _p->recording = false;
          }
        }
        break;
        case GET_TRANSITIONS:
        {
          std::scoped_lock lk(_p->status_mutex);
          reply.addstr(serializeTransitions(_p->transitions));
          _p->transitions.clear();
        }
        break;
        case HOOK_INSERT:
        case HOOK_REMOVE:
        case BREAKPOINT_UNLOCK:
          send_error_reply("not_supported");
          continue;
        default:
          send_error_reply("Request not recognized");
          continue;
      }
      reply.send(socket);
    }
    catch(const zmq::error_t& err)
    {
      if(err.num() == ETERM)
      {
        return;
      }
      if(err.num() == EFSM)
      {
        // A reply that could not be sent leaves a REP socket unable to
        // receive: start over with a fresh socket, Groot2 asks again.
        resetServerSocket();
      }
    }
  }
}

void Groot2Publisher::resetServerSocket()
{
  _p->server.close();
  _p->server = zmq::socket_t(_p->context, ZMQ_REP);
  configureServerSocket(_p->server);
  // The port was ours a moment ago; retry until it can be bound again.
  while(_p->active_server)
  {
    try
    {
      _p->server.bind(_p->server_address);
      return;
    }
    catch(const zmq::error_t&)
    {
      std::this_thread::sleep_for(std::chrono::milliseconds(kReceiveTimeoutMs));
    }
  }
}

}  // namespace BT
