#pragma once
// The IDropSource of a toolkit drag: the button that started the drag drops
// it when released, the other button or Escape cancels it.

#include <windows.h>

#include <ole2.h>

#include <cstdint>

class win32_drop_source_c : public IDropSource {
public:
    // buttons: the MK_LBUTTON and MK_RBUTTON bits down as the drag starts.
    // Starts with a count of 0; the creator AddRefs.
    explicit win32_drop_source_c(int32_t buttons);
    virtual ~win32_drop_source_c() = default;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** out) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    HRESULT STDMETHODCALLTYPE QueryContinueDrag(BOOL escape, DWORD keys) override;
    HRESULT STDMETHODCALLTYPE GiveFeedback(DWORD effect) override;

    int32_t refs = 0;
    int32_t cancel_buttons = 0;
    int32_t drop_buttons = 0;
};

// MK_LBUTTON and MK_RBUTTON for the mouse buttons down now.
int32_t win32_mouse_buttons();
