#pragma once
// Reads inic text into a group. Every parse keeps its state to itself, so
// parses on different threads never meet.

#include <cstdint>

#include "foundation/inic/inic_group.h"
#include "foundation/inic/inic_includes.h"
#include "foundation/inic/inic_node.h"
#include "foundation/trace.h"

// Appends the statements of length bytes to group: 0 when the text was
// accepted, 1 when it was refused. A refused text leaves in group what was
// read before the fault, possibly an unfinished statement (kind 0). name is
// the text's path (null for a nameless memory text): messages name it and
// relative includes are found beside it. The fault, with its line, goes to
// trace as an error, an unreadable included file as a warning; trace may be
// null. With INIC_INCLUDES_REFUSE an include directive refuses the text.
int inic_parse(inic_group_c* group, const char* name, const uint8_t* bytes, int32_t length, trace_c* trace,
               INIC_INCLUDES includes = INIC_INCLUDES_FOLLOW);

// Regroups an operator chain that the grammar nested to the right, so that
// higher operator levels bind first and equal levels associate to the left.
// Takes and returns ownership; only rotates, never allocates.
inic_expr_c* inic_rebalance(inic_expr_c* expr);
