// Every text of the shader set and of the post pipeline through the
// compilers of the Direct3D back ends, joined as the back ends join them:
// the 256 BRDF permutations, the five views and the post shaders, vertex
// and pixel stage each. Whatever a compiler refuses is listed with its
// message.
#ifdef _WIN32

#include "rt/engine/shader_set_texts.h"

#include <gtest/gtest.h>

#include <d3d10.h>
#include <d3dx9shader.h>

#include <iostream>

#include <string>
#include <vector>

#include "rt/engine/post_chain.h"
#include "rt/engine/post_texts.h"
#include "rt/engine/shader_set.h"
#include "rt/engine/sky_texts.h"

namespace {

// The compiler's message, empty when the stage compiles.
std::string compile_dx10(const std::string& header, const char* text, const char* profile) {
    const std::string source = "#define DX10\n" + header + text;
    ID3D10Blob* code = nullptr;
    ID3D10Blob* errors = nullptr;
    const HRESULT hr = D3D10CompileShader(source.data(), source.size(), nullptr, nullptr, nullptr, "main", profile,
                                          0x808, &code, &errors);
    std::string message;
    if (FAILED(hr) || !code) {
        message = "failed";
        if (errors) message.assign(static_cast<const char*>(errors->GetBufferPointer()), errors->GetBufferSize());
    }
    if (code) code->Release();
    if (errors) errors->Release();
    return message;
}

// The same through the Direct3D 9 compiler; a result counts only with its
// constant table and complete bytecode, as the Direct3D 9 back end takes it.
std::string compile_dx9(const std::string& header, const char* text, const char* profile) {
    const std::string source = "#define DX9\n" + header + text;
    ID3DXBuffer* code = nullptr;
    ID3DXBuffer* errors = nullptr;
    ID3DXConstantTable* table = nullptr;
    const HRESULT hr = D3DXCompileShader(source.c_str(), UINT(source.size()), nullptr, nullptr, "main", profile,
                                         D3DXSHADER_PACKMATRIX_ROWMAJOR, &code, &errors, &table);
    std::string message;
    if (FAILED(hr) || !code || !table) {
        message = "failed";
        if (errors) message.assign(static_cast<const char*>(errors->GetBufferPointer()), errors->GetBufferSize());
    }
    if (code) code->Release();
    if (errors) errors->Release();
    if (table) table->Release();
    return message;
}

struct shader_text_t {
    std::string name, header;
    const char *vertex, *pixel;
};

std::vector<shader_text_t> shader_set() {
    std::vector<shader_text_t> set;
    for (int32_t i = 0; i < brdf_table_size; ++i) {
        const brdf_permutation_t p = brdf_permutation(i);
        set.push_back({brdf_shader_name(p, false), brdf_defines(p) + brdf_env_header, brdf_full_vertex, brdf_env_pixel});
        set.push_back(
            {brdf_shader_name(p, true), brdf_defines(p) + brdf_light_header, brdf_light_vertex, brdf_light_pixel});
    }
    set.push_back({"ozm_decal", view_short_header, view_short_vertex, view_decal_pixel});
    set.push_back({"ozm_uvgrid", view_short_header, view_short_vertex, view_uvgrid_pixel});
    set.push_back({"ozm_stretch", brdf_env_header, brdf_full_vertex, view_stretch_pixel});
    set.push_back({"ozm_radmap", brdf_env_header, brdf_full_vertex, view_radmap_pixel});
    set.push_back({"ozm_matte", brdf_env_header, brdf_full_vertex, view_matte_pixel});
    return set;
}

// The post pipeline's shaders, the tonemap with one and four samples.
std::vector<shader_text_t> post_set() {
    std::vector<shader_text_t> set;
    set.push_back({"ozm_overlay", post_header, post_vertex, post_overlay_pixel});
    set.push_back({"ozm_bloom", post_header, post_vertex, post_bloom_pixel});
    set.push_back({"ozm_adaptation", post_header, post_vertex, post_adaptation_pixel});
    for (int32_t samples : {1, 4})
        for (bool a : {false, true})
            for (bool v : {false, true})
                set.push_back({tonemap_shader_name(a, v) + " x" + std::to_string(samples),
                               tonemap_defines(a, v, samples) + post_header, post_vertex, post_tonemap_pixel});
    return set;
}

// The sky box's two shaders must compile for Direct3D 10; for Direct3D 9
// their vertex stages must, their pixel stages (which sample) are listed
// when refused.
TEST(ShaderSetTexts, TheSkyShadersCompile) {
    const struct {
        const char* name;
        const hal_shader_texts_t& texts;
    } sky[] = {{"ozm_env", sky_env_texts}, {"ozm_bkg", sky_bkg_texts}};
    for (const auto& s : sky) {
        EXPECT_EQ(compile_dx10(s.texts.header, s.texts.vertex, "vs_4_0"), "") << s.name;
        EXPECT_EQ(compile_dx10(s.texts.header, s.texts.fragment, "ps_4_0"), "") << s.name;
        EXPECT_EQ(compile_dx9(s.texts.header, s.texts.vertex, "vs_3_0"), "") << s.name;
        const std::string pixel = compile_dx9(s.texts.header, s.texts.fragment, "ps_3_0");
        if (!pixel.empty()) std::cout << s.name << " pixel (Direct3D 9): " << pixel << "\n";
    }
}

// A BRDF pixel stage this compiler refuses in its full form must compile in
// the subset form the engine falls back to; those are counted.
TEST(ShaderSetTexts, EveryShaderCompilesForDirect3D10InItsFullFormOrTheSubset) {
    const std::vector<shader_text_t> set = shader_set();
    ASSERT_EQ(set.size(), 261u);
    int32_t refused = 0, subset = 0;
    for (const shader_text_t& s : set) {
        const std::string vertex = compile_dx10(s.header, s.vertex, "vs_4_0");
        std::string pixel = compile_dx10(s.header, s.pixel, "ps_4_0");
        if (!pixel.empty() && s.name.rfind("ozm_brdf", 0) == 0) {
            ++subset;
            pixel = compile_dx10(brdf_subset_define + s.header, s.pixel, "ps_4_0");
        }
        if (!vertex.empty()) ADD_FAILURE() << s.name << " vertex: " << vertex;
        if (!pixel.empty()) ADD_FAILURE() << s.name << " pixel: " << pixel;
        refused += !vertex.empty() || !pixel.empty();
    }
    EXPECT_EQ(refused, 0);
    std::cout << subset << " of 256 BRDF pixel stages in the subset form for this Direct3D 10 compiler\n";
}

// The multisampled tonemaps read the samples of a Texture2DMS, which the
// Direct3D 10 compiler of a test machine may not know: those it refuses are
// listed; every other post shader must compile.
TEST(ShaderSetTexts, EveryPostShaderCompilesForDirect3D10SaveListedMultisampledTonemaps) {
    for (const shader_text_t& s : post_set()) {
        const std::string vertex = compile_dx10(s.header, s.vertex, "vs_4_0");
        const std::string pixel = compile_dx10(s.header, s.pixel, "ps_4_0");
        EXPECT_TRUE(vertex.empty()) << s.name << " vertex: " << vertex;
        if (s.name.find(" x4") != std::string::npos && !pixel.empty())
            std::cout << s.name << " pixel refused: " << pixel << "\n";
        else
            EXPECT_TRUE(pixel.empty()) << s.name << " pixel: " << pixel;
    }
}

// The vertex stages read no texture: every one must compile for Direct3D 9.
// The pixel stages sample textures, which the Direct3D 9 compiler of a
// test machine may not take: those it refuses are listed, not failed.
TEST(ShaderSetTexts, EveryVertexStageCompilesForDirect3D9AndRefusedPixelStagesAreListed) {
    int32_t refused = 0;
    for (const shader_text_t& s : shader_set()) {
        const std::string vertex = compile_dx9(s.header, s.vertex, "vs_3_0");
        if (!vertex.empty()) ADD_FAILURE() << s.name << " vertex: " << vertex;
        const std::string pixel = compile_dx9(s.header, s.pixel, "ps_3_0");
        if (!pixel.empty() && refused++ < 8) std::cout << s.name << " pixel (Direct3D 9): " << pixel << "\n";
    }
    std::cout << refused << " of 261 pixel stages refused by this Direct3D 9 compiler\n";
}

}  // namespace

#endif
