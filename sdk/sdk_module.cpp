/*
 * Keeps the library's module handle in a file-local global and runs the load-time set-up.
 */
#include "sdk/sdk_module.h"

#include "foundation/cpu.h"
#include "foundation/trace.h"
#include "render/editors/material_preview_threads.h"
#include "render/material/spectrum.h"

namespace {
HINSTANCE module_instance = nullptr;
}

HINSTANCE sdk_instance() { return module_instance; }

void sdk_attach(HINSTANCE module) {
    // A null module leaves the handle unset for a later call; each call still redoes the set-up
    // below.
    if (!module_instance) module_instance = module;
    trace_null_c quiet;
    detect_logical_processors(&quiet);
    // Must follow detection, which supplies this count.
    set_material_preview_threads(logical_processor_count());
    init_spectral_tables();
}
