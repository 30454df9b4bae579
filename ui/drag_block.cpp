/*
 * Writes and reads the block that every toolkit drag carries, and draws the per-process token that
 * tells this process's blocks from any other's. win32_make_drag_block fills a zeroed HGLOBAL with
 * the header and the item's bytes. win32_read_drag_block checks a locked block's length against
 * the size it announces before handing back pointers into it. win32_is_own_drag compares the
 * block's token with the one drawn here.
 */
#include "ui/drag_block.h"

#include <ntsecapi.h>

#include <cstring>

namespace {

// The start of the block mimics a DROPFILES header: the offset of what
// follows, then the not-wide flag at 16.
constexpr int32_t header_offset = 20;

void put_int32(uint8_t* block, size_t at, int32_t value) { std::memcpy(block + at, &value, sizeof value); }

int32_t get_int32(const uint8_t* block, size_t at) {
    int32_t value;
    std::memcpy(&value, block + at, sizeof value);
    return value;
}

}  // namespace

uint64_t win32_drag_token() {
    // A function-local static is initialised once, even when first calls come in at the same time,
    // so every block of the process carries the same value.
    static const uint64_t token = [] {
        uint64_t drawn = 0;
        if (!RtlGenRandom(&drawn, sizeof drawn)) drawn = 0;
        return drawn;
    }();
    return token;
}

FORMATETC win32_drag_format() { return FORMATETC{WIN32_DRAG_FORMAT, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL}; }

HGLOBAL win32_make_drag_block(HWND source, int32_t kind, const void* item, int32_t size) {
    if (size < 0) return nullptr;
    // The size covers the header, the item and one extra zero byte: an 8-byte item makes 36 + 8 +
    // 1 = 45 bytes. Zero filling leaves bytes 12 to 19 zero.
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT | GMEM_DDESHARE, size_t(size) + WIN32_DRAG_HEADER + 1);
    if (!memory) return nullptr;
    auto* block = static_cast<uint8_t*>(GlobalLock(memory));
    if (!block) {
        GlobalFree(memory);
        return nullptr;
    }
    put_int32(block, 0, header_offset);
    const uint64_t token = win32_drag_token();
    std::memcpy(block + WIN32_DRAG_TOKEN_AT, &token, sizeof token);
    // Widened to 64 bits so the field has the same size in 32-bit and 64-bit builds.
    uint64_t handle = reinterpret_cast<uintptr_t>(source);
    std::memcpy(block + WIN32_DRAG_SOURCE_AT, &handle, sizeof handle);
    put_int32(block, WIN32_DRAG_KIND_AT, kind);
    put_int32(block, WIN32_DRAG_SIZE_AT, size);
    if (size > 0) std::memcpy(block + WIN32_DRAG_HEADER, item, size_t(size));
    GlobalUnlock(memory);
    return memory;
}

bool win32_read_drag_block(void* block, size_t length, win32_drag_item_t& out) {
    if (!block || length < size_t(WIN32_DRAG_HEADER)) return false;
    auto* bytes = static_cast<uint8_t*>(block);
    int32_t size = get_int32(bytes, WIN32_DRAG_SIZE_AT);
    // Compared as length - header, which cannot wrap after the check above, rather than adding
    // size to the header. An 8-byte item needs a length of 44, so 43 is refused.
    if (size < 0 || length - WIN32_DRAG_HEADER < size_t(size)) return false;
    std::memcpy(&out.token, bytes + WIN32_DRAG_TOKEN_AT, sizeof out.token);
    uint64_t handle;
    std::memcpy(&handle, bytes + WIN32_DRAG_SOURCE_AT, sizeof handle);
    out.source = reinterpret_cast<HWND>(uintptr_t(handle));
    out.kind = get_int32(bytes, WIN32_DRAG_KIND_AT);
    // Points into the caller's block, so it is valid only while that block stays locked.
    out.data = bytes + WIN32_DRAG_HEADER;
    out.size = size;
    return true;
}

bool win32_is_own_drag(const win32_drag_item_t& item) {
    const uint64_t token = win32_drag_token();
    // A zero token never matches, so when no random bytes were drawn every block is refused.
    return token != 0 && item.token == token;
}
