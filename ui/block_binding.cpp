/*
 * Keeps the process-wide binding: a pointer that starts at a built-in base instance, is replaced
 * by win32_block_binding_install and is read by win32_block_binding.
 */
#include "ui/block_binding.h"

#include "ui/pblock/pblock.h"

namespace {

win32_block_binding_c base_binding;
win32_block_binding_c* installed = &base_binding;

}  // namespace

void win32_block_binding_c::set_window(pblock_c* block, HWND window) {
    block->window = window;
    // Every value's control is refreshed once the block knows its window.
    for (int32_t i = 0; i < block->value_count(); i++) block->refresh_control(i);
}

void win32_block_binding_c::on_command(pblock_c*, HWND, WPARAM, LPARAM) {}

void win32_block_binding_c::on_notify(pblock_c*, HWND, int32_t, NMHDR*) {}

void win32_block_binding_c::on_scroll(pblock_c*, HWND, HWND, WPARAM) {}

win32_block_binding_c& win32_block_binding() { return *installed; }

void win32_block_binding_install(win32_block_binding_c* binding) { installed = binding ? binding : &base_binding; }
