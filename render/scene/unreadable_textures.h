#pragma once
// Active bitmaps whose file could not be read render as the placeholder
// checkerboard. The scene's load and every render's preparation name each
// such file once in the log: a render begins a fresh log, which would
// otherwise no longer say why the checkerboard is there. So does an active
// bitmap without a file whose map's own path line names one: that line is
// only the map's name, never read as its picture.

class lvx_scene_c;
class trace_c;

// One warning per path, over the scene's own maps and its materials'.
void warn_unreadable_textures(const lvx_scene_c& scene, trace_c& trace);
