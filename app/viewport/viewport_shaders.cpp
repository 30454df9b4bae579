/*
 * Holds the HLSL source of the viewport's three shaders, each as a full form and an optional
 * subset form with its own header, uniforms and stage signatures, and compiles one through a
 * caller-supplied add callback. The full mesh shader lights with saturate(dot(ldir, normal) * 0.45
 * + 0.55): a unit normal facing the light gives 1, edge-on 0.55, facing away 0.1; its subset
 * computes that factor per vertex, unclamped, and passes the colour on in TEXCOORD0.
 * viewport_make_shader tries the full form, then the subset, and reports through full which one it
 * returned, since their uniforms and inputs differ.
 */
#include "app/viewport/viewport_shaders.h"

#include "foundation/trace.h"

// The pixel stages take the interpolants without the position: a
// Direct3D 9 pixel shader of model 3 may not read it. The subset forms
// keep to what the smallest compilers do right: no structures, no dot (the
// products summed by hand), and no stage output copied straight from a
// constant.

const viewport_shader_text_t viewport_shaded_shader = {
    "lvx_shaded",
    {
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
    },
    {
        nullptr,
        "row_major float4x4 mvp;\n"
        "float4 ldir;\n"
        "float4 diff;\n"
        "void main(float3 position: POSITION, float3 normal: TEXCOORD1, out float4 clip: POSITION,\n"
        "          out float4 color: TEXCOORD0) {\n"
        "    clip = mul(mvp, float4(position, 1));\n"
        "    float d = ldir.x * normal.x + ldir.y * normal.y + ldir.z * normal.z;\n"
        "    color = diff * (d * 0.45 + 0.55);\n"
        "}\n",
        "float4 main(float4 color: TEXCOORD0): COLOR { return color; }\n",
    },
    "meshes are shaded without the UV grid",
    "meshes are not drawn",
};

// The line shader has no subset: the null subset vertex makes viewport_make_shader go straight to
// the error, so its subset_loses is never printed.
const viewport_shader_text_t viewport_linear_shader = {
    "lvx_linear",
    {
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
    },
    {nullptr, nullptr, nullptr},
    nullptr,
    "the sky dome is not drawn",
};

// The flat subset drops the uv input and the grid sampler, so the square gets the plain col colour
// without its texture.
const viewport_shader_text_t viewport_flat_shader = {
    "lvx_flat",
    {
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
    },
    {
        nullptr,
        "row_major float4x4 mvp;\n"
        "float4 main(float3 position: POSITION): POSITION { return mul(mvp, float4(position, 1)); }\n",
        "float4 col;\n"
        "float4 main(): COLOR { return col; }\n",
    },
    "the focus plane is drawn plain and the compass not at all",
    "neither the focus plane nor the compass is drawn",
};

// Returns the index add gave, or -1 when neither form compiles; a negative result from add counts
// as a failed compile.
int32_t viewport_make_shader(const viewport_shader_text_t& text, const viewport_add_shader_t& add, trace_c* log,
                             bool& full) {
    // Set before the first try so a full success reports true with no further write.
    full = true;
    const int32_t made = add(text.name, text.full.vertex, text.full.fragment, text.full.header);
    if (made >= 0) return made;
    full = false;
    // Only a subset with a vertex stage is tried; without one, the -1 falls through to the error.
    const int32_t subset =
        text.subset.vertex ? add(text.name, text.subset.vertex, text.subset.fragment, text.subset.header) : -1;
    // The subset compiled: a warning naming what the reduced form gives up, with full left false.
    if (subset >= 0) {
        if (log)
            log->warning("3D viewport: the shader \"%s\" does not compile here (the engine's log has the "
                         "compiler's message); %s",
                         text.name, text.subset_loses);
        return subset;
    }
    // Both failed: an error naming what goes undrawn, with full false and -1 for the caller to
    // check.
    if (log)
        log->error("3D viewport: the shader \"%s\" does not compile here (the engine's log has the compiler's "
                   "message); %s",
                   text.name, text.missing);
    return -1;
}
