#pragma once
// What the atmosphere editor's mouse tools write into a sky: the place from
// a point of the world map, the heading from the compass, the time from the
// clock, the preview camera's heading, tilt and zoom. Every row written is
// pushed to its panel control; the caller recomputes and redraws.

#include <cstdint>

class lvx_sky_c;

// Zones of the two location canvases.
enum SKY_ZONE : int32_t { SKY_ZONE_NONE = -1, SKY_ZONE_MAP = 0, SKY_ZONE_COMPASS = 1, SKY_ZONE_CLOCK = 2 };

// The zone of canvas point (x, y) with its coordinates (u, v) in the zone.
// Zone 0 is the map (no bounds test), 1 and 2 force the compass or the
// clock; a negative zone tests the compass's and then the clock's square
// and answers -1 outside both.
int32_t sky_hit_test(int32_t x, int32_t y, float& u, float& v, int32_t zone);
// The angle of (d, e) counter-clockwise from +d, in (-pi/2, 3 pi/2].
float sky_dial_angle(float d, float e);
// Writes the zone's rows from (u, v): the place (zone 0), the heading (1)
// or the time of day (2, on a 12-hour dial, the afternoon kept).
void sky_apply_zone(lvx_sky_c& sky, int32_t zone, float u, float v);
// Heading wrapped into 0..359 and tilt clamped to 1..89, written to the
// camera block's "Pan" and "Tilt".
void sky_set_camera(lvx_sky_c& sky, int32_t heading, int32_t tilt);
// "Zoom" 15 lower for a forward wheel turn (positive delta), else 15
// higher, kept in 0..100.
void sky_step_zoom(lvx_sky_c& sky, int32_t wheel_delta);
