// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

#include "tree/web_view.hpp"

#include <httplib.h>

#include <utility>

#include "tree/svg_pictures.hpp"
#include "tree/terminal_view.hpp"
#include "tree/untrusted_text.hpp"
#include "web_page.hpp"

namespace vantrelo_arm_tools
{
namespace tree
{
namespace
{

// Our files only, scripts from files (never inline), nothing from elsewhere:
// text from the tree that slipped through escaping still could not run.
constexpr const char * kSecurityPolicy =
  "default-src 'none'; script-src 'self'; style-src 'self'; img-src 'self'; "
  "connect-src 'self'; base-uri 'none'; form-action 'none'; frame-ancestors 'none'";

std::string replace_all(std::string text, const std::string & from, const std::string & to)
{
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

std::string host_without_port(const std::string & host_header)
{
  if (!host_header.empty() && host_header.front() == '[') {
    const size_t close = host_header.find(']');
    return close == std::string::npos ? host_header : host_header.substr(0, close + 1);
  }
  return host_header.substr(0, host_header.find(':'));
}

}  // namespace

bool is_loopback_host(const std::string & host)
{
  return host == "localhost" || host == "::1" || host == "[::1]" || host.rfind("127.", 0) == 0;
}

WebView::WebView(const TreeMonitor & monitor, std::function<std::string()> error)
: monitor_(monitor), error_(std::move(error)), server_(std::make_unique<httplib::Server>())
{
  add_routes();
}

WebView::~WebView() { stop(); }

void WebView::add_routes()
{
  server_->set_pre_routing_handler(
    [this](const httplib::Request & request, httplib::Response & response) {
      response.set_header("Content-Security-Policy", kSecurityPolicy);
      response.set_header("X-Content-Type-Options", "nosniff");
      response.set_header("Referrer-Policy", "no-referrer");
      response.set_header("Cache-Control", "no-store");
      if (is_loopback_host(host_)) {
        const std::string host = host_without_port(request.get_header_value("Host"));
        if (!is_loopback_host(host) && host != host_) {
          response.status = 403;
          response.set_content(
            "this view answers only requests for a loopback address\n", "text/plain");
          return httplib::Server::HandlerResponse::Handled;
        }
      }
      return httplib::Server::HandlerResponse::Unhandled;
    });

  server_->Get("/", [this](const httplib::Request &, httplib::Response & response) {
    const MonitorSnapshot snapshot = monitor_.snapshot();
    const std::string title =
      "armctl tree: " +
      markup_escape(snapshot.model ? snapshot.model->main_tree_id : std::string()) + " at " +
      markup_escape(monitor_.address());
    const std::string picture =
      snapshot.model ? render_tree_svg(*snapshot.model, snapshot.statuses) : std::string();
    std::string page = replace_all(kPageHtml, "@TITLE@", title);
    page = replace_all(page, "@TREE@", picture);
    response.set_content(page, "text/html; charset=utf-8");
  });
  server_->Get("/app.js", [](const httplib::Request &, httplib::Response & response) {
    response.set_content(kPageScript, "text/javascript; charset=utf-8");
  });
  server_->Get("/app.css", [](const httplib::Request &, httplib::Response & response) {
    response.set_content(kPageStyle, "text/css; charset=utf-8");
  });
  server_->Get("/state.json", [this](const httplib::Request &, httplib::Response & response) {
    const MonitorSnapshot snapshot = monitor_.snapshot();
    nlohmann::json state;
    state["tree_id"] = snapshot.tree_id_hex;
    state["version"] = snapshot.version;
    state["run"] = run_summary(snapshot);
    state["running"] = !snapshot.runs.empty() && !snapshot.runs.back().end;
    state["problem"] = error_();
    state["nodes"] = nlohmann::json::array();
    for (const auto & status : snapshot.statuses) {
      state["nodes"].push_back(status_class(status));
    }
    state["entries"] = nlohmann::json::array();
    for (const auto & [key, value] : snapshot.entries) {
      state["entries"].push_back({key, value_text(value)});
    }
    response.set_content(safe_dump(state), "application/json");
  });
  server_->Get("/timeline.svg", [this](const httplib::Request &, httplib::Response & response) {
    const MonitorSnapshot snapshot = monitor_.snapshot();
    if (!snapshot.model) {
      response.status = 503;
      response.set_content("no tree yet\n", "text/plain");
      return;
    }
    response.set_content(
      render_timeline_svg(*snapshot.model, snapshot.runs, snapshot.now, snapshot.dropped_runs),
      "image/svg+xml");
  });
}

bool WebView::start(const std::string & host, int port)
{
  host_ = host;
  const std::string bind_host = host == "localhost" ? "127.0.0.1" : host;
  if (!server_->bind_to_port(bind_host.c_str(), port)) {
    return false;
  }
  thread_ = std::thread([this] { server_->listen_after_bind(); });
  return true;
}

void WebView::stop()
{
  if (thread_.joinable()) {
    server_->stop();
    thread_.join();
  }
}

}  // namespace tree
}  // namespace vantrelo_arm_tools
