// The engine library's load-time entry: set-up on process attach only.
#include <windows.h>

#include "sdk/sdk_module.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) sdk_attach(module);
    return TRUE;
}
