// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: MIT

#include "behaviortree_cpp/blackboard.h"
#include "name_rules.h"

#include <iostream>

namespace BT
{

// Stores named, typed entries for one tree and resolves names that belong to a parent tree. Lookup
// and creation follow the same path: the own table first, then an explicit remapping, then
// automatic remapping, which skips keys starting with an underscore. A remapped name is passed on
// to the parent, which applies its own rules in turn, and a leading '@' jumps straight to the
// root. storage_mutex_ guards the tables of one blackboard and is released before the parent is
// asked, whereas each entry's value has its own mutex.
bool IsPrivateKey(StringView str)
{
  return !str.empty() && str.front() == '_';
}

void Blackboard::enableAutoRemapping(bool remapping)
{
  std::scoped_lock lock(storage_mutex_);
  autoremapping_ = remapping;
}

const std::shared_ptr<Blackboard::Entry> Blackboard::getEntry(const std::string& key) const
{
  if(!key.empty() && key.front() == '@')
  {
    // The prefix is removed first, so "@goal" is looked up in the root as plain "goal".
    return rootBlackboard()->getEntry(key.substr(1));
  }
  std::shared_ptr<Blackboard> parent;
  std::string parent_key;
  {
    std::scoped_lock lock(storage_mutex_);
    auto it = storage_.find(key);
    if(it != storage_.end())
    {
      return it->second;
    }
    // The shared pointer keeps the parent alive after the lock is released. Without a parent the
    // search ends here, whatever remappings exist.
    parent = parent_bb_.lock();
    if(!parent)
    {
      return {};
    }
    // An explicit remapping comes before the automatic rule and also applies to private keys. With
    // "goal" remapped to "target", the parent is asked for "target".
    auto remap_it = internal_to_external_.find(key);
    if(remap_it != internal_to_external_.end())
    {
      parent_key = remap_it->second;
    }
    else if(autoremapping_ && !IsPrivateKey(key))
    {
      parent_key = key;
    }
    else
    {
      return {};
    }
  }
  // The parent is asked without holding this table's lock.
  return static_cast<const Blackboard&>(*parent).getEntry(parent_key);
}

std::shared_ptr<Blackboard::Entry> Blackboard::getEntry(const std::string& key)
{
  return static_cast<const Blackboard&>(*this).getEntry(key);
}

// The result keeps the entry's mutex locked until it is destroyed. Asking again for the same entry
// on the same thread while holding it would block, as the mutex is not recursive. An unknown key
// gives a null pointer that holds no lock.
AnyPtrLocked Blackboard::getAnyLocked(const std::string& key)
{
  if(auto entry = getEntry(key))
  {
    return AnyPtrLocked(&entry->value, &entry->entry_mutex);
  }
  return {};
}

AnyPtrLocked Blackboard::getAnyLocked(const std::string& key) const
{
  if(auto entry = getEntry(key))
  {
    return AnyPtrLocked(&entry->value, &entry->entry_mutex);
  }
  return {};
}

// Works on this table alone: neither remappings nor the '@' prefix are followed. Whoever still
// holds the entry's shared pointer keeps the entry itself alive.
void Blackboard::unset(const std::string& key)
{
  std::scoped_lock lock(storage_mutex_);
  storage_.erase(key);
}

const TypeInfo* Blackboard::entryInfo(const std::string& key)
{
  auto entry = getEntry(key);
  // The pointer refers into the entry and is valid only while that entry exists.
  return entry ? &entry->info : nullptr;
}

void Blackboard::addSubtreeRemapping(StringView internal, StringView external)
{
  std::scoped_lock lock(storage_mutex_);
  // insert() does not overwrite, so the first remapping given for an internal name stays in force.
  internal_to_external_.insert({ std::string(internal), std::string(external) });
}

void Blackboard::debugMessage() const
{
  std::scoped_lock lock(storage_mutex_);
  for(const auto& [key, entry] : storage_)
  {
    std::cout << key << " (" << entry->info.typeName() << ")" << std::endl;
  }
  for(const auto& [from, to] : internal_to_external_)
  {
    std::cout << "[" << from << "] remapped to port of parent tree [" << to << "]" << std::endl;
  }
}

// The views refer to the keys in storage_, so they must not be used after their entries have been
// removed.
std::vector<StringView> Blackboard::getKeys() const
{
  std::scoped_lock lock(storage_mutex_);
  std::vector<StringView> out;
  out.reserve(storage_.size());
  for(const auto& entry : storage_)
  {
    out.push_back(entry.first);
  }
  return out;
}

// Drops the entries only; remappings, the automatic setting and the link to the parent remain.
void Blackboard::clear()
{
  std::scoped_lock lock(storage_mutex_);
  storage_.clear();
}

void Blackboard::createEntry(const std::string& key, const TypeInfo& info)
{
  if(!key.empty() && key.front() == '@')
  {
    rootBlackboard()->createEntryImpl(key.substr(1), info);
    return;
  }
  createEntryImpl(key, info);
}

Blackboard::Ptr Blackboard::parent()
{
  return parent_bb_.lock();
}

Blackboard* Blackboard::rootBlackboard()
{
  // Reuses the const walk; casting the const away is valid because this object was reached as
  // non-const.
  return const_cast<Blackboard*>(static_cast<const Blackboard&>(*this).rootBlackboard());
}

const Blackboard* Blackboard::rootBlackboard() const
{
  const Blackboard* bb = this;
  auto parent = bb->parent_bb_.lock();
  while(parent)
  {
    bb = parent.get();
    parent = bb->parent_bb_.lock();
  }
  // The chain is kept alive by the subtrees that own the blackboards.
  return bb;
}

std::shared_ptr<Blackboard::Entry> Blackboard::createEntryImpl(const std::string& key,
                                                               const TypeInfo& info)
{
  std::shared_ptr<Blackboard> parent;
  std::string parent_key;
  {
    std::scoped_lock lock(storage_mutex_);
    auto storage_it = storage_.find(key);
    if(storage_it != storage_.end())
    {
      const auto& prev_info = storage_it->second->info;
      // The type conflict counts only when both sides are strongly typed. Otherwise the existing
      // entry is returned with its first type information unchanged.
      if(prev_info.type() != info.type() && prev_info.isStronglyTyped() && info.isStronglyTyped())
      {
        throw LogicError(StrCat("Blackboard entry [", key,
                                "]: once declared, the type of a port shall not change. "
                                "Previously declared type [",
                                BT::demangle(prev_info.type()), "], current type [",
                                BT::demangle(info.type()), "]"));
      }
      return storage_it->second;
    }

    auto remapping_it = internal_to_external_.find(key);
    if(remapping_it != internal_to_external_.end())
    {
      parent_key = remapping_it->second;
    }
    else if(autoremapping_ && !IsPrivateKey(key))
    {
      parent_key = key;
    }

    // No remapping applies, so the entry belongs to this blackboard.
    if(parent_key.empty())
    {
      auto entry = std::make_shared<Entry>(info);
      storage_.insert({ key, entry });
      return entry;
    }
    parent = parent_bb_.lock();
    if(!parent)
    {
      // A lookup through a remapping without a parent just finds nothing, but creation has nowhere
      // to put the entry and throws.
      throw RuntimeError("Missing parent blackboard");
    }
  }
  // Nothing is stored in this table for a remapped key, so later lookups take the same way up. The
  // parent repeats the type check and may pass the key on further.
  return parent->createEntryImpl(parent_key, info);
}

}  // namespace BT
