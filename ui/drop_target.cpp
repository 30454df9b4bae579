/*
 * Implements the COM drop target of a toolkit window. DragEnter decides once per drag whether the
 * data object holds an item from this process, and DragOver reports an effect from that cached
 * answer. Drop reads the item again and passes it to the window's on_drop, with the point in
 * client coordinates. DragLeave and Drop clear the cached drag state; the count is interlocked and
 * the object deletes itself at zero.
 */
#include "ui/drop_target.h"

#include "ui/drag_block.h"
#include "ui/wnd.h"

namespace {

// Fetches the drag block from the data object and calls use with its item
// while the block is locked; false when there is no trustworthy item.
template <typename use_t>
bool with_own_item(IDataObject* data, use_t use) {
    if (!data) return false;
    FORMATETC format = win32_drag_format();
    STGMEDIUM medium{};
    // Both calls must return S_OK; any other result, S_FALSE included, counts as no item.
    if (data->QueryGetData(&format) != S_OK || data->GetData(&format, &medium) != S_OK) return false;
    bool taken = false;
    if (medium.tymed == TYMED_HGLOBAL && medium.hGlobal) {
        if (void* block = GlobalLock(medium.hGlobal)) {
            win32_drag_item_t item{};
            // use runs before GlobalUnlock, and the medium is released on every path once GetData
            // has succeeded.
            if (win32_read_drag_block(block, GlobalSize(medium.hGlobal), item) && win32_is_own_drag(item)) {
                use(item);
                taken = true;
            }
            GlobalUnlock(medium.hGlobal);
        }
    }
    ReleaseStgMedium(&medium);
    return taken;
}

}  // namespace

win32_drop_target_c::win32_drop_target_c(win32_wnd_c* served) : window(served) {}

HRESULT STDMETHODCALLTYPE win32_drop_target_c::QueryInterface(REFIID id, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (id != IID_IUnknown && id != IID_IDropTarget) return E_NOINTERFACE;
    *out = static_cast<IDropTarget*>(this);
    AddRef();
    return S_OK;
}

ULONG STDMETHODCALLTYPE win32_drop_target_c::AddRef() { return ULONG(InterlockedIncrement(&refs)); }

ULONG STDMETHODCALLTYPE win32_drop_target_c::Release() {
    LONG left = InterlockedDecrement(&refs);
    if (left == 0) delete this;
    return ULONG(left);
}

HRESULT STDMETHODCALLTYPE win32_drop_target_c::DragEnter(IDataObject* offered, DWORD keys, POINTL point,
                                                         DWORD* effect) {
    data = offered;
    // Only the check is wanted here, so the callback does nothing.
    acceptable = with_own_item(data, [](const win32_drag_item_t&) {});
    return DragOver(keys, point, effect);
}

HRESULT STDMETHODCALLTYPE win32_drop_target_c::DragOver(DWORD keys, POINTL, DWORD* effect) {
    if (!effect) return E_INVALIDARG;
    // Shift asks for a move, granted only if the source allows one; otherwise an accepted drag
    // copies.
    if (!acceptable)
        *effect = DROPEFFECT_NONE;
    else if ((keys & MK_SHIFT) && (*effect & DROPEFFECT_MOVE))
        *effect = DROPEFFECT_MOVE;
    else
        *effect = DROPEFFECT_COPY;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE win32_drop_target_c::DragLeave() {
    data = nullptr;
    acceptable = false;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE win32_drop_target_c::Drop(IDataObject* offered, DWORD, POINTL point, DWORD* effect) {
    data = nullptr;
    acceptable = false;
    win32_wnd_c* served = window;  // null once the window revoked the target
    bool taken = served && with_own_item(offered, [served, point](const win32_drag_item_t& item) {
        POINT position{point.x, point.y};
        // OLE gives the point in screen coordinates; it reaches on_drop in the served window's
        // client coordinates.
        ScreenToClient(served->hwnd, &position);
        served->on_drop(item.source, item.kind, item.data, item.size, position);
    });
    if (effect) *effect = taken ? DROPEFFECT_COPY : DROPEFFECT_NONE;
    return S_OK;
}
