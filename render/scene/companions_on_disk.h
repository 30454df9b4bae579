#pragma once
// What a scene's folder holds on the disk, as a reader finds it: the stamp
// a scene text names and the stamps its companion files end with
// (companion_files.h). Saves decide and check by these, not by what the
// scene in memory remembers: another process may have saved there since.

#include "foundation/str.h"

class companion_writes_c;
class lvx_scene_c;

// The stamp the scene text at path names in its head, where saves write it
// (empty for none). False when the text cannot be read.
bool read_text_stamp(const char* path, str_c& stamp);

// True when every companion file that a text naming stamp in folder would
// have the frames of scene holding objects read (under its staged name
// where that lies there, as readers take them) ends with stamp. Else false,
// with why saying which file holds what. With written, the save that
// wrote them: only the files it wrote are read, as a reader of its text
// reads no more; else each frame's are read as far as they are numbered
// without a gap.
bool companions_end_with(const lvx_scene_c& scene, const char* folder, const char* stamp, str_c& why,
                         const companion_writes_c* written = nullptr);
