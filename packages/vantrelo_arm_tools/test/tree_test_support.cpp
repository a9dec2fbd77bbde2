// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

#include "tree_test_support.hpp"

#include <fcntl.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <sstream>
#include <stdexcept>

namespace vantrelo_arm_tools
{
namespace test
{
namespace
{

using Clock = std::chrono::steady_clock;

// Each alphabet character adds six bits, and a byte is written out once eight are waiting.
// Characters outside the alphabet, '=' padding and line breaks among them, are skipped, and
// leftover bits at the end are dropped: "TWE=" gives the two bytes "Ma".
std::string base64_decode(const std::string & text)
{
  static const std::string alphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  // Only the bits not yet written out matter (fewer than 14): keeping the
  // accumulator to 24 bits stops it from overflowing on a long text.
  uint32_t value = 0;
  // The number of waiting bits minus eight, which is also the shift that brings the oldest waiting
  // byte down. After 'T' (19) and 'W' (22) it is 4, and 1238 >> 4 is 77, 'M'.
  int bits = -8;
  for (char c : text) {
    const size_t digit = alphabet.find(c);
    if (digit == std::string::npos) {
      continue;
    }
    value = ((value << 6) | static_cast<uint32_t>(digit)) & 0xFFFFFFu;
    bits += 6;
    if (bits >= 0) {
      out += static_cast<char>((value >> bits) & 0xff);
      bits -= 8;
    }
  }
  return out;
}

// Reads four bytes, most significant first, as PNG stores its integers. The step through unsigned
// char keeps a byte of 0x80 or more from being sign-extended over the higher ones. The caller must
// make sure that at + 3 is inside the string.
uint32_t big_endian(const std::string & bytes, size_t at)
{
  return (static_cast<uint32_t>(static_cast<unsigned char>(bytes[at])) << 24) |
         (static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 16) |
         (static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 2])) << 8) |
         static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 3]));
}

}  // namespace

// unshare moves the calling thread only, so call this before starting threads; threads and child
// processes started afterwards inherit the new namespace, while sockets opened earlier stay in the
// old one.
std::optional<std::string> enter_private_network()
{
  if (::unshare(CLONE_NEWNET) != 0) {
    return std::string("unshare(CLONE_NEWNET): ") + std::strerror(errno);
  }
  const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
  ifreq request{};
  std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
  if (fd < 0 || ::ioctl(fd, SIOCGIFFLAGS, &request) != 0) {
    return std::string("reading the flags of lo: ") + std::strerror(errno);
  }
  // The flags were read first so that IFF_UP is added to them instead of replacing them.
  request.ifr_flags = static_cast<decltype(request.ifr_flags)>(request.ifr_flags | IFF_UP);
  if (::ioctl(fd, SIOCSIFFLAGS, &request) != 0) {
    return std::string("bringing lo up: ") + std::strerror(errno);
  }
  ::close(fd);
  return std::nullopt;
}

// Prefixes are tried in their listed order and the first hit wins. An unset variable acts as an
// empty list, and empty entries are skipped because they would otherwise search from the root
// directory.
std::string find_installed(const std::string & relative)
{
  const char * prefixes = std::getenv("AMENT_PREFIX_PATH");
  std::stringstream list(prefixes == nullptr ? "" : prefixes);
  std::string prefix;
  while (std::getline(list, prefix, ':')) {
    if (!prefix.empty() && std::filesystem::exists(prefix + "/" + relative)) {
      return prefix + "/" + relative;
    }
  }
  return "";
}

// Probes by connecting, not by binding: a port that is bound but not listening counts as free. The
// answer holds for the caller's network namespace and only for the moment of the call.
bool tcp_port_free(int port)
{
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const bool taken = ::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)) == 0;
  ::close(fd);
  return !taken;
}

// The log has to go to standard output because wait_for_log searches only that stream.
SampleNode::SampleNode(const std::string & node_path, const std::string & params_path)
: process_(
    node_path, {"--ros-args", "--params-file", params_path},
    {{"SPDLOG_STDOUT", "true"}, {"SPDLOG_SYSTEMD", "false"}, {"SPDLOG_LEVEL", "info"}})
{
}

SampleNode::~SampleNode()
{
  process_.Signal(SIGINT);
  // A node that has not ended after 10 s is killed when process_ is destroyed.
  process_.WaitExit(std::chrono::seconds(10));
}

// The two streams are joined end to end, so the order of lines across them says nothing about
// time.
std::string SampleNode::log() const { return process_.StdoutText() + process_.Stderr(); }

bool SampleNode::wait_for_log(const std::string & text, std::chrono::milliseconds timeout)
{
  return process_.WaitForLineContaining(text, timeout).has_value();
}

