// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: MIT

// A shared library opened with dlopen, for plug-ins. It is never closed: the
// nodes it registered keep their code and virtual tables in it.
#pragma once

#include <string>

namespace BT
{

class SharedLibrary
{
public:
  // Throws RuntimeError("Could not load library: ...") on failure.
  void load(const std::string& path);

  [[nodiscard]] bool hasSymbol(const std::string& name);

  [[nodiscard]] void* getSymbol(const std::string& name);

private:
  void* handle_ = nullptr;
  std::string path_;
};

}  // namespace BT
