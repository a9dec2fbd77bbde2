// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// The relay sink: holds the facility's lines until a receiver connects, then
// hands each one over as it is written.
#include "common/log_relay.hpp"

#include <fmt/format.h>
#include <spdlog/details/log_msg.h>
#include <spdlog/formatter.h>
#include <spdlog/sinks/sink.h>

#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "log_relay_sink.hpp"

namespace vantrelo_arm_bt
{

namespace
{

constexpr char kEscape = '\033';

// The level tag the facility puts after the counter (see Logger::Prefix).
std::string_view TagOf(spdlog::level::level_enum level)
{
  switch (level) {
    case spdlog::level::debug:
      return "[DEBUG] ";
    case spdlog::level::info:
      return "[INFO] ";
    case spdlog::level::warn:
      return "[WARN] ";
    case spdlog::level::err:
      return "[ERROR] ";
    default:
      return "";
  }
}

bool IsCounterColumn(char c) { return c == ' ' || (c >= '0' && c <= '9'); }

std::string_view WithoutPrefix(spdlog::level::level_enum level, std::string_view line)
{
  if (
    line.size() < 4 || !IsCounterColumn(line[0]) || !IsCounterColumn(line[1]) ||
    !IsCounterColumn(line[2]) || line[3] != ' ') {
    return line;
  }
  line.remove_prefix(4);
  const std::string_view tag = TagOf(level);
  if (line.substr(0, tag.size()) == tag) {
    line.remove_prefix(tag.size());
  }
  return line;
}

// Drops ECMA-48 control sequences (ESC [ parameters intermediates final) and
// two-character escapes; the colour constants are of the first kind.
std::string WithoutEscapes(std::string_view text)
{
  std::string clean;
  clean.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] != kEscape) {
      clean += text[i++];
      continue;
    }
    ++i;
    if (i < text.size() && text[i] == '[') {
      ++i;
      while (i < text.size() && text[i] >= 0x20 && text[i] <= 0x3F) {
        ++i;
      }
      if (i < text.size() && text[i] >= 0x40 && text[i] <= 0x7E) {
        ++i;
      }
    } else if (i < text.size() && text[i] >= 0x40 && text[i] <= 0x5F) {
      ++i;
    }
  }
  return clean;
}

// Set while a receiver runs on this thread: a line it logs stays off the relay.
thread_local bool delivering = false;

class RelaySink final : public spdlog::sinks::sink
{
public:
  void log(const spdlog::details::log_msg & msg) override
  {
    // Whatever goes wrong here must not reach the logger, which would report
    // it on standard error as a sink failure.
    if (delivering) {
      return;
    }
    try {
      RelayedLine line;
      line.level = msg.level;
      line.text =
        MessageOfLine(msg.level, std::string_view(msg.payload.data(), msg.payload.size()));
      line.file = msg.source.filename != nullptr ? msg.source.filename : "";
      line.function = msg.source.funcname != nullptr ? msg.source.funcname : "";
      line.line = msg.source.line;
      std::lock_guard<std::mutex> lock(mutex_);
      switch (state_) {
        case State::kHolding:
          if (held_.size() < kHeldLinesBound) {
            line.held_since = msg.time;
            held_.push_back(std::move(line));
          } else {
            ++dropped_;
          }
          break;
        case State::kConnected:
          Deliver(line);
          break;
        case State::kClosed:
          break;
      }
    } catch (...) {
    }
  }

  void flush() override {}
  void set_pattern(const std::string &) override {}
  void set_formatter(std::unique_ptr<spdlog::formatter>) override {}

  void Connect(LineReceiver receiver)
  {
    std::lock_guard<std::mutex> lock(mutex_);
    receiver_ = std::move(receiver);
    state_ = State::kConnected;
    for (const RelayedLine & line : held_) {
      Deliver(line);
    }
    if (dropped_ > 0) {
      RelayedLine notice;
      notice.level = spdlog::level::warn;
      notice.text = fmt::format(
        "{} lines logged before /rosout was ready were dropped; the first {} were kept", dropped_,
        kHeldLinesBound);
      notice.file = __FILE__;
      notice.function = __func__;
      notice.line = __LINE__;
      notice.held_since = std::chrono::system_clock::now();
      Deliver(notice);
    }
    held_.clear();
    held_.shrink_to_fit();
    dropped_ = 0;
  }

  void Disconnect()
  {
    LineReceiver receiver;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      receiver = std::move(receiver_);
      receiver_ = nullptr;
      state_ = State::kClosed;
      held_.clear();
      held_.shrink_to_fit();
      dropped_ = 0;
    }
    // `receiver` (and what it holds) goes here, outside the lock.
  }

private:
  enum class State { kHolding, kConnected, kClosed };

  // Called with mutex_ held, so lines reach the receiver one at a time and in order.
  void Deliver(const RelayedLine & line)
  {
    if (!receiver_) {
      return;
    }
    delivering = true;
    try {
      receiver_(line);
    } catch (...) {
    }
    delivering = false;
  }

  std::mutex mutex_;
  State state_ = State::kHolding;
  std::vector<RelayedLine> held_;
  std::size_t dropped_ = 0;
  LineReceiver receiver_;
};

const std::shared_ptr<RelaySink> & Instance()
{
  // Never destroyed: lines may be written during static destruction.
  static const std::shared_ptr<RelaySink> & instance =
    *new std::shared_ptr<RelaySink>(std::make_shared<RelaySink>());
  return instance;
}

}  // namespace

spdlog::sink_ptr LogRelaySink() { return Instance(); }

void ConnectLogRelay(LineReceiver receiver) { Instance()->Connect(std::move(receiver)); }

void DisconnectLogRelay() { Instance()->Disconnect(); }

std::string MessageOfLine(spdlog::level::level_enum level, std::string_view line)
{
  return WithoutEscapes(WithoutPrefix(level, line));
}

}  // namespace vantrelo_arm_bt
