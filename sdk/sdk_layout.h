#pragma once
// Attaching a layout handle: the window takes the handle's layout, which
// it owns from then on, and the handle, a one-time builder, is deleted.

#include "ozmsdk_cmd_ui.h"

class win32_wnd_c;

// The handle's layout, now the caller's; the handle is deleted. Null for a
// null handle.
void* sdk_take_layout(ozmsdk_layout_c* layout);
// Hands the layout to the window, which arranges it at once, and deletes
// the handle; without a window the layout goes too.
void sdk_attach_layout(win32_wnd_c* window, ozmsdk_layout_c* layout);
