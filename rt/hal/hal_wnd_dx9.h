#pragma once
// The window of the Direct3D 9 back end: owns the Direct3D object, the
// device and the hal_dx9_c made on it. Multisampling that the device
// refuses is lowered two samples at a time until a device can be made.

#include <d3d9.h>

#include "rt/hal/hal_dx9.h"
#include "rt/hal/hal_wnd.h"

class hal_wnd_dx9_c : public hal_wnd_c {
public:
    using hal_wnd_c::hal_wnd_c;
    ~hal_wnd_dx9_c() override;

    int32_t hal_kind() override;  // OZMSDK_HAL_DX9C
    // The Direct3D object and the capabilities of adapter 0; false, after a
    // message box, when Direct3D 9 cannot be had.
    bool init_api() override;
    // The window in the work area of the adapter's monitor, then the device
    // and the back end with its preset states; false, after a message box,
    // when no device can be made even without multisampling.
    bool create_device(int32_t mode, HWND parent) override;
    void shutdown() override;
    void begin_frame() override;  // the viewport size, then the device's scene
    void present() override;
    // Resets the device to the new size; a failed reset goes to the log.
    void resize(int32_t new_width, int32_t new_height) override;

    hal_dx9_c* back_end() { return static_cast<hal_dx9_c*>(hal); }

    IDirect3D9* d3d = nullptr;
    IDirect3DDevice9* device = nullptr;
    D3DCAPS9 caps{};
    D3DPRESENT_PARAMETERS present_parameters{};  // kept for resets

private:
    void release();
};
