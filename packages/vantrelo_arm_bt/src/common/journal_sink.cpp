// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// The journal sink is built into a module of its own and loaded only when the
// journal is asked for: libsystemd and the six libraries it needs (gcrypt,
// gpg-error, lz4, zstd, lzma, cap: some 750 kB resident) then stay out of every
// process that logs to the console only. The module is installed beside this
// library, so it is looked up there, whatever the library search path.
#include "journal_sink.hpp"

#include <dlfcn.h>

#include <iostream>
#include <string>

namespace vantrelo_arm_bt
{

namespace
{

using MakeSink = void (*)(spdlog::sink_ptr *);

std::string ModulePath()
{
  Dl_info self{};
  if (dladdr(reinterpret_cast<void *>(&MakeJournalSink), &self) == 0 || self.dli_fname == nullptr) {
    return JOURNAL_SINK_MODULE;
  }
  const std::string library = self.dli_fname;
  const std::string::size_type slash = library.rfind('/');
  return slash == std::string::npos ? JOURNAL_SINK_MODULE
                                    : library.substr(0, slash + 1) + JOURNAL_SINK_MODULE;
}

// dlerror()'s text names the module's path.
void Refuse(const std::string & path, const char * problem)
{
  std::cerr << "log facility: the journal sink cannot be loaded: "
            << (problem != nullptr ? problem : path + ": unknown error")
            << "; lines do not go to the journal\n"
            << std::flush;
}

}  // namespace

spdlog::sink_ptr MakeJournalSink()
{
  const std::string path = ModulePath();
  // Never closed: the sink's code must stay for as long as the logger lives.
  void * const module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) {
    Refuse(path, dlerror());
    return nullptr;
  }
  const auto make = reinterpret_cast<MakeSink>(dlsym(module, "vantrelo_arm_bt_make_journal_sink"));
  if (make == nullptr) {
    Refuse(path, dlerror());
    return nullptr;
  }
  spdlog::sink_ptr sink;
  make(&sink);
  return sink;
}

}  // namespace vantrelo_arm_bt
