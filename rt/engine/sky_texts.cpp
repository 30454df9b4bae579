/*
 * Holds the HLSL texts of the two sky shaders as string literals and pairs each header with its
 * vertex and pixel stage in the two exported records, with no geometry stage. Each header begins
 * with the dialect block, so one text compiles for both Direct3D 9 and 10 once the HAL puts its
 * DX9 or DX10 define in front.
 */
#include "rt/engine/sky_texts.h"

namespace {

// Under DX9 the Direct3D 10 system-value semantics are renamed to their Direct3D 9 names; under
// DX10 nothing is replaced, so the stages use only the SV_ names.
#define DIALECT \
    "#ifdef DX9\n" \
    "#define SV_Position POSITION\n" \
    "#define SV_Target COLOR\n" \
    "#endif\n"

const char* const env_header =
    DIALECT
    "struct VsIn { float4 pos: POSITION; };\n"
    "struct PsIn { float4 pos: SV_Position; float3 dir: TEXCOORD0; };\n";

const char* const env_vertex =
    "row_major float4x4 mvp;\n"
    "PsIn main(VsIn In) {\n"
    "    PsIn Out;\n"
    "    Out.pos = mul(mvp, float4(In.pos.xyz, 1));\n"
    "    Out.dir = In.pos.xyz;\n"
    "    return Out;\n"
    "}\n";

const char* const env_fragment =
    "float factor;\n"
    "#ifdef DX9\n"
    "samplerCUBE cube;\n"
    "float4 main(PsIn In): SV_Target { return texCUBE(cube, In.dir) * factor; }\n"
    "#else\n"
    "TextureCube cube; SamplerState cube_smp;\n"
    "float4 main(PsIn In): SV_Target { return cube.Sample(cube_smp, In.dir) * factor; }\n"
    "#endif\n";

const char* const bkg_header =
    DIALECT
    "struct VsIn { float2 pos: POSITION; float2 tex: TEXCOORD0; };\n"
    "struct PsIn { float4 pos: SV_Position; float2 tex: TEXCOORD0; };\n";

const char* const bkg_vertex =
    "float4 scale;\n"
    "PsIn main(VsIn In) {\n"
    "    PsIn Out;\n"
    "    Out.pos = float4(In.pos * scale.xy + scale.zw, 1, 1);\n"
    "    Out.tex = In.tex;\n"
    "    return Out;\n"
    "}\n";

// abs keeps the base of pow non-negative; raising to 2.2 turns the picture's gamma-encoded values
// linear before factor scales them.
const char* const bkg_fragment =
    "float factor;\n"
    "#ifdef DX9\n"
    "sampler2D base;\n"
    "float4 main(PsIn In): SV_Target { return pow(abs(tex2D(base, In.tex)), 2.2) * factor; }\n"
    "#else\n"
    "Texture2D base; SamplerState base_smp;\n"
    "float4 main(PsIn In): SV_Target { return pow(abs(base.Sample(base_smp, In.tex)), 2.2) * factor; }\n"
    "#endif\n";

}  // namespace

const hal_shader_texts_t sky_env_texts = {env_header, env_vertex, nullptr, env_fragment};
const hal_shader_texts_t sky_bkg_texts = {bkg_header, bkg_vertex, nullptr, bkg_fragment};