HeadlessBrowser::HeadlessBrowser(const std::string & chromium)
{
  // mkdtemp writes the generated name over the X's, so this has to be a writable array and not a
  // pointer to a literal.
  char directory[] = "/tmp/armctl_tree_browser.XXXXXX";
  if (::mkdtemp(directory) == nullptr) {
    throw std::runtime_error("mkdtemp failed");
  }
  profile_dir_ = directory;
  int to_child[2];
  int from_child[2];
  // Close-on-exec keeps these ends out of other programs the test starts; the browser gets its two
  // through pass_descriptors.
  if (::pipe2(to_child, O_CLOEXEC) != 0 || ::pipe2(from_child, O_CLOEXEC) != 0) {
    throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
  }
  test_support::Launch launch;
  launch.program = chromium;
  launch.args = {
    "--headless",
    "--disable-gpu",
    "--no-first-run",
    "--disable-background-networking",
    "--disable-component-update",
    "--disable-sync",
    "--user-data-dir=" + profile_dir_,
    "--remote-debugging-pipe",
    "--window-size=1280,1500",
    "about:blank"};
  if (::geteuid() == 0) {
    // Chromium refuses to run as root inside its own sandbox.
    launch.args.insert(launch.args.begin(), "--no-sandbox");
  }
  // The DevTools pipe: the browser reads fd 3 and writes fd 4.
  launch.pass_descriptors = {to_child[0], from_child[1]};
  process_ = std::make_unique<test_support::ChildProcess>(launch);
  ::close(to_child[0]);
  ::close(from_child[1]);
  // With this process's copies of the browser's ends closed, the browser's exit shows up as end of
  // file on from_browser_, which command() turns into an exception.
  to_browser_ = to_child[1];
  from_browser_ = from_child[0];
  // These two commands address the browser itself, as there is no page session yet. "flatten"
  // makes the page's messages share this pipe, told apart by the session id stored below.
  const nlohmann::json target = command("Target.createTarget", {{"url", "about:blank"}}, false);
  const nlohmann::json attached = command(
    "Target.attachToTarget", {{"targetId", target.at("targetId")}, {"flatten", true}}, false);
  session_ = attached.at("sessionId").get<std::string>();
  command("Page.enable", nlohmann::json::object(), true);
}

HeadlessBrowser::~HeadlessBrowser()
{
  if (to_browser_ >= 0) {
    ::close(to_browser_);
  }
  if (from_browser_ >= 0) {
    ::close(from_browser_);
  }
  process_->Signal(SIGTERM);
  // The profile directory is removed only after this wait, so that the browser is not still
  // writing into it.
  process_->WaitExit(std::chrono::seconds(10));
  std::filesystem::remove_all(profile_dir_);
}

