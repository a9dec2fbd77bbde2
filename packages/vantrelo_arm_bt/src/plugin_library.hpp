// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// Finding and opening the behaviour-tree plug-in libraries named in the
// configuration, with errors that say which library and why.
#ifndef PLUGIN_LIBRARY_HPP_
#define PLUGIN_LIBRARY_HPP_

#include <string>

namespace vantrelo_arm::bt
{

// The file a plug-in name stands for: a name containing '/' as it is; a library
// name ("foo", "libfoo", "libfoo.so") as the first libfoo.so found in
// LD_LIBRARY_PATH, then in <prefix>/lib for each prefix of AMENT_PREFIX_PATH.
// Raises BT::RuntimeError listing the directories searched when there is none.
std::string LocatePluginLibrary(const std::string & name);

// "Behaviour-tree plug-in library [name]", with the file when it differs from the name.
std::string DescribePluginLibrary(const std::string & name, const std::string & path);

// Opens the library at `path` and checks that it is a plug-in (it has the
// registration entry point), raising BT::RuntimeError with the loader's reason
// otherwise. The library stays loaded for the process's life: tree nodes built
// from its types may outlive whoever loaded it.
void OpenPluginLibrary(const std::string & name, const std::string & path);

}  // namespace vantrelo_arm::bt

#endif  // PLUGIN_LIBRARY_HPP_
