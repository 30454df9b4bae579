#pragma once
// The IDropTarget of a toolkit window: takes drags in the private drag
// format begun by this process (they carry its drag token) and hands the
// item to the window's on_drop. Items are addresses in the source process,
// so blocks from other processes, or shorter than they claim, are refused.

#include <windows.h>

#include <ole2.h>

#include <cstdint>

class win32_wnd_c;

class win32_drop_target_c : public IDropTarget {
public:
    // Starts with a count of 1, held by the window.
    explicit win32_drop_target_c(win32_wnd_c* served);
    virtual ~win32_drop_target_c() = default;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** out) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    HRESULT STDMETHODCALLTYPE DragEnter(IDataObject* data, DWORD keys, POINTL point, DWORD* effect) override;
    HRESULT STDMETHODCALLTYPE DragOver(DWORD keys, POINTL point, DWORD* effect) override;
    HRESULT STDMETHODCALLTYPE DragLeave() override;
    // Copy when the window took the item, none when it was refused.
    HRESULT STDMETHODCALLTYPE Drop(IDataObject* data, DWORD keys, POINTL point, DWORD* effect) override;

    LONG refs = 1;
    IDataObject* data = nullptr;  // the drag in progress, not counted
    bool acceptable = false;      // the drag in progress carries an item we take
    win32_wnd_c* window;
};
