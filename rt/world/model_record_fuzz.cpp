// Reads arbitrary bytes as a model's binary record. A record that reads
// must hold only corners inside its meshes, and compiling, cutting into
// fragments, hit testing and writing it back must stay inside its arrays.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "foundation/vfile.h"
#include "rt/world/entity_model.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1 << 20)) return 0;
    vfile_c file;
    auto* bytes = new uint8_t[size + 1];
    if (size) std::memcpy(bytes, data, size);
    file.create("model.bin", static_cast<int32_t>(size), bytes, 0644);
    ozm_entity_model_c model;
    if (!model.read_bin(file)) {
        if (!model.meshes.empty() || model.radmap) abort();
        return 0;
    }
    for (const auto& m : model.meshes)
        for (const mdl_tri_t& tri : m->tris)
            for (int32_t v : tri.v)
                if (v < 0 || v >= m->uvw_nv()) abort();
    model.compile(nullptr);
    // The smallest map: the cutting is the same, with far fewer fragments
    // than the 512 x 512 map that large random areas ask for.
    model.blocks[MODEL_BLOCK_MAIN].set_int(MODEL_DENSITY, 0);
    std::vector<rad_spot_c> fragments;
    model.test_frag_polytope(fragments);
    model.test_frag_normals(fragments);
    ozmsdk_hit_t hit;
    model.hit_test_fine(hit, ozmsdk_ray3_c({0, 0, -10}, {0.1f, 0.2f, 1}));
    if (std::FILE* sink = std::tmpfile()) {
        model.write_bin(sink, true);
        std::fclose(sink);
    }
    return 0;
}
