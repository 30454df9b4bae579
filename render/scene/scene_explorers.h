#pragma once
// The file types offered by the path rows of the scene and bitmap blocks.
// The core has no dialogs, so these stay null there; the Windows editors
// fill them in while the program loads, before any block is built (blocks
// copy the pointer when a scene or map is constructed).

class pexplorer_c;

struct lvx_scene_explorers_t {
    const pexplorer_c* output_rgb = nullptr;   // "Output RGB"
    const pexplorer_c* output_dsi = nullptr;   // "Output DSI"
    const pexplorer_c* export_path = nullptr;  // the export block's "Path"
    const pexplorer_c* bitmap_path = nullptr;  // the bitmap map's "Path"
};

extern constinit lvx_scene_explorers_t lvx_scene_explorers;
