#include <windows.h>

#include "rt/hal/hal.h"

namespace {

// Each library is loaded and freed again at once: the engine only asks
// whether a back end can start before it makes its window.
bool loadable(const char* const* names, int count) {
    for (int i = 0; i < count; ++i) {
        HMODULE module = LoadLibraryA(names[i]);
        if (!module) return false;
        FreeLibrary(module);
    }
    return true;
}

}  // namespace

bool hal_c::available_dx10() {
    const char* const names[] = {"d3d10.dll", "dxgi.dll"};
    return loadable(names, 2);
}

bool hal_c::available_dx9() {
    const char* const names[] = {"d3d9.dll", "d3dx9_35.dll"};
    return loadable(names, 2);
}
