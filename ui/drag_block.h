#pragma once
// The block that every toolkit drag carries: a private clipboard format on
// an HGLOBAL naming the source window, a kind and the item's bytes. Items
// are addresses inside the dragging process, so a block is only trusted
// when its source window belongs to this process.

#include <windows.h>

#include <objidl.h>

#include <cstddef>
#include <cstdint>

constexpr CLIPFORMAT WIN32_DRAG_FORMAT = 0x27F;
constexpr int32_t WIN32_DRAG_HEADER = 36;  // the item starts here

// Offsets inside the block.
constexpr size_t WIN32_DRAG_SOURCE_AT = 20;
constexpr size_t WIN32_DRAG_KIND_AT = 28;
constexpr size_t WIN32_DRAG_SIZE_AT = 32;

// What a drag block names; data points into the locked block.
struct win32_drag_item_t {
    HWND source;
    int32_t kind;
    void* data;
    int32_t size;
};

// {WIN32_DRAG_FORMAT, no device, DVASPECT_CONTENT, -1, TYMED_HGLOBAL}.
FORMATETC win32_drag_format();
// A new block of size + 37 zeroed bytes holding the item; null when it
// cannot be allocated.
HGLOBAL win32_make_drag_block(HWND source, int32_t kind, const void* item, int32_t size);
// Reads a locked block of the given length; false when the length does not
// hold the header and the item it announces.
bool win32_read_drag_block(void* block, size_t length, win32_drag_item_t& out);
// The window exists and belongs to this process.
bool win32_is_own_window(HWND window);
