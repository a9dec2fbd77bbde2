// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// Standard streams that cannot end or misdirect the node.
#ifndef ARM_TASK_CENTER__STANDARD_STREAMS_HPP_
#define ARM_TASK_CENTER__STANDARD_STREAMS_HPP_

namespace vantrelo_arm
{

// First thing in main: opens /dev/null on a closed descriptor 0, 1 or 2 and
// ignores SIGPIPE, so that writing to a standard output whose reader has gone
// fails quietly instead of ending the process.
void MakeStandardStreamsSafe();

}  // namespace vantrelo_arm

#endif  // ARM_TASK_CENTER__STANDARD_STREAMS_HPP_
