#include "rt/engine/post_texts.h"

const char* const post_header =
    "#ifdef DX9\n"
    "#define SV_Position POSITION\n"
    "#define SV_Target COLOR\n"
    "#define TEX2D(t) sampler2D t\n"
    "#define SAMPLE(t, s, uv) tex2D(t, uv)\n"
    "#else\n"
    "#define TEX2D(t) Texture2D t\n"
    "#define SAMPLE(t, s, uv) t.Sample(s, uv)\n"
    "#endif\n"
    "#define LUMINANCE(c) dot(c.rgb, float3(0.180857, 0.808946, 0.010197))\n"
    "#define ABOVE(x, e) saturate(((x) - (e)) * 1e20)\n"
    "struct VsIn { float2 pos: POSITION; float2 tex: TEXCOORD0; };\n"
    "struct PsIn { float4 pos: SV_Position; float2 tex: TEXCOORD0; };\n";

const char* const post_vertex =
    "float4 scale;\n"
    "PsIn main(VsIn In) {\n"
    "    PsIn Out;\n"
    "    Out.pos = float4(In.pos * scale.xy + scale.zw, 0, 1);\n"
    "    Out.tex = In.tex;\n"
    "    return Out;\n"
    "}\n";

#define SAMPLER(t) \
    "#ifdef DX9\n" \
    "TEX2D(" t ");\n" \
    "#else\n" \
    "TEX2D(" t "); SamplerState " t "_smp;\n" \
    "#endif\n"

const char* const post_overlay_pixel =
    "float factor;\n" SAMPLER("base")
    "float4 main(PsIn In): SV_Target { return SAMPLE(base, base_smp, In.tex) * factor; }\n";

// Nine taps weighted e^-|k|, not normalised; written out, as a loop
// compiled by the Direct3D 10 compiler here writes garbage.
#define BLOOM_TAPS(k, w) \
    "(SAMPLE(base, base_smp, In.tex + " k " * delta) + SAMPLE(base, base_smp, In.tex - " k " * delta)) * " w
const char* const post_bloom_pixel =
    "float2 delta;\n" SAMPLER("base")
    "float4 main(PsIn In): SV_Target {\n"
    "    return SAMPLE(base, base_smp, In.tex)\n"
    "        + " BLOOM_TAPS("1", "0.36787944") "\n"
    "        + " BLOOM_TAPS("2", "0.13533528") "\n"
    "        + " BLOOM_TAPS("3", "0.04978707") "\n"
    "        + " BLOOM_TAPS("4", "0.01831564") ";\n"
    "}\n";

const char* const post_adaptation_pixel =
    "float gain, delta;\n" SAMPLER("base")
    "float4 main(PsIn In): SV_Target {\n"
    "    float g = gain / (LUMINANCE(SAMPLE(base, base_smp, In.tex)) + 0.01);\n"
    "    return float4(g, g, g, delta);\n"
    "}\n";

// Exposure, vignetting and Reinhard with burn: f = gain x c x E, S = f Y,
// rgb x f (1 + S key) / (1 + S), clamped, raised to invgamma.
#define TONEMAP(rgb) \
    "    {\n" \
    "        float3 v = " rgb ";\n" \
    "        float S = f * LUMINANCE(v);\n" \
    "        sum += pow(saturate(v * f * (1 + S * key) / (1 + S)), invgamma);\n" \
    "    }\n"

const char* const post_tonemap_pixel =
    "float gain, key, invgamma, halfhfov;\n" SAMPLER("ave")
    "#if defined(DX10) && MSAA_COUNT > 1\n"
    "Texture2DMS<float4, MSAA_COUNT> hdr;\n"
    "#elif defined(DX10)\n"
    "Texture2D hdr;\n"
    "#else\n"
    "sampler2D hdr;\n"
    "#endif\n"
    "float4 main(PsIn In): SV_Target {\n"
    "    float E = 1, c = 1;\n"
    "#ifdef ADAPTATION\n"
    "    E = SAMPLE(ave, ave_smp, float2(0.5, 0.5)).g;\n"
    "#endif\n"
    "#ifdef VIGNETTING\n"
    "    float2 d = abs(In.tex - 0.5);\n"
    "    float q = 0.25 / (dot(d, d) * halfhfov + 0.25);\n"
    "    c = q * q;\n"
    "#endif\n"
    "    float f = gain * c * E;\n"
    "    float3 sum = float3(0, 0, 0);\n"
    "#if defined(DX10) && MSAA_COUNT > 1\n"
    "    for (int i = 0; i < MSAA_COUNT; i++)\n" TONEMAP("hdr.Load(int2(In.pos.xy), i).rgb")
    "    sum /= MSAA_COUNT;\n"
    "#elif defined(DX10)\n" TONEMAP("hdr.Load(int3(In.pos.xy, 0)).rgb")
    "#else\n" TONEMAP("tex2D(hdr, In.tex).rgb")
    "#endif\n"
    "    return float4(sum, 1);\n"
    "}\n";

