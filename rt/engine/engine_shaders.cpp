/*
 * Holds the HLSL texts for the engine's own drawing: a flat-colour pass and a pre-pass that writes
 * normal and depth. Each text switches semantics on DX9, either with #ifdef blocks or with the
 * header's defines that map SV_Position and SV_Target to POSITION and COLOR. The pre-pass vertex
 * and fragment texts both rely on the VsIn and PsIn structs in engine_zpass_header.
 */
#include "rt/engine/engine_shaders.h"

const char* const engine_color_vertex =
    "row_major float4x4 mvp;\n"
    "#ifdef DX9\n"
    "float4 main(float4 position: POSITION): POSITION { return mul(mvp, float4(position.xyz, 1)); }\n"
    "#else\n"
    "float4 main(float4 position: Position): SV_Position { return mul(mvp, float4(position.xyz, 1)); }\n"
    "#endif\n";

const char* const engine_color_fragment =
    "float4 col;\n"
    "#ifdef DX9\n"
    "float4 main(): COLOR { return col; }\n"
    "#else\n"
    "float4 main(): SV_Target { return col; }\n"
    "#endif\n";

// The input is the mesh vertex the pre-pass draws: its normal is the
// second texture coordinate, as in the shader set's programs.
const char* const engine_zpass_header =
    "#ifdef DX9\n"
    "#define SV_Position POSITION\n"
    "#define SV_Target COLOR\n"
    "#endif\n"
    "struct VsIn { float4 position: POSITION; float2 uv: TEXCOORD0; float3 normal: TEXCOORD1; };\n"
    "struct PsIn { float4 position: SV_Position; float4 uv: TEXCOORD0; float3 normal: TEXCOORD1;"
    " float4 view: TEXCOORD2; };\n";

// The uv goes through tcm as (u, v, 0, 1), so tcm's translation applies. The normal uses only
// mvm's upper 3x3, and the view-space position gives the depth.
const char* const engine_zpass_vertex =
    "row_major float4x4 mvp, mvm, tcm, mv;\n"
    "PsIn main(VsIn In) {\n"
    "    PsIn Out;\n"
    "    float4 p = float4(In.position.xyz, 1);\n"
    "    Out.position = mul(mvp, p);\n"
    "    Out.uv = mul(tcm, float4(In.uv, 0, 1));\n"
    "    Out.normal = mul((float3x3)mvm, In.normal);\n"
    "    Out.view = mul(mv, p);\n"
    "    return Out;\n"
    "}\n";

// For example, normal (0, 0, -1) is written as (0.5, 0.5, 0). The alpha is the raw view z, with no
// clamping.
const char* const engine_zpass_fragment =
    "#ifdef OPACMAP\n"
    "#ifdef DX9\n"
    "sampler2D omap;\n"
    "#else\n"
    "Texture2D omap; SamplerState omap_smp;\n"
    "#endif\n"
    "#endif\n"
    "float4 main(PsIn In): SV_Target {\n"
    "#ifdef OPACMAP\n"
    "#ifdef DX9\n"
    "    if (tex2D(omap, In.uv.xy).x < 0.5) discard;\n"
    "#else\n"
    "    if (omap.Sample(omap_smp, In.uv.xy).x < 0.5) discard;\n"
    "#endif\n"
    "#endif\n"
    "    return float4((normalize(In.normal) + 1) / 2, In.view.z);\n"
    "}\n";
