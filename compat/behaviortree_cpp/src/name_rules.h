// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: MIT

// Name rules the library applies inside itself; BehaviorTree.CPP's public
// headers do not declare them, so neither do ours.
#pragma once

#include "behaviortree_cpp/basic_types.h"

namespace BT
{

// Keys starting with '_' belong to one blackboard and are never auto-remapped.
bool IsPrivateKey(StringView str);

// Names starting with '_' are never remapped automatically.
bool IsReservedAttribute(StringView str);

}  // namespace BT
