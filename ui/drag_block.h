#pragma once
// The block that every toolkit drag carries: a private clipboard format on
// an HGLOBAL naming the source window, a kind and the item's bytes. Items
// are addresses inside the dragging process, so a block is only trusted
// when it carries this process's drag token: any program can offer the
// format and name one of our windows, but none can know the token.

#include <windows.h>

#include <objidl.h>

#include <cstddef>
#include <cstdint>

constexpr CLIPFORMAT WIN32_DRAG_FORMAT = 0x27F;
constexpr int32_t WIN32_DRAG_HEADER = 36;  // the item starts here

// Offsets inside the block. The token sits where a DROPFILES header keeps
// its point.
constexpr size_t WIN32_DRAG_TOKEN_AT = 4;
constexpr size_t WIN32_DRAG_SOURCE_AT = 20;
constexpr size_t WIN32_DRAG_KIND_AT = 28;
constexpr size_t WIN32_DRAG_SIZE_AT = 32;

// What a drag block names; data points into the locked block.
struct win32_drag_item_t {
    uint64_t token;
    HWND source;
    int32_t kind;
    void* data;
    int32_t size;
};

// {WIN32_DRAG_FORMAT, no device, DVASPECT_CONTENT, -1, TYMED_HGLOBAL}.
FORMATETC win32_drag_format();
// Drawn at random once per process; zero (every drop refused) only when
// the system gives no random bytes.
uint64_t win32_drag_token();
// A new block of size + 37 zeroed bytes holding this process's token and
// the item; null when it cannot be allocated.
HGLOBAL win32_make_drag_block(HWND source, int32_t kind, const void* item, int32_t size);
// Reads a locked block of the given length; false when the length does not
// hold the header and the item it announces.
bool win32_read_drag_block(void* block, size_t length, win32_drag_item_t& out);
// The block was made by a drag of this process.
bool win32_is_own_drag(const win32_drag_item_t& item);
