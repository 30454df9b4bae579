// A UVW mapper plug-in of our own: a library apart from the engine
// library, built against its published headers and import library only.
// A host loads it by its "ve_uvw" file prefix and makes the mapper
// through ve_create_plugin.
#include "ozmsdk.h"

namespace {

class planar_mapper_c : public ozmsdk_ve_plugin_uvw_c {
public:
    bool init() override {
        init_default_pblock_cfg_1(description());
        return pblock_cfg().nv() == 3;
    }
    void shutdown() override { pblock_cfg().destroy(); }
    unsigned products() override { return 0x0003; }
    int version() override { return 1; }
    const char* display_name() override { return "Planar"; }
    const char* description() override { return "Planar UVW mapping"; }
    bool can_map(ozmsdk_uvwable_c* mesh) override { return mesh != nullptr; }
    bool map(ozmsdk_uvwable_c*, ozmsdk_trace_c* trace) override {
        msg_generating(trace, 1);
        return true;
    }
};

}  // namespace

extern "C" __declspec(dllexport) ozmsdk_ve_plugin_uvw_c* ve_create_plugin() { return new planar_mapper_c; }

extern "C" __declspec(dllexport) void ve_destroy_plugin(ozmsdk_ve_plugin_uvw_c* plugin) { delete plugin; }
