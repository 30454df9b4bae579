// Drag and drop of win32_wnd_c.

#include <ole2.h>

#include "ui/data_object.h"
#include "ui/drag_block.h"
#include "ui/drop_source.h"
#include "ui/drop_target.h"
#include "ui/wnd.h"

void win32_wnd_c::activate_dnd(bool on) {
    if (on) {
        // Only one registration per window, and none before the window exists.
        if (drop_target || !hwnd) return;
        drop_target = new win32_drop_target_c(this);
        // Unregistered, the target would only wait for a revoke that fails.
        if (RegisterDragDrop(hwnd, drop_target) != S_OK) {
            // With drop_target cleared the window stays without a target, and a later call can try
            // again.
            drop_target->Release();
            drop_target = nullptr;
        }
        return;
    }
    if (!drop_target) return;
    if (hwnd) RevokeDragDrop(hwnd);
    // The target's link back to this object is cut before the reference is released.
    drop_target->window = nullptr;
    drop_target->Release();
    drop_target = nullptr;
}

int32_t win32_wnd_c::begin_drag(int32_t kind, const void* item, int32_t size) {
    HGLOBAL block = win32_make_drag_block(hwnd, kind, item, size);
    if (!block) return 0;
    auto* data = new win32_data_object_c;
    // Both objects are held across DoDragDrop and released right after it.
    data->AddRef();
    data->formats.push_back(win32_drag_format());
    data->block = block;
    auto* source = new win32_drop_source_c(win32_mouse_buttons());
    source->AddRef();
    DWORD effect = DROPEFFECT_NONE;
    HRESULT result = DoDragDrop(data, source, DROPEFFECT_COPY | DROPEFFECT_MOVE, &effect);
    data->Release();
    source->Release();
    // Cancel and errors give 0, as does a drop with neither copy nor move.
    if (result != DRAGDROP_S_DROP) return 0;
    if (effect == DROPEFFECT_COPY) return 1;
    if (effect == DROPEFFECT_MOVE) return 2;
    return 0;
}
