#pragma once
// The atmosphere editor's compass (64 x 64) and clock (111 x 109) as JPEG
// files, drawn at build time from render/editors/data/compass.svg and
// clock.svg.

#include <cstdint>

extern const uint8_t compass_jpg[];
extern const int32_t compass_jpg_size;
extern const uint8_t clock_jpg[];
extern const int32_t clock_jpg_size;
