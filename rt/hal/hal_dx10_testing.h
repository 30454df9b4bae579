#pragma once
// Test support for the Direct3D 10 window: one embedded in a test popup,
// and its back buffer read back.

#include <array>
#include <cstdint>
#include <vector>

#include "rt/hal/hal_wnd_dx10.h"
#include "ui/wnd_testing.h"

using rgba8_t = std::array<uint8_t, 4>;

// Pixels of the back buffer, row by row, read through a staging copy;
// empty when the copy cannot be made or mapped.
inline std::vector<rgba8_t> hal_dx10_read_back(hal_wnd_dx10_c& window) {
    D3D10_TEXTURE2D_DESC desc;
    window.back_buffer->GetDesc(&desc);
    desc.Usage = D3D10_USAGE_STAGING;
    desc.BindFlags = 0;
    desc.CPUAccessFlags = D3D10_CPU_ACCESS_READ;
    desc.MiscFlags = 0;
    ID3D10Texture2D* staging = nullptr;
    std::vector<rgba8_t> pixels;
    if (FAILED(window.device->CreateTexture2D(&desc, nullptr, &staging))) return pixels;
    window.device->CopyResource(staging, window.back_buffer);
    D3D10_MAPPED_TEXTURE2D mapped;
    if (SUCCEEDED(staging->Map(0, D3D10_MAP_READ, 0, &mapped))) {
        for (UINT y = 0; y < desc.Height; ++y) {
            const uint8_t* row = static_cast<const uint8_t*>(mapped.pData) + size_t(y) * mapped.RowPitch;
            for (UINT x = 0; x < desc.Width; ++x)
                pixels.push_back({row[4 * x], row[4 * x + 1], row[4 * x + 2], row[4 * x + 3]});
        }
        staging->Unmap(0);
    }
    staging->Release();
    return pixels;
}

// A Direct3D 10 window with a client area of exactly width x height,
// embedded in a popup of its own.
struct dx10_test_window_t {
    bool create(int32_t width, int32_t height) {
        window.width = width;
        window.height = height;
        return window.create_device(HAL_WND_EMBEDDED, make_test_popup(owner));
    }

    call_log_t log;
    recording_wnd_c owner{log};
    hal_wnd_dx10_c window{test_instance()};
};
