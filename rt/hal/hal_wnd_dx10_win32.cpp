/*
 * Creates and runs the Direct3D 10 window. create_device finds the work area through DXGI adapter
 * 0 and its output 0, opens the window, makes the device, picks a supported sample count and
 * creates a one-buffer swap chain over the client area. make_main_views then builds the
 * back-buffer view and, when a depth format is set, a depth buffer of the same size and sample
 * count, binds both and sets a full-size viewport. The back end gets those views when it is
 * created and again after every resize, which releases them and makes them again around
 * ResizeBuffers. shutdown releases everything in reverse and also runs from the destructor.
 */
#include "rt/hal/hal_wnd_dx10.h"

#include "rt/hal/com_release.h"
#include "rt/hal/hal_dx10.h"

hal_wnd_dx10_c::~hal_wnd_dx10_c() { shutdown(); }

int32_t hal_wnd_dx10_c::hal_kind() { return OZMSDK_HAL_DX10; }

bool hal_wnd_dx10_c::create_device(int32_t mode, HWND parent) {
    // A depth of 16 bits or fewer gets a 16-bit format; anything deeper takes 24-bit depth with 8
    // stencil bits.
    depth_format = depth_bits <= 16 ? DXGI_FORMAT_D16_UNORM : DXGI_FORMAT_D24_UNORM_S8_UINT;
    IDXGIFactory* factory = nullptr;
    if (FAILED(CreateDXGIFactory(IID_IDXGIFactory, reinterpret_cast<void**>(&factory)))) return false;
    IDXGIAdapter* dxgi_adapter = nullptr;
    IDXGIOutput* output = nullptr;
    bool made = false;
    // Each step runs only when the one before it succeeded, so made stays false from the first
    // failure on.
    if (SUCCEEDED(factory->EnumAdapters(0, &dxgi_adapter)) && SUCCEEDED(dxgi_adapter->EnumOutputs(0, &output))) {
        DXGI_OUTPUT_DESC output_desc;
        MONITORINFO monitor = {};
        monitor.cbSize = sizeof monitor;
        made = SUCCEEDED(output->GetDesc(&output_desc)) && GetMonitorInfoA(output_desc.Monitor, &monitor);
        made = made && create_window(mode, parent,
                                     hal_wnd_rect_t{monitor.rcWork.left, monitor.rcWork.top, monitor.rcWork.right,
                                                    monitor.rcWork.bottom});
        made = made && SUCCEEDED(D3D10CreateDevice(dxgi_adapter, D3D10_DRIVER_TYPE_HARDWARE, nullptr, 0,
                                                   D3D10_SDK_VERSION, &device));
        if (made) {
            // A count is usable when the device reports at least one quality level for it on the
            // back-buffer format.
            samples_in_use = hal_pick_sample_count(samples, [this](int32_t count) {
                UINT levels = 0;
                return SUCCEEDED(device->CheckMultisampleQualityLevels(back_format, UINT(count), &levels)) &&
                       levels > 0;
            });
            // Written back so that the caller sees the count in use, not the one it asked for.
            samples = samples_in_use;
            RECT client = {};
            // The buffer size comes from the client rectangle that create_window produced, not
            // from width and height.
            GetClientRect(hwnd, &client);
            DXGI_SWAP_CHAIN_DESC desc = {};
            desc.BufferDesc.Width = UINT(client.right);
            desc.BufferDesc.Height = UINT(client.bottom);
            desc.BufferDesc.RefreshRate = {60, 1};
            desc.BufferDesc.Format = back_format;
            desc.SampleDesc.Count = UINT(samples_in_use);
            desc.BufferUsage = DXGI_USAGE_RENDER_TARGET_OUTPUT;
            desc.BufferCount = 1;
            desc.OutputWindow = hwnd;
            desc.Windowed = !full_screen;
            desc.SwapEffect = DXGI_SWAP_EFFECT_DISCARD;
            desc.Flags = DXGI_SWAP_CHAIN_FLAG_ALLOW_MODE_SWITCH;
            made = SUCCEEDED(factory->CreateSwapChain(device, &desc, &swap_chain));
        }
    }
    // The factory, adapter and output are released on every path; only the device and swap chain
    // are kept.
    com_release(output);
    com_release(dxgi_adapter);
    com_release(factory);
    if (!made || !make_main_views()) return false;
    hal_dx10_c* backend = new hal_dx10_c(device, log);
    backend->set_main_views(back_view, depth_view);
    // Any earlier back end is deleted before the new one takes its place.
    delete hal;
    hal = backend;
    hal->create_default_states();
    return true;
}

