// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: MIT

// A ZeroMQ REQ client that talks to the Groot2 server as Groot2 does.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>
#include <zmq.hpp>
#include <zmq_addon.hpp>

namespace bt_test
{

class Groot2Client
{
public:
  explicit Groot2Client(unsigned port) : socket_(context_, ZMQ_REQ)
  {
    socket_.set(zmq::sockopt::rcvtimeo, 5000);
    socket_.set(zmq::sockopt::linger, 0);
    socket_.connect("tcp://127.0.0.1:" + std::to_string(port));
  }

  static std::string header(char type, uint32_t id = 0x01020304)
  {
    std::string out(6, '\0');
    out[0] = 2;
    out[1] = type;
    std::memcpy(&out[2], &id, sizeof(id));
    return out;
  }

  // Empty when no reply came within 5 s.
  std::vector<std::string> request(const std::vector<std::string>& parts)
  {
    zmq::multipart_t msg;
    for(const auto& part : parts)
    {
      msg.addstr(part);
    }
    msg.send(socket_);
    zmq::multipart_t reply;
    if(!reply.recv(socket_))
    {
      return {};
    }
    std::vector<std::string> out;
    for(auto& part : reply)
    {
      out.push_back(part.to_string());
    }
    return out;
  }

private:
  zmq::context_t context_;
  zmq::socket_t socket_;
};

}  // namespace bt_test
