/* Opens a window on the desktop of the Wine prefix it runs in and exits 0,
   or 1 when there is no window to be had (the desktop's explorer never
   started). tools/wine-env.sh runs it on each desktop it starts. */
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR command, int show) {
    HWND window = CreateWindowExW(0, L"STATIC", L"desktop check", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 64, 64,
                                  NULL, NULL, instance, NULL);
    (void)previous, (void)command, (void)show;
    if (!window) return 1;
    DestroyWindow(window);
    return 0;
}
