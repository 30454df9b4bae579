/*
 * Runs the engine's window on a Direct3D 9 device. init_api makes the Direct3D object and reads
 * the default adapter's caps. create_device then fills the present parameters, makes the window
 * through the base class, creates the device and wraps it in a hal_dx9_c back end with default
 * states. begin_frame and present bracket each frame with BeginScene, EndScene and Present, and
 * resize resets the device to the new back-buffer size. release frees back end, device and
 * Direct3D object in that order, and shutdown also destroys the window and restores the display
 * mode after full screen.
 */
#include "rt/hal/hal_wnd_dx9.h"

#include <vector>

#include "foundation/trace.h"
#include "rt/hal/hal_wnd_dx9_refresh.h"

namespace {

constexpr UINT sdk_version = 32;

// Depth bits of 16 or fewer give D16 and drop any stencil; above that, stencil bits pick D24S8
// over D24X8, so 24/8 gives D24S8 while 16/8 gives D16.
D3DFORMAT depth_format(int32_t depth_bits, int32_t stencil_bits) {
    if (depth_bits <= 16) return D3DFMT_D16;
    return stencil_bits > 0 ? D3DFMT_D24S8 : D3DFMT_D24X8;
}

// Collects the default adapter's X8R8G8B8 modes, skipping any that fail to enumerate, and lets
// hal_wnd_dx9_refresh_rate choose a rate for the requested size.
int32_t full_screen_rate(IDirect3D9* d3d, int32_t width, int32_t height) {
    std::vector<hal_display_mode_t> modes;
    UINT count = d3d->GetAdapterModeCount(D3DADAPTER_DEFAULT, D3DFMT_X8R8G8B8);
    for (UINT i = 0; i < count; ++i) {
        D3DDISPLAYMODE mode;
        if (SUCCEEDED(d3d->EnumAdapterModes(D3DADAPTER_DEFAULT, D3DFMT_X8R8G8B8, i, &mode))) {
            modes.push_back({int32_t(mode.Width), int32_t(mode.Height), int32_t(mode.RefreshRate)});
        }
    }
    return hal_wnd_dx9_refresh_rate(modes.data(), int32_t(modes.size()), width, height);
}

hal_wnd_rect_t work_area(IDirect3D9* d3d) {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    HMONITOR monitor = d3d->GetAdapterMonitor(D3DADAPTER_DEFAULT);
    // Without a monitor handle or its info, the system's work area is used instead.
    if (!monitor || !GetMonitorInfoA(monitor, &info)) {
        SystemParametersInfoA(SPI_GETWORKAREA, 0, &info.rcWork, 0);
    }
    return {int32_t(info.rcWork.left), int32_t(info.rcWork.top), int32_t(info.rcWork.right),
            int32_t(info.rcWork.bottom)};
}

}  // namespace

hal_wnd_dx9_c::~hal_wnd_dx9_c() { release(); }

int32_t hal_wnd_dx9_c::hal_kind() { return OZMSDK_HAL_DX9C; }

bool hal_wnd_dx9_c::init_api() {
    // A second call keeps the existing object and only reads the caps again.
    if (!d3d) d3d = Direct3DCreate9(sdk_version);
    if (!d3d) {
        MessageBoxA(nullptr, "Couldn't initialize Direct3D\nMake sure you have DirectX 9.0c or later installed",
                    "Error", MB_ICONERROR | MB_OK);
        return false;
    }
    d3d->GetDeviceCaps(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, &caps);
    return true;
}

bool hal_wnd_dx9_c::create_device(int32_t mode, HWND parent) {
    if (!d3d && !init_api()) return false;
    D3DPRESENT_PARAMETERS& pp = present_parameters;
    pp = D3DPRESENT_PARAMETERS{};
    pp.BackBufferFormat = D3DFMT_X8R8G8B8;
    pp.BackBufferCount = 1;
    pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
    pp.Windowed = mode != HAL_WND_FULL_SCREEN;
    pp.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    // Zero or negative depth bits leave the device without a depth buffer.
    if (depth_bits >= 1) {
        pp.EnableAutoDepthStencil = TRUE;
        pp.AutoDepthStencilFormat = depth_format(depth_bits, stencil_bits);
    }
    // The rate is looked up from the requested size before the window exists.
    if (mode == HAL_WND_FULL_SCREEN) pp.FullScreen_RefreshRateInHz = UINT(full_screen_rate(d3d, width, height));

    if (!create_window(mode, parent, work_area(d3d))) return false;
    // The back buffer takes width and height as they stand once create_window has made the window.
    pp.BackBufferWidth = UINT(width);
    pp.BackBufferHeight = UINT(height);
    pp.hDeviceWindow = hwnd;

    // An odd count that fails is tried once more without multisampling.
    int32_t count = samples > 0 ? samples : 0;
    for (;;) {
        pp.MultiSampleType = D3DMULTISAMPLE_TYPE(count);
        if (SUCCEEDED(d3d->CreateDevice(UINT(adapter), D3DDEVTYPE_HAL, hwnd, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp,
                                        &device))) {
            break;
        }
        device = nullptr;
        if (count < 1) {
            MessageBoxA(hwnd, "Couldn't create Direct3D device interface", "Error", MB_ICONERROR | MB_OK);
            return false;
        }
        // A request of 8 tries 8, 6, 4, 2 and then 0; only a failure at 0 ends creation.
        count = count >= 2 ? count - 2 : 0;
    }
    // samples now holds the count the device was actually made with.
    samples = count;
    // Any earlier back end is replaced, so a repeated create_device does not keep two.
    delete hal;
    hal = new hal_dx9_c(device, caps);
    hal->create_default_states();
    return true;
}

void hal_wnd_dx9_c::release() {
    // The back end goes first because it wraps the device, and the device goes before the Direct3D
    // object that made it. Nulling every pointer makes a second call, from shutdown and then the
    // destructor, do nothing.
    if (hal) hal->shutdown();
    delete hal;
    hal = nullptr;
    if (device) device->Release();
    if (d3d) d3d->Release();
    device = nullptr;
    d3d = nullptr;
}

void hal_wnd_dx9_c::shutdown() {
    // The device is released before the base class destroys the window, and the base finds no back
    // end left to shut down.
    release();
    hal_wnd_c::shutdown();
    // ChangeDisplaySettingsExA with no mode returns the display to its registry settings after
    // full screen.
    if (full_screen) ChangeDisplaySettingsExA(nullptr, nullptr, nullptr, 0, nullptr);
}

void hal_wnd_dx9_c::begin_frame() {
    if (hal) {
        // The viewport size is copied into the back end every frame, so it follows the last
        // resize.
        hal->viewport_width = width;
        hal->viewport_height = height;
    }
    if (device) device->BeginScene();
}

void hal_wnd_dx9_c::present() {
    if (!device) return;
    device->EndScene();
    device->Present(nullptr, nullptr, nullptr, nullptr);
}

void hal_wnd_dx9_c::resize(int32_t new_width, int32_t new_height) {
    hal_wnd_c::resize(new_width, new_height);
    if (!device || !hal) return;
    present_parameters.BackBufferWidth = UINT(width);
    present_parameters.BackBufferHeight = UINT(height);
    // A failed reset is logged only when a log is set; the viewport is set either way.
    if (!back_end()->reset_device(&present_parameters) && log) {
        log->error("Could not reset the Direct3D 9 device to %dx%d", int(width), int(height));
    }
    D3DVIEWPORT9 viewport{0, 0, DWORD(width), DWORD(height), 0.0f, 1.0f};
    device->SetViewport(&viewport);
}
