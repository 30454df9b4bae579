#pragma once
// Small RGB8 previews carried inside inic files as a "ditherDef" group: a
// palette of at most 255 colours, one "pal" line per channel, then one "hex"
// line of palette indices per image row, bottom row first. A code FF starts
// a run: FF, the run length and the index.

#include <cstdio>

#include "foundation/image/img.h"
#include "foundation/inic/inic_group.h"

// Writes the block at the file's position, as the last statement of a group
// whose opening the caller has written. The palette's tolerance grows from 4
// until 255 colours are enough. A row whose codes would pass the inic limit
// on text values is cut at a whole code, so the file always reads back.
// Images other than RGB8 write nothing.
void thumbnail_write(std::FILE* file, const img_c& image);

// Paints the "ditherDef" group among group's own statements into image,
// which the caller has created in RGB8 at the thumbnail's size. Rows and
// pixels the block does not reach keep their colour. A block without three
// well-formed palette lines of at most 255 entries paints nothing.
void thumbnail_read(const inic_group_c& group, img_c* image);