// Sends one request and blocks until the reply with the same id arrives, for up to 30 s. Messages
// end with a zero byte in both directions. Events and replies to other ids that come in meanwhile
// are dropped.
nlohmann::json HeadlessBrowser::command(
  const std::string & method, const nlohmann::json & params, bool session)
{
  const int id = next_id_++;
  nlohmann::json message = {{"id", id}, {"method", method}, {"params", params}};
  if (session) {
    message["sessionId"] = session_;
  }
  std::string text = message.dump();
  text.push_back('\0');
  if (::write(to_browser_, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
    throw std::runtime_error("writing to the browser failed");
  }
  const auto deadline = Clock::now() + std::chrono::seconds(30);
  while (Clock::now() < deadline) {
    size_t end;
    // One read may bring several messages or part of one. Whole messages are cut off the front;
    // the rest stays in pending_ for the next read or the next command.
    while ((end = pending_.find('\0')) != std::string::npos) {
      const nlohmann::json reply = nlohmann::json::parse(pending_.substr(0, end));
      pending_.erase(0, end + 1);
      // Events carry no id and so read as -1, which matches no request because ids count up from
      // 1.
      if (reply.value("id", -1) != id) {
        continue;
      }
      if (reply.contains("error")) {
        throw std::runtime_error(method + ": " + reply["error"].dump());
      }
      return reply.value("result", nlohmann::json::object());
    }
    pollfd fd{from_browser_, POLLIN, 0};
    // The short poll lets the outer loop look at the deadline again while the browser is silent.
    if (::poll(&fd, 1, 200) > 0) {
      char buffer[65536];
      const ssize_t got = ::read(from_browser_, buffer, sizeof(buffer));
      if (got <= 0) {
        throw std::runtime_error(
          "the browser closed its DevTools pipe; its standard error: " + process_->Stderr());
      }
      pending_.append(buffer, static_cast<size_t>(got));
    }
  }
  throw std::runtime_error(method + ": no answer from the browser within 30 s");
}

// Returns once the browser has answered the command, without waiting for the page's load event; a
// caller that needs the content has to poll for it, for example with evaluate().
void HeadlessBrowser::navigate(const std::string & url)
{
  command("Page.navigate", {{"url", url}}, true);
}

nlohmann::json HeadlessBrowser::evaluate(const std::string & expression)
{
  const nlohmann::json result =
    command("Runtime.evaluate", {{"expression", expression}, {"returnByValue", true}}, true);
  // A JavaScript undefined arrives without a "value" and becomes JSON null.
  return result.at("result").value("value", nlohmann::json());
}

std::string HeadlessBrowser::screenshot()
{
  return base64_decode(
    command("Page.captureScreenshot", {{"format", "png"}}, true).at("data").get<std::string>());
}

PixelCount count_pixels(const std::string & png, int red, int green, int blue)
{
  // 33 bytes are the 8-byte signature plus a whole IHDR chunk: 4 length, 4 type, 13 data and 4
  // checksum.
  if (png.size() < 33 || png.compare(1, 3, "PNG") != 0) {
    throw std::runtime_error("not a PNG");
  }
  PixelCount count;
  int channels = 0;
  std::string packed;
  for (size_t at = 8; at + 8 <= png.size();) {
    const uint32_t length = big_endian(png, at);
    const std::string type = png.substr(at + 4, 4);
    // The 12 covers the length, type and checksum fields around the chunk's data.
    if (at + 12 + length > png.size()) {
      throw std::runtime_error("truncated PNG chunk");
    }
    if (type == "IHDR") {
      count.width = static_cast<int>(big_endian(png, at + 8));
      count.height = static_cast<int>(big_endian(png, at + 12));
      const int depth = static_cast<unsigned char>(png[at + 16]);
      const int colour_type = static_cast<unsigned char>(png[at + 17]);
      if (depth != 8 || (colour_type != 2 && colour_type != 6) || png[at + 20] != 0) {
        throw std::runtime_error("only 8-bit RGB/RGBA PNGs without interlace are read here");
      }
      channels = colour_type == 6 ? 4 : 3;
    } else if (type == "IDAT") {
      // The image is a single zlib stream that may be split over several IDAT chunks, so the
      // pieces are joined before inflating.
      packed += png.substr(at + 8, length);
    }
    at += 12 + length;
  }
  const size_t stride = static_cast<size_t>(count.width) * static_cast<size_t>(channels);
  // Every row is preceded by one byte naming its filter: two RGB pixels give a stride of 6 and 7
  // bytes per row.
  std::string raw((stride + 1) * static_cast<size_t>(count.height), '\0');
  uLongf raw_size = raw.size();
  if (
    ::uncompress(
      reinterpret_cast<Bytef *>(raw.data()), &raw_size,
      reinterpret_cast<const Bytef *>(packed.data()), packed.size()) != Z_OK ||
    raw_size != raw.size()) {
    throw std::runtime_error("PNG data does not inflate to the image size");
  }
  // PNG filters treat the row above the first one as all zeros.
  std::vector<unsigned char> previous(stride, 0);
  std::vector<unsigned char> line(stride, 0);
  std::set<uint32_t> colours;
  for (int y = 0; y < count.height; ++y) {
    const auto * row = reinterpret_cast<const unsigned char *>(raw.data()) + y * (stride + 1);
    const int filter = row[0];
    for (size_t i = 0; i < stride; ++i) {
      // The neighbours are the same channel of the pixel to the left (a), above (b) and above left
      // (c), taken as 0 beyond the left edge.
      const int a =
        i >= static_cast<size_t>(channels) ? line[i - static_cast<size_t>(channels)] : 0;
      const int b = previous[i];
      const int c =
        i >= static_cast<size_t>(channels) ? previous[i - static_cast<size_t>(channels)] : 0;
      int predicted = 0;
      switch (filter) {
        case 1:
          predicted = a;
          break;
        case 2:
          predicted = b;
          break;
        case 3:
          predicted = (a + b) / 2;
          break;
        case 4: {
          // Paeth filter: takes the neighbour nearest to a + b - c, with ties going to a, then b.
          // For a = 10, b = 20, c = 12, p is 18 and the distances are 8, 2 and 6, so b is used.
          const int p = a + b - c;
          const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
          predicted = (pa <= pb && pa <= pc) ? a : (pb <= pc ? b : c);
          break;
        }
        default:
          predicted = 0;
      }
      // The cast wraps modulo 256 as the format requires: 250 + 10 gives 4.
      line[i] = static_cast<unsigned char>(row[1 + i] + predicted);
    }
    // Steps by whole pixels and compares the first three channels, so alpha plays no part.
    for (size_t x = 0; x + 2 < stride; x += static_cast<size_t>(channels)) {
      if (
        std::abs(line[x] - red) <= 12 && std::abs(line[x + 1] - green) <= 12 &&
        std::abs(line[x + 2] - blue) <= 12) {
        ++count.matching;
      }
      if (colours.size() < 1000) {
        colours.insert((uint32_t{line[x]} << 16) | (uint32_t{line[x + 1]} << 8) | line[x + 2]);
      }
    }
    // The decoded row becomes the row above for the next pass, and the older buffer is overwritten
    // in full.
    previous.swap(line);
  }
  count.colours = static_cast<int>(colours.size());
  return count;
}

}  // namespace test
}  // namespace vantrelo_arm_tools
