// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// The browser view of a monitored tree: a small HTTP server (cpp-httplib)
// serving one page built from our own files only: the tree as SVG, recoloured
// from /state.json several times a second, the blackboard in a side table and
// the runs' timeline (/timeline.svg) below. Read-only; GET only.
#ifndef TREE__WEB_VIEW_HPP_
#define TREE__WEB_VIEW_HPP_

#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "tree/tree_monitor.hpp"

namespace httplib
{
class Server;
}

namespace vantrelo_arm_tools
{
namespace tree
{

class WebView
{
public:
  // `error` gives the current connection problem ("" when fine).
  WebView(const TreeMonitor & monitor, std::function<std::string()> error);
  ~WebView();
  WebView(const WebView &) = delete;
  WebView & operator=(const WebView &) = delete;

  // Binds and starts serving on a thread of its own; false when the address
  // cannot be bound. A loopback host also refuses requests naming another
  // host (a web page elsewhere cannot reach it through DNS rebinding).
  bool start(const std::string & host, int port);
  void stop();

private:
  void add_routes();

  const TreeMonitor & monitor_;
  std::function<std::string()> error_;
  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
  std::string host_;
};

// 127.0.0.0/8, ::1 or "localhost".
bool is_loopback_host(const std::string & host);

}  // namespace tree
}  // namespace vantrelo_arm_tools

#endif  // TREE__WEB_VIEW_HPP_