// Occlusion at the pixel's world point: of SAMPLES (16) offsets inside
// the ball of radius rad (the tile's offset, reflected on by refn), those
// in front of the stored depth; (1.5 a / SAMPLES)^2.2, white at the far
// plane. The samples are written out, reflections by hand and comparisons
// by arithmetic: the compilers here index constant arrays by constants
// only and lack reflect, step and the conditional operator.
const char* const post_ssao1_pixel =
    "float2 ptrn;\n"
    "row_major float4x4 imvp, mvp;\n"
    "float rad;\n"
    "float4 refn[SAMPLES];\n" SAMPLER("depth") SAMPLER("tile")
    "#define OCCLUSION_SAMPLE(i) { \\\n"
    "    float4 q = mul(mvp, float4(p.xyz + v, 1)); \\\n"
    "    q = q / q.w; \\\n"
    "    a += ABOVE(SAMPLE(depth, depth_smp, float2((q.x + 1) / 2, (1 - q.y) / 2)).r, q.z); \\\n"
    "    v = v - 2 * dot(v, refn[i].xyz) * refn[i].xyz; }\n"
    "float4 main(PsIn In): SV_Target {\n"
    "    float z = SAMPLE(depth, depth_smp, In.tex).r;\n"
    "    float4 p = mul(imvp, float4(2 * In.tex.x - 1, 1 - 2 * In.tex.y, z, 1));\n"
    "    p = p / p.w;\n"
    "    float3 v = (SAMPLE(tile, tile_smp, In.tex * ptrn).rgb * 2 - 1) * rad;\n"
    "    float a = 0;\n"
    "    OCCLUSION_SAMPLE(0) OCCLUSION_SAMPLE(1) OCCLUSION_SAMPLE(2) OCCLUSION_SAMPLE(3)\n"
    "    OCCLUSION_SAMPLE(4) OCCLUSION_SAMPLE(5) OCCLUSION_SAMPLE(6) OCCLUSION_SAMPLE(7)\n"
    "    OCCLUSION_SAMPLE(8) OCCLUSION_SAMPLE(9) OCCLUSION_SAMPLE(10) OCCLUSION_SAMPLE(11)\n"
    "    OCCLUSION_SAMPLE(12) OCCLUSION_SAMPLE(13) OCCLUSION_SAMPLE(14) OCCLUSION_SAMPLE(15)\n"
    "    float o = max(pow(saturate(1.5 * a / SAMPLES), 2.2), ABOVE(z, 0.9999));\n"
    "    return float4(o, o, o, 1);\n"
    "}\n";

// One direction of the occlusion blur: the 17 taps whose normal and depth
// (zpass) are close to the centre's, averaged; written out like the
// occlusion samples.
const char* const post_ssao2_pixel =
    "float2 delta;\n"
    "float rad;\n" SAMPLER("zpass") SAMPLER("ssao")
    "#define BLUR_TAP(k) { \\\n"
    "    float2 t = In.tex + k * delta; \\\n"
    "    float4 d = SAMPLE(zpass, zpass_smp, t) - z0; \\\n"
    "    float w = ABOVE(N_THRESHOLD, dot(d.rgb, d.rgb)) * ABOVE(rad, abs(d.a)); \\\n"
    "    sum += w * SAMPLE(ssao, ssao_smp, t).r; \\\n"
    "    count += w; }\n"
    "float4 main(PsIn In): SV_Target {\n"
    "    float4 z0 = SAMPLE(zpass, zpass_smp, In.tex);\n"
    "    float sum = 0, count = 0;\n"
    "    BLUR_TAP(-8) BLUR_TAP(-7) BLUR_TAP(-6) BLUR_TAP(-5) BLUR_TAP(-4) BLUR_TAP(-3)\n"
    "    BLUR_TAP(-2) BLUR_TAP(-1) BLUR_TAP(0) BLUR_TAP(1) BLUR_TAP(2) BLUR_TAP(3)\n"
    "    BLUR_TAP(4) BLUR_TAP(5) BLUR_TAP(6) BLUR_TAP(7) BLUR_TAP(8)\n"
    "    float o = sum / max(1, count);\n"
    "    return float4(o, o, o, 1);\n"
    "}\n";
