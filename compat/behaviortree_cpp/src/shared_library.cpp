// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: MIT

#include "shared_library.h"

#include <dlfcn.h>

#include "behaviortree_cpp/exceptions.h"

namespace BT
{

// Opens a plug-in and looks names up through the one handle it yields, so load() has to succeed
// first: until then hasSymbol() returns false and getSymbol() throws.
void SharedLibrary::load(const std::string& path)
{
  handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_GLOBAL);
  if(!handle_)
  {
    const char* error = dlerror();
    throw RuntimeError("Could not load library: ", error ? error : path.c_str());
  }
  path_ = path;
}

bool SharedLibrary::hasSymbol(const std::string& name)
{
  dlerror();
  void* symbol = handle_ ? dlsym(handle_, name.c_str()) : nullptr;
  return symbol != nullptr;
}

void* SharedLibrary::getSymbol(const std::string& name)
{
  // Clears any older error, so the text read below belongs to this lookup. Without a handle it
  // stays null and "library not loaded" is reported.
  dlerror();
  void* symbol = handle_ ? dlsym(handle_, name.c_str()) : nullptr;
  if(!symbol)
  {
    const char* error = dlerror();
    throw RuntimeError("Could not find symbol [", name, "] in [", path_,
                       "]: ", error ? error : "library not loaded");
  }
  return symbol;
}

}  // namespace BT
