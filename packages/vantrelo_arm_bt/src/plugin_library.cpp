// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// Plug-in names are resolved the way ROS 2 configurations write them, so a
// parameter file can say "vantrelo_arm_sample_nodes" and work in any workspace.
#include "plugin_library.hpp"

#include <behaviortree_cpp/exceptions.h>
#include <dlfcn.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

namespace vantrelo_arm::bt
{

namespace
{

// The symbol BT_REGISTER_NODES defines in every plug-in.
constexpr const char * kRegisterSymbol = "BT_RegisterNodesFromPlugin";

// The size test comes first because the subtraction is unsigned: for a text shorter than the
// suffix it would wrap to a huge offset, and compare() would throw std::out_of_range.
bool EndsWith(const std::string & text, const std::string & suffix)
{
  return text.size() >= suffix.size() &&
         text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

std::string LibraryFileName(const std::string & name)
{
  // A name that already ends in .so is taken whole, so "foo.so" stays "foo.so" and gets no lib
  // prefix.
  if (EndsWith(name, ".so")) {
    return name;
  }
  // Only the first three letters are tested, so "libfoo" becomes "libfoo.so", but a name such as
  // "library" also counts as prefixed and becomes "library.so".
  if (name.rfind("lib", 0) == 0) {
    return name + ".so";
  }
  return "lib" + name + ".so";
}

// Non-empty entries of a ':'-separated list in the environment, in order.
std::vector<std::string> PathList(const char * variable)
{
  std::vector<std::string> entries;
  const char * value = std::getenv(variable);
  if (value == nullptr) {
    return entries;
  }
  const std::string text(value);
  std::string::size_type begin = 0;
  // For "a::b" the loop keeps [0,1), skips the empty entry at 2, keeps [3,4), then sets begin to
  // 5, past the size of 4, which ends it.
  while (begin <= text.size()) {
    std::string::size_type end = text.find(':', begin);
    if (end == std::string::npos) {
      end = text.size();
    }
    if (end > begin) {
      entries.push_back(text.substr(begin, end - begin));
    }
    begin = end + 1;
  }
  return entries;
}

std::vector<std::string> SearchDirectories()
{
  std::vector<std::string> directories = PathList("LD_LIBRARY_PATH");
  for (std::string prefix : PathList("AMENT_PREFIX_PATH")) {
    // Trailing slashes go so that "/ws/" and "/ws" both yield "/ws/lib" and the second is dropped
    // as a duplicate below. A lone "/" is kept.
    while (prefix.size() > 1 && prefix.back() == '/') {
      prefix.pop_back();
    }
    directories.push_back(prefix + "/lib");
  }
  std::vector<std::string> unique;
  for (auto & directory : directories) {
    // Keeping the first occurrence preserves the search order, which decides the library used when
    // several directories hold the same file name.
    if (std::find(unique.begin(), unique.end(), directory) == unique.end()) {
      unique.push_back(std::move(directory));
    }
  }
  return unique;
}

bool IsFile(const std::string & path)
{
  struct stat info
  {
  };
  // stat() follows symbolic links, so a link to a library counts as a file while a dangling link
  // or a directory does not.
  return ::stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

}  // namespace

std::string DescribePluginLibrary(const std::string & name, const std::string & path)
{
  std::string text = "Behaviour-tree plug-in library [" + name + "]";
  if (path != name) {
    text += " (" + path + ")";
  }
  return text;
}

std::string LocatePluginLibrary(const std::string & name)
{
  if (name.empty()) {
    throw BT::RuntimeError(std::string("Behaviour-tree plug-in library name is empty"));
  }
  if (name.find('/') != std::string::npos) {
    return name;
  }
  const std::string file_name = LibraryFileName(name);
  const std::vector<std::string> directories = SearchDirectories();
  for (const auto & directory : directories) {
    // The joined path contains a '/', so dlopen() later opens exactly this file instead of running
    // its own search.
    const std::string candidate = directory + "/" + file_name;
    if (IsFile(candidate)) {
      return candidate;
    }
  }
  std::string searched;
  for (const auto & directory : directories) {
    searched += (searched.empty() ? "" : ", ") + directory;
  }
  if (searched.empty()) {
    searched = "none: LD_LIBRARY_PATH and AMENT_PREFIX_PATH are empty";
  }
  throw BT::RuntimeError(
    std::string("Behaviour-tree plug-in library [") + name + "] not found: no " + file_name +
    " in the directories searched (" + searched + ")");
}

void OpenPluginLibrary(const std::string & name, const std::string & path)
{
  ::dlerror();
  // RTLD_NOW resolves undefined functions here, so a missing one fails with a reason instead of at
  // a later call. RTLD_LOCAL keeps the library's symbols from resolving references in libraries
  // loaded afterwards.
  void * handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    // dlerror() clears its message when read, so it is called once and the result kept.
    const char * reason = ::dlerror();
    throw BT::RuntimeError(
      DescribePluginLibrary(name, path) +
      " cannot be loaded: " + (reason != nullptr ? reason : "unknown loader error"));
  }
  if (::dlsym(handle, kRegisterSymbol) == nullptr) {
    ::dlclose(handle);
    throw BT::RuntimeError(
      DescribePluginLibrary(name, path) + " is not a plug-in: it has no symbol [" +
      kRegisterSymbol + "] (built without BT_REGISTER_NODES or without -DBT_PLUGIN_EXPORT?)");
  }
  // The handle is deliberately kept: unloading would pull the code out from under
  // tree nodes that the library's types built.
}

}  // namespace vantrelo_arm::bt
