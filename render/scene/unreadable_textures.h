#pragma once
// Active bitmaps whose file could not be read render as the placeholder
// checkerboard. The scene's load and every render's preparation name each
// such file once in the log: a render begins a fresh log, which would
// otherwise no longer say why the checkerboard is there.

class lvx_scene_c;
class trace_c;

// One warning per path, over the scene's blocks and its materials' maps.
void warn_unreadable_textures(const lvx_scene_c& scene, trace_c& trace);
