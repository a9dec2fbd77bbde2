// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// The page's own files, served from memory: nothing is fetched from the network.
#ifndef TREE__WEB_PAGE_HPP_
#define TREE__WEB_PAGE_HPP_

#include <string>

namespace vantrelo_arm_tools
{
namespace tree
{

// The page around the tree picture; "@TREE@" and "@TITLE@" are filled in.
extern const char * const kPageHtml;
extern const char * const kPageScript;
// The style sheet; the status colours come from status_colours.hpp.
extern const std::string kPageStyle;

}  // namespace tree
}  // namespace vantrelo_arm_tools

#endif  // TREE__WEB_PAGE_HPP_
