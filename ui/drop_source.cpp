/*
 * Implements the COM drop source for toolkit drags. The constructor turns the buttons held at drag
 * start into a drop mask and a cancel mask, and QueryContinueDrag tests each polled key state
 * against them. The reference count is plain, not interlocked, and the last Release deletes the
 * object.
 */
#include "ui/drop_source.h"

win32_drop_source_c::win32_drop_source_c(int32_t buttons) {
    // Left wins when both buttons are down; with neither, both masks stay 0 and the first poll
    // without Escape drops.
    if (buttons & MK_LBUTTON) {
        drop_buttons = MK_LBUTTON;
        cancel_buttons = MK_RBUTTON;
    } else if (buttons & MK_RBUTTON) {
        drop_buttons = MK_RBUTTON;
        cancel_buttons = MK_LBUTTON;
    }
}

HRESULT STDMETHODCALLTYPE win32_drop_source_c::QueryInterface(REFIID id, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (id != IID_IUnknown && id != IID_IDropSource) return E_NOINTERFACE;
    *out = static_cast<IDropSource*>(this);
    AddRef();
    return S_OK;
}

ULONG STDMETHODCALLTYPE win32_drop_source_c::AddRef() { return ULONG(++refs); }

ULONG STDMETHODCALLTYPE win32_drop_source_c::Release() {
    int32_t left = --refs;
    if (left == 0) delete this;
    return ULONG(left);
}

HRESULT STDMETHODCALLTYPE win32_drop_source_c::QueryContinueDrag(BOOL escape, DWORD keys) {
    if (escape || (keys & DWORD(cancel_buttons))) return DRAGDROP_S_CANCEL;
    if (keys & DWORD(drop_buttons)) return S_OK;
    return DRAGDROP_S_DROP;
}

HRESULT STDMETHODCALLTYPE win32_drop_source_c::GiveFeedback(DWORD) { return DRAGDROP_S_USEDEFAULTCURSORS; }

int32_t win32_mouse_buttons() {
    int32_t buttons = 0;
    if (GetAsyncKeyState(VK_LBUTTON) & 0x8000) buttons |= MK_LBUTTON;
    if (GetAsyncKeyState(VK_RBUTTON) & 0x8000) buttons |= MK_RBUTTON;
    return buttons;
}
