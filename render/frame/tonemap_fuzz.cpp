// Reads arbitrary bytes as a tonemapping configuration, prepares both sets
// and maps a few colours with them, eases through the keyframes and writes
// the groups back.

#include <cstdint>
#include <cstdio>

#include "foundation/inic/inic.h"
#include "render/frame/tonemap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static std::FILE* sink = std::fopen("/dev/null", "w");
    if (size > 1 << 20) return 0;
    vfile_c file;
    file.create("fuzz.ini", int32_t(size), const_cast<uint8_t*>(data), 0644);
    file.owns_buffer = false;
    inic_c text;
    if (!text.load(file)) return 0;

    tonemap_c tonemap;
    tonemap.read_group(text.root);
    for (int32_t frame : {-1, 7}) tonemap.evaluate_keyframes(frame);
    const float colours[][3] = {{0, 0, 0}, {0.18f, 0.18f, 0.18f}, {1, 0.5f, 0.25f}, {1e30f, 0, 1e-30f}};
    for (int32_t s = 0; s < tonemap_set_count; ++s) {
        const auto set = static_cast<TONEMAP_SET>(s);
        tonemap.prepare_set(set);
        for (const auto& colour : colours) {
            float pixel[3] = {colour[0], colour[1], colour[2]};
            tonemap.map_pixel(pixel, set, 3, 5, 16, 9, true);
        }
    }
    tonemap.write_group(sink);
    return 0;
}
