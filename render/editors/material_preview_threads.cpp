/*
 * Keeps the preview thread count in one process-wide atomic; loads and stores are relaxed because
 * the count orders no other data.
 */
#include "render/editors/material_preview_threads.h"

#include <algorithm>
#include <atomic>

namespace {

std::atomic<int32_t> preview_threads{1};

}  // namespace

void set_material_preview_threads(int32_t processors) {
    // Zero and negative counts both become 1.
    preview_threads.store(std::max(processors, 1), std::memory_order_relaxed);
}

int32_t material_preview_threads() { return preview_threads.load(std::memory_order_relaxed); }
