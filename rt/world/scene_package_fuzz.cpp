// Reads arbitrary bytes as a .OZM package. A load that fails must leave the
// scene as it was; a scene that loads must save and load again.

#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "foundation/trace.h"
#include "rt/world/entity_kind.h"
#include "rt/world/entity_model.h"
#include "rt/world/entity_plain.h"
#include "rt/world/model_mesh.h"
#include "rt/world/scene.h"

namespace {

std::string package_path, resaved_path;

std::string make_temporary(const char* pattern) {
    std::string name = pattern;
    int fd = mkstemp(name.data());
    if (fd < 0) abort();
    ::close(fd);
    return name;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    package_path = make_temporary("/tmp/lvx_scene_package_fuzz_XXXXXX");
    resaved_path = make_temporary("/tmp/lvx_scene_package_resaved_XXXXXX");
    atexit([] {
        std::remove(package_path.c_str());
        std::remove(resaved_path.c_str());
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1 << 20)) return 0;
    std::FILE* file = std::fopen(package_path.c_str(), "wb");
    if (!file) abort();
    if (size && std::fwrite(data, 1, size, file) != size) abort();
    std::fclose(file);

    trace_null_c trace;
    ozm_scene_c scene;
    scene.add_entity(OZMSDK_ENTITY_TAG, "before", ozmsdk_vec3_c(0, 0, 0));
    if (!scene.load(&trace, package_path.c_str())) {
        if (scene.count(OZMSDK_ENTITY_TAG) != 1) abort();
        if (std::string(scene.entity(OZMSDK_ENTITY_TAG, 0)->blocks[0].text(ENTITY_NAME)) != "before") abort();
        return 0;
    }
    // A load that succeeds reported no error and holds only meshes whose
    // corners name their own vertices.
    if (trace.error_count != 0) abort();
    for (int32_t kind : {OZMSDK_ENTITY_MODEL, OZMSDK_ENTITY_SURFACE}) {
        for (int32_t i = 0; i < scene.count(kind); ++i) {
            for (const auto& mesh : static_cast<const ozm_entity_model_c*>(scene.entity(kind, i))->meshes)
                for (const mdl_tri_t& tri : mesh->tris)
                    for (int32_t v : tri.v)
                        if (v < 0 || size_t(v) >= mesh->verts.size()) abort();
        }
    }
    if (!scene.save(&trace, resaved_path.c_str(), false)) abort();
    ozm_scene_c again;
    if (!again.load(&trace, resaved_path.c_str())) abort();
    for (int32_t kind = 0; kind < entity_kind_count; ++kind)
        if (again.count(kind) != scene.count(kind)) abort();
    return 0;
}
