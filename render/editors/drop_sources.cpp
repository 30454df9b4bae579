#include "render/editors/drop_sources.h"

#include <cstring>

// Accepts a payload only when the source window belongs to this process and the data is non-null.
// A pointer-sized payload is read as an address. An 8-byte payload is read as a 64-bit value that
// must fit in intptr_t. Any other size gives null.
const void* dropped_address(HWND source, const void* data, int32_t size) {
    DWORD process = 0;
    GetWindowThreadProcessId(source, &process);
    if (process != GetCurrentProcessId() || !data) return nullptr;
    if (size == int32_t(sizeof(void*))) {
        const void* address = nullptr;
        std::memcpy(&address, data, sizeof address);
        return address;
    }
    if (size == int32_t(sizeof(int64_t))) {
        int64_t value = 0;
        std::memcpy(&value, data, sizeof value);
        if (value < int64_t(INTPTR_MIN) || value > int64_t(INTPTR_MAX)) return nullptr;
        return reinterpret_cast<const void*>(intptr_t(value));
    }
    return nullptr;
}