bool hal_wnd_dx10_c::make_main_views() {
    if (FAILED(swap_chain->GetBuffer(0, IID_ID3D10Texture2D, reinterpret_cast<void**>(&back_buffer)))) return false;
    if (FAILED(device->CreateRenderTargetView(back_buffer, nullptr, &back_view))) return false;
    D3D10_TEXTURE2D_DESC back_desc;
    back_buffer->GetDesc(&back_desc);
    if (depth_format != DXGI_FORMAT_UNKNOWN) {
        D3D10_TEXTURE2D_DESC desc = {};
        desc.Width = back_desc.Width;
        desc.Height = back_desc.Height;
        desc.MipLevels = 1;
        desc.ArraySize = 1;
        desc.Format = depth_format;
        // A samples_in_use of 0 still needs a count of 1, and the depth buffer must have the back
        // buffer's sample count to be bound with it.
        desc.SampleDesc.Count = UINT(samples_in_use > 0 ? samples_in_use : 1);
        desc.Usage = D3D10_USAGE_DEFAULT;
        desc.BindFlags = D3D10_BIND_DEPTH_STENCIL;
        if (FAILED(device->CreateTexture2D(&desc, nullptr, &depth_buffer))) return false;
        D3D10_DEPTH_STENCIL_VIEW_DESC view = {};
        view.Format = depth_format;
        // Two or more samples need the multisample view dimension; one sample uses the plain 2-D
        // view.
        view.ViewDimension = desc.SampleDesc.Count >= 2 ? D3D10_DSV_DIMENSION_TEXTURE2DMS : D3D10_DSV_DIMENSION_TEXTURE2D;
        if (FAILED(device->CreateDepthStencilView(depth_buffer, &view, &depth_view))) return false;
    }
    device->OMSetRenderTargets(1, &back_view, depth_view);
    D3D10_VIEWPORT viewport = {0, 0, back_desc.Width, back_desc.Height, 0.0f, 1.0f};
    device->RSSetViewports(1, &viewport);
    return true;
}

void hal_wnd_dx10_c::release_main_views() {
    // Targets are unbound first, so that the device holds no reference to the views being
    // released.
    if (device) device->OMSetRenderTargets(0, nullptr, nullptr);
    com_release(depth_view);
    com_release(depth_buffer);
    com_release(back_view);
    com_release(back_buffer);
}

void hal_wnd_dx10_c::shutdown() {
    if (hal) hal->shutdown();
    delete hal;
    hal = nullptr;
    release_main_views();
    // The swap chain leaves full screen before it is released.
    if (swap_chain && full_screen) swap_chain->SetFullscreenState(FALSE, nullptr);
    com_release(swap_chain);
    com_release(device);
    destroy_window();
}

void hal_wnd_dx10_c::begin_frame() {
    if (!hal) return;
    hal->viewport_width = width;
    hal->viewport_height = height;
}

void hal_wnd_dx10_c::present() {
    if (swap_chain) swap_chain->Present(0, 0);
}

void hal_wnd_dx10_c::resize(int32_t new_width, int32_t new_height) {
    hal_wnd_c::resize(new_width, new_height);
    // The base records the size even when nothing can be resized; a zero size, as from a minimised
    // window, changes nothing else.
    if (!device || !swap_chain || new_width <= 0 || new_height <= 0) return;
    release_main_views();
    if (FAILED(swap_chain->ResizeBuffers(1, UINT(new_width), UINT(new_height), back_format, 0)) ||
        !make_main_views()) {
        release_main_views();
    }
    // The cast holds because create_device is the only place this window makes a back end, and it
    // makes a hal_dx10_c.
    if (hal) static_cast<hal_dx10_c*>(hal)->set_main_views(back_view, depth_view);
}
