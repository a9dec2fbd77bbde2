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
#include <system_error>
#include <unordered_map>

#include "behaviortree_cpp/xml_parsing.h"
#include "groot2_endpoint.h"
#include "msgpack_writer.h"
#include "zmtp_server.h"

namespace BT
{

namespace
{

constexpr uint8_t kProtocolID = 2;
// protocol (1 byte), request type (1 byte), unique id (4 bytes)
constexpr size_t kRequestHeaderSize = 6;
constexpr auto kPollInterval = std::chrono::milliseconds(100);
// Groot2 fetches the recorded transitions now and then; between two fetches
// only the newest ones are kept.
constexpr size_t kMaxTransitions = 1000;
// timestamp (6 bytes), node UID (2 bytes), status (1 byte)
constexpr size_t kTransitionSize = 9;
constexpr size_t kTransitionTimestampBytes = 6;
// Groot2's requests are a header and at most one more part, each a few bytes
// (a blackboard list, a hook's JSON): a peer that sends more is disconnected
// as soon as it does. Groot2 asks several times a second while it is
// connected, so a silent peer is one that holds a place for nothing.
constexpr ZmtpLimits kPeerLimits{
  64 * 1024,                 // bytes per frame
  4,                         // frames per request
  64 * 1024,                 // bytes per request
  16,                        // connections per port
  std::chrono::seconds(30),  // silence
};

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
    writer.string(any.cast<std::string>());
  }
  else if(any.castedType() == typeid(int64_t))
  {
    writer.integer(any.cast<int64_t>());
  }
  else if(any.castedType() == typeid(uint64_t))
  {
    writer.unsignedInteger(any.cast<uint64_t>());
  }
  else if(any.castedType() == typeid(double))
  {
    writer.floating(any.cast<double>());
  }
  else
  {
    writer.nil();
  }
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
  PImpl() : server(kPeerLimits) {}

  std::vector<std::string> answer(const std::vector<std::string>& request);

  unsigned server_port = 0;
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

  // Requests on server_port; server_port + 1 takes the subscribers that
  // Groot2 connects, to which nothing is published (no hooks are served).
  ZmtpServer server;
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

    // Tree::applyVisitor is not const; the tree is only read here.
    for(const auto& subtree : tree.subtrees)
    {
      for(const auto& node : subtree->nodes)
      {
        const uint16_t uid = node->UID();
        _p->status_offset[uid] = _p->status_buffer.size();
        char bytes[3];
        std::memcpy(bytes, &uid, sizeof(uid));
        bytes[2] = static_cast<char>(node->status());
        _p->status_buffer.append(bytes, sizeof(bytes));
      }
    }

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

    const std::string address = groot2BindAddress();
    try
    {
      _p->server.listen(address, server_port, ZmtpServer::Role::REPLY);
      _p->server.listen(address, server_port + 1, ZmtpServer::Role::PUBLISH);
    }
    catch(const std::system_error& err)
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
  const auto answer = [this](const std::vector<std::string>& request) {
    return _p->answer(request);
  };
  while(_p->active_server)
  {
    _p->server.serve(kPollInterval, answer);
  }
}

std::vector<std::string> Groot2Publisher::PImpl::answer(const std::vector<std::string>& request)
{
  const auto error = [](const std::string& text) {
    return std::vector<std::string>{ "error", text };
  };
  if(request.empty())
  {
    return error("empty request");
  }
  const std::string& header = request[0];
  if(header.size() != kRequestHeaderSize)
  {
    return error("wrong request header");
  }
  const auto type = static_cast<uint8_t>(header[1]);

  // The reply names the protocol this server speaks.
  std::string reply_header = header;
  reply_header[0] = static_cast<char>(kProtocolID);
  reply_header.append(tree_uuid.data(), tree_uuid.size());
  std::vector<std::string> reply{ reply_header };

  switch(type)
  {
    case FULLTREE:
      reply.push_back(tree_xml);
      break;
    case STATUS:
    {
      std::scoped_lock lk(status_mutex);
      reply.push_back(status_buffer);
    }
    break;
    case BLACKBOARD:
    {
      if(request.size() != 2)
      {
        return error("must be 2 parts message");
      }
      const std::string names = request[1];
      std::vector<std::pair<std::string, std::shared_ptr<Tree::Subtree>>> found;
      for(const auto& name : splitString(names, ';'))
      {
        auto it = subtrees.find(std::string(name));
        if(it == subtrees.end())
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
      reply.push_back(writer.buffer());
    }
    break;
    case HOOKS_DUMP:
      // No hooks are ever installed.
      reply.push_back("[]");
      break;
    case REMOVE_ALL_HOOKS:
    case DISABLE_ALL_HOOKS:
      break;
    case TOGGLE_RECORDING:
    {
      if(request.size() != 2)
      {
        return error("must be 2 parts message");
      }
      const std::string command = request[1];
      if(command == "start")
      {
        {
          std::scoped_lock lk(status_mutex);
          recording_start = std::chrono::duration_cast<std::chrono::microseconds>(
              std::chrono::high_resolution_clock::now().time_since_epoch());
          transitions.clear();
          recording = true;
        }
        // The wall-clock time of the start, the client's reference for the
        // recorded timestamps.
        const auto wall_clock = std::chrono::duration_cast<std::chrono::microseconds>(
            std::chrono::system_clock::now().time_since_epoch());
        reply.push_back(std::to_string(wall_clock.count()));
      }
      else if(command == "stop")
      {
        std::scoped_lock lk(status_mutex);
        recording = false;
      }
    }
    break;
    case GET_TRANSITIONS:
    {
      std::scoped_lock lk(status_mutex);
      reply.push_back(serializeTransitions(transitions));
      transitions.clear();
    }
    break;
    case HOOK_INSERT:
    case HOOK_REMOVE:
    case BREAKPOINT_UNLOCK:
      return error("not_supported");
    default:
      return error("Request not recognized");
  }
  return reply;
}

}  // namespace BT
