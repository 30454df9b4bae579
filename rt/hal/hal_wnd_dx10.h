#pragma once
// The Direct3D 10 graphics window: the DXGI swap chain, the device and the
// main render and depth views, which it hands to its back end
// (hal_dx10_c) and remakes on every resize.

#include <d3d10.h>
#include <dxgi.h>

#include "rt/hal/hal_wnd.h"

class hal_wnd_dx10_c : public hal_wnd_c {
public:
    using hal_wnd_c::hal_wnd_c;
    ~hal_wnd_dx10_c() override;

    int32_t hal_kind() override;  // OZMSDK_HAL_DX10
    // Adapter 0 and its output 0 give the work area; the sample count is
    // the first of requested, requested - 2, ... the device supports for
    // the back-buffer format, written back to samples. False, without a
    // message, when any device object cannot be made.
    bool create_device(int32_t mode, HWND parent) override;
    void shutdown() override;
    void begin_frame() override;  // the window size becomes the back end's viewport
    void present() override;      // immediately, without waiting for the display
    // Remakes the back buffer's view and the depth buffer at the new size.
    void resize(int32_t new_width, int32_t new_height) override;

    // The back buffer and depth buffer with their views: the main target.
    bool make_main_views();
    void release_main_views();

    ID3D10Device* device = nullptr;
    IDXGISwapChain* swap_chain = nullptr;
    ID3D10Texture2D* back_buffer = nullptr;
    ID3D10RenderTargetView* back_view = nullptr;
    ID3D10Texture2D* depth_buffer = nullptr;
    ID3D10DepthStencilView* depth_view = nullptr;
    DXGI_FORMAT back_format = DXGI_FORMAT_R8G8B8A8_UNORM;
    DXGI_FORMAT depth_format = DXGI_FORMAT_UNKNOWN;
    int32_t samples_in_use = 0;
};
