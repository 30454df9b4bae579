#pragma once
// Where a program hears that the user changed values: every change a
// control, an editor panel or an editor's mouse tool or command makes is
// reported here, after the value's own listener. Programmatic writes are
// not. One hook for the process; the render station marks its document
// edited with it. GUI thread only.

#include <functional>

using pchange_hook_t = std::function<void()>;

// Installs the hook (empty: nobody hears) and returns the one it replaces.
pchange_hook_t pchange_set_hook(pchange_hook_t hook);
// Tells the hook, when there is one.
void pchange_report();
