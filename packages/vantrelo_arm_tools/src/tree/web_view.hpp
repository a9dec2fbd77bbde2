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

namespace vantrelo_arm_tools
{
namespace tree
{

class PageServer;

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
  std::unique_ptr<PageServer> server_;
  std::thread thread_;
  std::string host_;
};

// "localhost", "::1" (or "[::1]") or an address of 127.0.0.0/8 in four
// decimal octets: nothing that a DNS name can be made to look like.
bool is_loopback_host(const std::string & host);
// A Host header naming one of those (IPv6 bracketed), with an optional port
// 1-65535: "127.0.0.1:8667", "[::1]", "localhost"; not "127.0.0.1.evil.example".
bool is_loopback_host_header(const std::string & header);

}  // namespace tree
}  // namespace vantrelo_arm_tools

#endif  // TREE__WEB_VIEW_HPP_
