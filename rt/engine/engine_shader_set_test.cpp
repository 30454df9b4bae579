#include "rt/engine/engine_shader_set.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "rt/engine/shader_set_texts.h"
#include "testing/hal_recording.h"

namespace {

// Keeps each shader's header and refuses the one named `refuse`.
struct header_hal_c : hal_recording_c {
    int32_t add_shader(const char* name, const char* vertex, const char* geometry, const char* fragment,
                       const char* header) override {
        if (refuse == name) return -1;
        headers[name] = header ? header : "";
        return hal_recording_c::add_shader(name, vertex, geometry, fragment, header);
    }
    std::string refuse;
    std::map<std::string, std::string> headers;
};

TEST(EngineShaderSet, BuildsTheBrdfPairsThenTheViewsTheMeshFormatAndTheWireState) {
    header_hal_c hal;
    engine_shader_set_t set;
    ASSERT_TRUE(engine_build_shader_set(hal, set));
    ASSERT_EQ(hal.shader_names.size(), 261u);
    EXPECT_EQ(hal.shader_names[0], "ozm_brdfD_000000");
    EXPECT_EQ(hal.shader_names[1], "ozm_brdfI_000000");
    EXPECT_EQ(hal.shader_names[255], "ozm_brdfI_311111");
    EXPECT_EQ(hal.shader_names[256], "ozm_decal");
    EXPECT_EQ(hal.shader_names[260], "ozm_matte");
    EXPECT_EQ(set.brdf_light[43], 87);  // ozm_brdfI_101011, the 88th shader
    EXPECT_EQ(hal.shader_names[size_t(set.brdf_light[43])], "ozm_brdfI_101011");
    EXPECT_EQ(set.decal, 256);
    EXPECT_EQ(set.matte, 260);
    // The permutation's defines come first, then the pass' header.
    EXPECT_EQ(hal.headers["ozm_brdfI_101011"].rfind(
                  "#define GLOSSY\n#define ROUGHMAP\n#define DISPMAP\n#define RADMAP\n", 0),
              0u);
    EXPECT_NE(hal.headers["ozm_brdfI_101011"].find("float3 wi: TEXCOORD6"), std::string::npos);
    EXPECT_NE(hal.headers["ozm_brdfD_300000"].find("float2 scrn: TEXCOORD6"), std::string::npos);
    EXPECT_EQ(hal.headers["ozm_brdfD_300000"].find("#define GLOSSY"), std::string::npos);
    // A compiler that takes the full form gets no other.
    for (const auto& [name, header] : hal.headers)
        EXPECT_EQ(header.find(brdf_subset_define), std::string::npos) << name;
    // The views carry no permutation defines: their first define is the dialect's.
    EXPECT_EQ(hal.headers["ozm_stretch"].find("#define"), hal.headers["ozm_stretch"].find("#define SV_Position"));
    // 64 bytes a vertex: 3 + 2 + 3 + 3 + 3 + 2 floats, made against ozm_brdfD_000000.
    EXPECT_EQ(hal.calls[hal.calls.size() - 2],
              "add_vertex_format 0 shader 0: 0/1/0/3 0/2/0/2 0/2/0/3 0/2/0/3 0/2/0/3 0/2/0/2");
    EXPECT_EQ(hal.calls.back().substr(hal.calls.back().find("cull")), "cull 2 fill 2 msaa 1");
}

// A compiler that refuses the full form of the BRDF programs (Wine's takes
// no sqrt, acos or sampling at a level) gets each again in the subset it
// takes; the views have one form only.
TEST(EngineShaderSet, ABrdfShaderTheCompilerRefusesIsBuiltInTheSubsetForm) {
    struct subset_hal_c : header_hal_c {
        int32_t add_shader(const char* name, const char* vertex, const char* geometry, const char* fragment,
                           const char* header) override {
            const bool subset = std::string(header).rfind(brdf_subset_define, 0) == 0;
            if (std::string(name).rfind("ozm_brdf", 0) == 0 && !subset) {
                ++refused;
                return -1;
            }
            return header_hal_c::add_shader(name, vertex, geometry, fragment, header);
        }
        int32_t refused = 0;
    } hal;
    engine_shader_set_t set;
    ASSERT_TRUE(engine_build_shader_set(hal, set));
    EXPECT_EQ(hal.refused, 256);
    ASSERT_EQ(hal.shader_names.size(), 261u);
    EXPECT_EQ(hal.shader_names[size_t(set.brdf_light[43])], "ozm_brdfI_101011");
    EXPECT_EQ(hal.headers["ozm_brdfI_101011"],
              std::string(brdf_subset_define) + brdf_defines(brdf_permutation(43)) + brdf_light_header);
    EXPECT_EQ(hal.headers["ozm_decal"].find(brdf_subset_define), std::string::npos);
}

TEST(EngineShaderSet, AFailedCompileStopsWithItsEntryAtMinusOne) {
    header_hal_c hal;
    hal.refuse = "ozm_brdfI_000011";
    engine_shader_set_t set;
    EXPECT_FALSE(engine_build_shader_set(hal, set));
    EXPECT_EQ(set.brdf_env[3], 6);
    EXPECT_EQ(set.brdf_light[3], -1);
    EXPECT_EQ(set.brdf_env[4], -1);  // never built
    EXPECT_EQ(set.vf_mesh, -1);
    EXPECT_EQ(hal.shader_names.size(), 7u);
}

}  // namespace
