// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: MIT

// The blackboard: the typed key-value store that a tree's nodes, and the
// program that runs the tree, share. One lock guards the table of keys and one
// lock each entry, so writers on several threads never see half a value.
#pragma once

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "behaviortree_cpp/basic_types.h"
#include "behaviortree_cpp/exceptions.h"
#include "behaviortree_cpp/utils/locked_reference.hpp"
#include "behaviortree_cpp/utils/safe_any.hpp"

namespace BT
{

using AnyPtrLocked = LockedPtr<Any>;

class Blackboard
{
public:
  using Ptr = std::shared_ptr<Blackboard>;

protected:
  // Use Blackboard::create()
  Blackboard(Blackboard::Ptr parent) : parent_bb_(parent) {}

public:
  struct Entry
  {
    Any value;
    TypeInfo info;
    StringConverter string_converter;
    mutable std::mutex entry_mutex;

    uint64_t sequence_id = 0;
    // steady clock time of the last write
    std::chrono::nanoseconds stamp = std::chrono::nanoseconds{ 0 };

    Entry(const TypeInfo& _info) : info(_info) {}
  };

  // A new blackboard; with a parent it is the scope of a subtree.
  static Blackboard::Ptr create(Blackboard::Ptr parent = {})
  {
    return std::shared_ptr<Blackboard>(new Blackboard(parent));
  }

  virtual ~Blackboard() = default;

  void enableAutoRemapping(bool remapping);

  [[nodiscard]] const std::shared_ptr<Entry> getEntry(const std::string& key) const;
  [[nodiscard]] std::shared_ptr<Blackboard::Entry> getEntry(const std::string& key);

  // The value of `key`, locked for as long as the returned object lives.
  [[nodiscard]] AnyPtrLocked getAnyLocked(const std::string& key);
  [[nodiscard]] AnyPtrLocked getAnyLocked(const std::string& key) const;

  // Returns false when the key is missing or has no value yet.
  template <typename T>
  [[nodiscard]] bool get(const std::string& key, T& value) const;

  // Throws RuntimeError when the key is missing or has no value yet.
  template <typename T>
  [[nodiscard]] T get(const std::string& key) const;

  // Creates or updates an entry under the typing rules described in set's body.
  template <typename T>
  void set(const std::string& key, const T& value);

  void unset(const std::string& key);

  [[nodiscard]] const TypeInfo* entryInfo(const std::string& key);

  void addSubtreeRemapping(StringView internal, StringView external);

  // Prints "<key> (<type>)" per entry on stdout.
  void debugMessage() const;

  [[nodiscard]] std::vector<StringView> getKeys() const;

  void clear();

  void createEntry(const std::string& key, const TypeInfo& info);

  Blackboard::Ptr parent();

  // The blackboard at the top of the subtree chain.
  Blackboard* rootBlackboard();
  const Blackboard* rootBlackboard() const;

private:
  mutable std::mutex storage_mutex_;
  std::unordered_map<std::string, std::shared_ptr<Entry>> storage_;
  std::weak_ptr<Blackboard> parent_bb_;
  std::unordered_map<std::string, std::string> internal_to_external_;

  std::shared_ptr<Entry> createEntryImpl(const std::string& key, const TypeInfo& info);

  bool autoremapping_ = false;
};

//------------------------------------------------------------------------

template <typename T>
inline T Blackboard::get(const std::string& key) const
{
  if(auto any_ref = getAnyLocked(key))
  {
    const auto& any = any_ref.get();
    if(any->empty())
    {
      throw RuntimeError("Blackboard::get() error. Entry [", key, "] hasn't been initialized, yet");
    }
    return any->cast<T>();
  }
  throw RuntimeError("Blackboard::get() error. Missing key [", key, "]");
}

template <typename T>
inline bool Blackboard::get(const std::string& key, T& value) const
{
  if(auto any_ref = getAnyLocked(key))
  {
    if(any_ref.get()->empty())
    {
      return false;
    }
    value = any_ref.get()->cast<T>();
    return true;
  }
  return false;
}

template <typename T>
inline void Blackboard::set(const std::string& key, const T& value)
{
  if(!key.empty() && key.front() == '@')
  {
    rootBlackboard()->set(key.substr(1), value);
    return;
  }

  Any new_value;
  if constexpr(std::is_same_v<Any, T>)
  {
    new_value = value;
  }
  else
  {
    new_value = Any(value);
  }

  std::shared_ptr<Entry> entry_ptr = getEntry(key);
  const bool first_write = !entry_ptr;
  if(first_write)
  {
    // First write. A string leaves the entry untyped: a later write of any
    // other type gives it its type.
    if constexpr(std::is_same_v<std::string, T>)
    {
      entry_ptr = createEntryImpl(key, PortInfo(PortDirection::INOUT));
    }
    else if constexpr(std::is_same_v<Any, T>)
    {
      const bool untyped = value.isString() || value.empty();
      entry_ptr = createEntryImpl(key, untyped ? PortInfo(PortDirection::INOUT)
                                               : PortInfo(PortDirection::INOUT, value.type(), {}));
    }
    else
    {
      entry_ptr = createEntryImpl(
          key, PortInfo(PortDirection::INOUT, new_value.type(), GetAnyFromStringFunctor<T>()));
    }
  }

  Entry& entry = *entry_ptr;
  std::scoped_lock scoped_lock(entry.entry_mutex);
  Any& previous_any = entry.value;

  if(!entry.info.isStronglyTyped())
  {
    // Another thread may have created the entry first: it is only typed by
    // a later write, never by the creating one.
    if constexpr(!std::is_same_v<Any, T>)
    {
      if(!first_write || entry.sequence_id > 0)
      {
        entry.info = TypeInfo::Create<T>();
      }
    }
    previous_any = std::move(new_value);
    entry.sequence_id++;
    entry.stamp = std::chrono::steady_clock::now().time_since_epoch();
    return;
  }

  const std::type_index previous_type = entry.info.type();
  if constexpr(!std::is_same_v<Any, T>)
  {
    if(previous_type != std::type_index(typeid(T)) && previous_type != new_value.type())
    {
      bool mismatching = true;
      if constexpr(std::is_constructible_v<StringView, T>)
      {
        // May throw the converter's own error, e.g. an unparsable number.
        Any any_from_string = entry.info.parseString(value);
        if(!any_from_string.empty())
        {
          mismatching = false;
          new_value = std::move(any_from_string);
        }
      }
      if constexpr(std::is_arithmetic_v<T>)
      {
        // e.g. int 100 fits an uint8_t entry, -42 or 300 do not.
        if(mismatching && details::isCastingSafe(previous_type, value))
        {
          mismatching = false;
        }
      }
      if(mismatching)
      {
        debugMessage();
        throw LogicError(StrCat("Blackboard::set(", key,
                                "): once declared, the type of a port shall not change. "
                                "Previously declared type [",
                                BT::demangle(previous_type), "], current type [",
                                BT::demangle(typeid(T)), "]"));
      }
    }
  }

  if constexpr(std::is_same_v<Any, T>)
  {
    previous_any = new_value;
  }
  else
  {
    new_value.copyInto(previous_any);
  }
  entry.sequence_id++;
  entry.stamp = std::chrono::steady_clock::now().time_since_epoch();
}

}  // namespace BT
