#pragma once
// Test support: a theme built from a registry value of a key of the test's
// own, and a memory device context whose pixels can be read back.

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "ui/theme.h"

// Writes app_key\values\theme as the text given (or nothing for null),
// builds the theme from it and removes the key again.
class registry_theme_c {
public:
    registry_theme_c(const char* app_key, const char* value) : key(std::string("Software\\Classes\\") + app_key) {
        if (value) {
            RegSetKeyValueA(HKEY_CURRENT_USER, (key + "\\values\\theme").c_str(), nullptr, REG_SZ, value,
                            DWORD(strlen(value) + 1));
        }
        theme = new win32_theme_c(app_key);
    }
    ~registry_theme_c() {
        delete theme;
        RegDeleteTreeA(HKEY_CURRENT_USER, key.c_str());
    }

    std::string key;
    win32_theme_c* theme;
};

// A top-down 32-bit bitmap selected into a memory device context.
class memory_dc_c {
public:
    memory_dc_c(int32_t w, int32_t h) : width(w), height(h) {
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = w;
        info.bmiHeader.biHeight = -h;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        dc = CreateCompatibleDC(nullptr);
        bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits), nullptr, 0);
        old = SelectObject(dc, bitmap);
        fill(RGB(255, 0, 255));
    }
    ~memory_dc_c() {
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    memory_dc_c(const memory_dc_c&) = delete;
    memory_dc_c& operator=(const memory_dc_c&) = delete;

    void fill(COLORREF color) {
        for (int32_t i = 0; i < width * height; ++i) {
            bits[i] = (GetRValue(color) << 16) | (GetGValue(color) << 8) | GetBValue(color);
        }
    }
    COLORREF at(int32_t x, int32_t y) const {
        GdiFlush();
        uint32_t p = bits[y * width + x];
        return RGB((p >> 16) & 255, (p >> 8) & 255, p & 255);
    }
    bool contains(COLORREF color) const {
        GdiFlush();
        for (int32_t y = 0; y < height; ++y) {
            for (int32_t x = 0; x < width; ++x) {
                if (at(x, y) == color) return true;
            }
        }
        return false;
    }
    // Bounding box of the pixels that differ from the colour; empty when none.
    RECT ink(COLORREF background) const {
        RECT box = {width, height, 0, 0};
        for (int32_t y = 0; y < height; ++y) {
            for (int32_t x = 0; x < width; ++x) {
                if (at(x, y) == background) continue;
                box.left = std::min<LONG>(box.left, x);
                box.top = std::min<LONG>(box.top, y);
                box.right = std::max<LONG>(box.right, x + 1);
                box.bottom = std::max<LONG>(box.bottom, y + 1);
            }
        }
        return box;
    }

    int32_t width;
    int32_t height;
    HDC dc;
    HBITMAP bitmap;
    HGDIOBJ old;
    uint32_t* bits = nullptr;
};
