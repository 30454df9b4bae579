#include "app/viewport/viewport_shaders.h"

// The pixel stages take the interpolants without the position: a
// Direct3D 9 pixel shader of model 3 may not read it.

const viewport_shader_text_t viewport_shaded_shader = {
    "lvx_shaded",
    "struct VsIn { float4 position: POSITION; float2 uv: TEXCOORD0; float3 normal: TEXCOORD1; };\n"
    "struct VsOut { float4 position: POSITION; float2 uv: TEXCOORD0; float3 normal: TEXCOORD1; };\n",
    "row_major float4x4 mvp;\n"
    "VsOut main(VsIn In) {\n"
    "    VsOut Out;\n"
    "    Out.position = mul(mvp, float4(In.position.xyz, 1));\n"
    "    Out.uv = In.uv;\n"
    "    Out.normal = In.normal;\n"
    "    return Out;\n"
    "}\n",
    "sampler2D grid;\n"
    "float4 ldir;\n"
    "float4 diff;\n"
    "float4 main(float2 uv: TEXCOORD0, float3 normal: TEXCOORD1): COLOR {\n"
    "    float4 base = tex2D(grid, uv) * diff;\n"
    "    float d = saturate(dot(ldir.xyz, normal) * 0.45 + 0.55);\n"
    "    return base * d;\n"
    "}\n",
};

const viewport_shader_text_t viewport_linear_shader = {
    "lvx_linear",
    "struct VsIn { float4 position: POSITION; float3 color: TEXCOORD0; };\n"
    "struct VsOut { float4 position: POSITION; float3 color: TEXCOORD0; };\n",
    "row_major float4x4 mvp;\n"
    "VsOut main(VsIn In) {\n"
    "    VsOut Out;\n"
    "    Out.position = mul(mvp, float4(In.position.xyz, 1));\n"
    "    Out.color = In.color;\n"
    "    return Out;\n"
    "}\n",
    "float4 main(float3 color: TEXCOORD0): COLOR { return float4(color, 1); }\n",
};

const viewport_shader_text_t viewport_flat_shader = {
    "lvx_flat",
    "struct VsIn { float4 position: POSITION; float2 uv: TEXCOORD0; };\n"
    "struct VsOut { float4 position: POSITION; float2 uv: TEXCOORD0; };\n",
    "row_major float4x4 mvp;\n"
    "VsOut main(VsIn In) {\n"
    "    VsOut Out;\n"
    "    Out.position = mul(mvp, float4(In.position.xyz, 1));\n"
    "    Out.uv = In.uv;\n"
    "    return Out;\n"
    "}\n",
    "sampler2D grid;\n"
    "float4 col;\n"
    "float4 main(float2 uv: TEXCOORD0): COLOR { return tex2D(grid, uv) * col; }\n",
};
