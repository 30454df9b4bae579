/*
 * Drains this thread's message queue and fetches the temp folder path.
 */
#include "ui/message_pump.h"

#include <windows.h>

void win32_peek_messages() {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

void get_temp_dir(str_c& out) {
    char path[1024] = {};
    DWORD length = GetTempPathA(1023, path);
    // Empty when the call fails or the path did not fit.
    out.set(length > 0 && length < 1023 ? path : "");
}
