#include "foundation/hash.h"

#include <cmath>

namespace {

// A six-step shift-and-add mix in which only the final xor constant differs between the two public
// hashes.
uint32_t mix(uint32_t a, uint32_t last_constant) {
    a = (a + 0x7ED55D16u) + (a << 12);
    a = (a ^ 0xC761C23Cu) ^ (a >> 19);
    a = (a + 0x165667B1u) + (a << 5);
    a = (a + 0xD3A2646Cu) ^ (a << 9);
    a = (a + 0xFD7046C5u) + (a << 3);
    a = (a ^ last_constant) ^ (a >> 16);
    return a;
}

}  // namespace

uint32_t hash_uint32(uint32_t key) { return mix(key, 0xB55A4F09u); }

float hash_to_unit_vector(float* out, uint32_t key) {
    const uint32_t g = mix(key, 0xF55A4F09u);
    // Three 10-bit fields become coordinates from -0.5 to 0.5, so field 0 gives -0.5 and field
    // 1023 gives 0.5; the top two bits go unused.
    const float x = float(g & 0x3FF) / 1023 - 0.5f;
    const float y = float((g >> 10) & 0x3FF) / 1023 - 0.5f;
    const float z = float((g >> 20) & 0x3FF) / 1023 - 0.5f;
    const float len = std::sqrt(x * x + y * y + z * z);
    // A point too close to the origin cannot be normalised, so it falls back to +z.
    if (len < 1e-6f) {
        out[0] = 0;
        out[1] = 0;
        out[2] = 1;
    } else {
        out[0] = x / len;
        out[1] = y / len;
        out[2] = z / len;
    }
    return out[2];
}
