// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

#include "tree/web_view.hpp"

#include <httplib.h>

#include <algorithm>
#include <cctype>
#include <utility>
#include <vector>

#include "tree/page_server.hpp"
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

// The search goes on behind the inserted text, so a replacement that contains the searched text is
// not expanded again: "a" to "aa" turns "aba" into "aabaa". An empty `from` would match forever.
std::string replace_all(std::string text, const std::string & from, const std::string & to)
{
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// The length limit keeps a following std::stoi within int; an empty text is refused, since
// std::stoi would throw on it.
bool is_digits(const std::string & text, size_t max_length)
{
  return !text.empty() && text.size() <= max_length &&
         std::all_of(text.begin(), text.end(), [](char c) {
           // The cast matters: std::isdigit is undefined for the negative values a plain char can
           // hold.
           return std::isdigit(static_cast<unsigned char>(c)) != 0;
         });
}

// Four decimal octets, each 0-255, the first 127.
bool is_loopback_ipv4(const std::string & text)
{
  // With exactly three dots, the four turns of the loop below use up the whole text.
  if (std::count(text.begin(), text.end(), '.') != 3) {
    return false;
  }
  std::vector<int> octets;
  size_t at = 0;
  for (int i = 0; i < 4; ++i) {
    // The last octet has no dot behind it; std::min turns npos into the end of the text.
    const size_t dot = std::min(text.find('.', at), text.size());
    const std::string octet = text.substr(at, dot - at);
    // An empty octet, as in "127..0.1", fails is_digits() before std::stoi sees it.
    if (!is_digits(octet, 3) || std::stoi(octet) > 255) {
      return false;
    }
    octets.push_back(std::stoi(octet));
    at = dot + 1;
  }
  return octets[0] == 127;
}

// Five digits reach at most 99999, so the range check can follow the conversion: "0" and "70000"
// are refused, "00080" counts as 80.
bool is_port(const std::string & text)
{
  return is_digits(text, 5) && std::stoi(text) >= 1 && std::stoi(text) <= 65535;
}

// Only `text` is folded, so `lower` must already be in lower case. The sizes are compared first
// because std::equal would read `lower` for the full length of `text`.
bool equals_ignoring_case(const std::string & text, const std::string & lower)
{
  return text.size() == lower.size() &&
         std::equal(text.begin(), text.end(), lower.begin(), [](char a, char b) {
           return std::tolower(static_cast<unsigned char>(a)) == b;
         });
}

}  // namespace

bool is_loopback_host(const std::string & host)
{
  return equals_ignoring_case(host, "localhost") || host == "::1" || host == "[::1]" ||
         is_loopback_ipv4(host);
}

bool is_loopback_host_header(const std::string & header)
{
  // An IPv6 literal is bracketed in a Host header, so its colons are no port.
  std::string host = header;
  std::string port;
  const size_t colon = header.rfind(':');
  // A ']' behind the last colon means that the colon belongs to the address: "[::1]" stays whole,
  // while "[::1]:8667" splits into "[::1]" and "8667". A colon with nothing behind it gives an
  // empty port, which is refused.
  if (colon != std::string::npos && header.find(']', colon) == std::string::npos) {
    host = header.substr(0, colon);
    port = header.substr(colon + 1);
    if (!is_port(port)) {
      return false;
    }
  }
  // "::1:80" has been split into "::1" and "80" by now. is_loopback_host() would accept that host,
  // so the form without brackets is ruled out here.
  return host == "[::1]" || (host != "::1" && is_loopback_host(host));
}

// The monitor is held by reference and must outlive the view. Routes are registered before start()
// can run, so the first request already finds them.
WebView::WebView(const TreeMonitor & monitor, std::function<std::string()> error)
: monitor_(monitor), error_(std::move(error)), server_(std::make_unique<PageServer>())
{
  add_routes();
}

// The handlers use this object from the server's threads, and destroying a thread that is still
// joinable ends the program.
WebView::~WebView() { stop(); }

// The handlers run on the server's threads, not on the caller's. Each one that shows the tree
// takes a single snapshot and builds its whole reply from it, so the parts of a reply belong
// together.
void WebView::add_routes()
{
  server_->set_pre_routing_handler(
    [this](const httplib::Request & request, httplib::Response & response) {
      // Set before any check, so that the refusals below carry these headers too.
      response.set_header("Content-Security-Policy", kSecurityPolicy);
      response.set_header("X-Content-Type-Options", "nosniff");
      response.set_header("Referrer-Policy", "no-referrer");
      response.set_header("Cache-Control", "no-store");
      if (request.method != "GET" && request.method != "HEAD") {
        response.status = 405;
        response.set_header("Allow", "GET, HEAD");
        response.set_content("this view only serves GET requests\n", "text/plain");
        return httplib::Server::HandlerResponse::Handled;
      }
      if (request_carries_body(request)) {
        response.status = 413;
        // Bytes of the refused body may still be on their way, so the connection is not kept for
        // another request.
        response.set_header("Connection", "close");
        response.set_content("this view takes no request bodies\n", "text/plain");
        return httplib::Server::HandlerResponse::Handled;
      }
      // Only a loopback listener checks the Host header; on other addresses the view cannot know
      // by which names it is reached. A request without the header gives an empty text here and
      // gets the 403.
      if (is_loopback_host(host_)) {
        if (!is_loopback_host_header(request.get_header_value("Host"))) {
          response.status = 403;
          response.set_content(
            "this view answers only requests for a loopback address\n", "text/plain");
          return httplib::Server::HandlerResponse::Handled;
        }
      }
      // Unhandled lets the server go on to the routes below.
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
    // The title goes in before the picture, so a "@TITLE@" inside the picture's text stays as it
    // is.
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
    // Only the last run can be the current one; it is going on as long as it has no end.
    state["running"] = !snapshot.runs.empty() && !snapshot.runs.back().end;
    state["problem"] = error_();
    // Made an array up front: with no statuses the script still gets [] to loop over, not null.
    state["nodes"] = nlohmann::json::array();
    for (const auto & status : snapshot.statuses) {
      state["nodes"].push_back(status_class(status));
    }
    state["entries"] = nlohmann::json::array();
    for (const auto & [key, value] : snapshot.entries) {
      // Pushed as a [key, value] pair, which is how the script's showEntries() takes it apart.
      state["entries"].push_back({key, value_text(value)});
    }
    response.set_content(safe_dump(state), "application/json");
  });
  server_->Get("/timeline.svg", [this](const httplib::Request &, httplib::Response & response) {
    const MonitorSnapshot snapshot = monitor_.snapshot();
    // The script swaps its picture only after a successful load, so this 503 leaves the page's
    // current timeline alone.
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
  // Stored before the thread starts, because the handlers read it without a lock.
  host_ = host;
  // A fixed address spares the name lookup, which could yield the IPv6 loopback instead.
  const std::string bind_host = host == "localhost" ? "127.0.0.1" : host;
  if (!server_->bind(bind_host, port)) {
    return false;
  }
  // Binding was done on the caller's thread so that its failure could be returned; only the
  // blocking accept loop moves to the new thread.
  thread_ = std::thread([this] { server_->listen_after_bind(); });
  return true;
}

void WebView::stop()
{
  // Not joinable means never started or already stopped, so stop() may be called again, as the
  // destructor does. The server must be told to stop before the join, which waits for the accept
  // loop to return.
  if (thread_.joinable()) {
    server_->stop();
    server_->close_connections();
    thread_.join();
  }
}

}  // namespace tree
}  // namespace vantrelo_arm_tools
