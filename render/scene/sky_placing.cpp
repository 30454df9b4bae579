/*
 * Turns mouse positions on the atmosphere editor's canvases into sky rows. sky_hit_test picks a
 * zone and gives the pixel-centre coordinates (u, v) inside it. sky_apply_zone turns those into a
 * place, a heading or a time. Every row goes through write, which also refreshes its control, and
 * the camera setters wrap or clamp their input before writing.
 */
#include "render/scene/sky_placing.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "render/scene/sky.h"

namespace {

constexpr float pi_float = 3.14159265f;

// The test is half-open: the right and bottom edges lie outside, so x = 180 misses the compass.
bool inside(int32_t x, int32_t y, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    return x >= left && x < right && y >= top && y < bottom;
}

void write(pblock_c& block, int32_t id, int32_t value) {
    block.set_int(id, value);
    block.refresh_control(id);
}

int32_t degrees_of(float angle) { return int32_t(angle * 180.0f / pi_float); }

}  // namespace

// The map zone has no bounds test, so dragging past the map gives u and v outside 0..1.
// sky_apply_zone clamps them.
int32_t sky_hit_test(int32_t x, int32_t y, float& u, float& v, int32_t zone) {
    if (zone < 0) {
        if (inside(x, y, 130, 17, 180, 67))
            zone = SKY_ZONE_COMPASS;
        else if (inside(x, y, 200, 18, 250, 68))
            zone = SKY_ZONE_CLOCK;
        else
            return SKY_ZONE_NONE;
    }
    switch (zone) {
    case SKY_ZONE_MAP:
        u = (float(x) - 2 + 0.5f) / 260.0f;
        v = (float(y) - 2 + 0.5f) / 132.0f;
        return zone;
    case SKY_ZONE_COMPASS:
        // Compass u and v run 0..1 from the square's corner. The clock's are centred on (225, 43),
        // so x = 200 gives u = -24.5/49.
        u = (float(x) - 130 + 0.5f) / 49.0f;
        v = (float(y) - 17 + 0.5f) / 49.0f;
        return zone;
    case SKY_ZONE_CLOCK:
        u = (float(x) - 225 + 0.5f) / 49.0f;
        v = (float(y) - 43 + 0.5f) / 49.0f;
        return zone;
    default:
        return SKY_ZONE_NONE;
    }
}

// The axes are handled first, so nothing is divided by zero. Otherwise the angle is the atan of
// the smaller-over-larger ratio, placed in its quadrant: (-1, -1) gives pi/4 + pi.
float sky_dial_angle(float d, float e) {
    if (d == 0) return e >= 0 ? pi_float / 2 : 3 * pi_float / 2;
    if (e == 0) return d >= 0 ? 0.0f : pi_float;
    const float g = std::fabs(d) > std::fabs(e) ? std::atan(std::fabs(e / d)) : pi_float / 2 - std::atan(std::fabs(d / e));
    if (d < 0 && e < 0) return g + pi_float;
    if (d > 0 && e < 0) return -g;
    if (d < 0 && e > 0) return pi_float - g;
    return g;
}

void sky_apply_zone(lvx_sky_c& sky, int32_t zone, float u, float v) {
    pblock_c& earth = sky.blocks[SKY_BLOCK_EARTH];
    pblock_c& sun = sky.blocks[SKY_BLOCK_SUN];
    if (zone == SKY_ZONE_MAP) {
        // Works in minutes of arc, clamped so degrees stay within ±179 and ±89. Truncation gives
        // degree and minute the same sign, and the minute is stored as its absolute value. For
        // example, x = 132 gives 41.5 minutes, written as 0 degrees 41 minutes.
        const int32_t lng = int32_t(std::clamp((u * 360.0f - 180.0f) * 60.0f, -10799.0f, 10799.0f));
        const int32_t lat = int32_t(std::clamp((v * 180.0f - 90.0f) * 60.0f, -5399.0f, 5399.0f));
        write(earth, SKY_LNGDEG, lng / 60);
        write(earth, SKY_LNGMIN, std::abs(lng % 60));
        write(earth, SKY_LATDEG, lat / 60);
        write(earth, SKY_LATMIN, std::abs(lat % 60));
    } else if (zone == SKY_ZONE_COMPASS) {
        // v grows downward, so 0.5 - v points up. Ninety minus the angle from east gives a heading
        // clockwise from north: top 0, right 90, bottom -180.
        write(earth, SKY_HEADING, 90 - degrees_of(sky_dial_angle(u - 0.5f, 0.5f - v)));
    } else if (zone == SKY_ZONE_CLOCK) {
        // d = -v and e = u measure clockwise from 12 o'clock. One turn of this dial is 720
        // minutes, and an afternoon hour adds a turn. At 15:00 the 6 o'clock mark gives about 180
        // + 360 = 540 degrees, which is 1080 minutes, or 18:00.
        int32_t deg = degrees_of(sky_dial_angle(-v, u));
        if (deg < 0) deg += 360;
        if (sun.get_int(SKY_HOUR) >= 12) deg += 360;
        const int32_t minutes = deg * 720 / 360;
        write(sun, SKY_HOUR, (minutes / 60) % 24);
        write(sun, SKY_MINUTE, minutes % 60);
    }
}

void sky_set_camera(lvx_sky_c& sky, int32_t heading, int32_t tilt) {
    // 359 - ((359 - heading) mod 360) below 0, heading mod 360 from 360 on:
    // the same as a floored modulo, which no heading can overflow.
    heading %= 360;
    // C++ % truncates toward zero, so a negative remainder is lifted into range. -1 gives 359;
    // INT32_MIN gives -128, then 232.
    if (heading < 0) heading += 360;
    pblock_c& camera = sky.blocks[SKY_BLOCK_CAMERA];
    write(camera, SKY_PAN, heading);
    write(camera, SKY_TILT, std::clamp(tilt, 1, 89));
}

void sky_step_zoom(lvx_sky_c& sky, int32_t wheel_delta) {
    pblock_c& camera = sky.blocks[SKY_BLOCK_CAMERA];
    // Only the sign of the delta counts, and a delta of 0 zooms out. Zoom 95 with delta 0 gives
    // 110, which is clamped to 100.
    const int32_t zoom = camera.limited_int(SKY_ZOOM) + (wheel_delta > 0 ? -15 : 15);
    write(camera, SKY_ZOOM, std::clamp(zoom, 0, 100));
}
