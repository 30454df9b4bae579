#include "rt/engine/shader_set_texts.h"

const char* const brdf_subset_define = "#define COMPILER_SUBSET\n";

// Every header starts with the dialect's names for the stage outputs.
#define DIALECT \
    "#ifdef DX9\n" \
    "#define SV_Position POSITION\n" \
    "#define SV_Target COLOR\n" \
    "#endif\n"

#define FULL_INPUT \
    "struct VsIn { float4 pos: POSITION; float2 tex: TEXCOORD0; float3 norm: TEXCOORD1; float3 tang: TEXCOORD2;" \
    " float3 bino: TEXCOORD3; float2 lig: TEXCOORD4; };\n"

#define FULL_OUTPUT \
    "float4 pos: SV_Position; float2 tex: TEXCOORD0; float3 norm: TEXCOORD1; float3 tang: TEXCOORD2;" \
    " float3 bino: TEXCOORD3; float2 lig: TEXCOORD4; float3 wo: TEXCOORD5;"

const char* const brdf_env_header = DIALECT FULL_INPUT "struct PsIn { " FULL_OUTPUT " float2 scrn: TEXCOORD6; };\n";

const char* const brdf_light_header = DIALECT FULL_INPUT "struct PsIn { " FULL_OUTPUT " float3 wi: TEXCOORD6; };\n";

const char* const view_short_header =
    DIALECT
    "struct VsIn { float4 pos: POSITION; float2 tex: TEXCOORD0; float3 norm: TEXCOORD1; };\n"
    "struct PsIn { float4 pos: SV_Position; float2 tex: TEXCOORD0; float3 norm: TEXCOORD1; };\n";

#define FULL_VERTEX_BODY \
    "    PsIn Out;\n" \
    "    float4 p = float4(In.pos.xyz, 1);\n" \
    "    Out.pos = mul(mvp, p);\n" \
    "    Out.tex = In.tex;\n" \
    "    Out.lig = In.lig;\n" \
    "    Out.norm = mul((float3x3)mvm, In.norm);\n" \
    "    Out.tang = mul((float3x3)mvm, In.tang);\n" \
    "    Out.bino = mul((float3x3)mvm, In.bino);\n" \
    "    float3 world = mul(ilcs, p).xyz;\n" \
    "    Out.wo = world - camp;\n"

const char* const brdf_full_vertex =
    "row_major float4x4 mvp, mvm, tcm, ilcs;\n"
    "float3 camp;\n"
    "PsIn main(VsIn In) {\n" FULL_VERTEX_BODY
    "    Out.scrn = Out.pos.xy;\n"
    "    return Out;\n"
    "}\n";

const char* const brdf_light_vertex =
    "row_major float4x4 mvp, mvm, tcm, ilcs;\n"
    "float3 camp, lpos;\n"
    "PsIn main(VsIn In) {\n" FULL_VERTEX_BODY
    "    Out.wi = lpos - world;\n"
    "    return Out;\n"
    "}\n";

const char* const view_short_vertex =
    "row_major float4x4 mvp, mvm, tcm;\n"
    "PsIn main(VsIn In) {\n"
    "    PsIn Out;\n"
    "    Out.pos = mul(mvp, float4(In.pos.xyz, 1));\n"
    "    Out.tex = mul(tcm, float4(In.tex, 0, 1)).xy;\n"
    "    Out.norm = mul((float3x3)mvm, In.norm);\n"
    "    return Out;\n"
    "}\n";

// Texture declarations and sampling: a sampler named as the texture on
// Direct3D 9, a texture and its "_smp" sampler state on Direct3D 10. The
// environment cube is read at the roughness' mip level; in the subset form
// (COMPILER_SUBSET, for Direct3D 10 compilers that take no level) at the
// level the hardware picks.
#define TEXTURE_DIALECT \
    "#ifdef DX9\n" \
    "#define TEX2D(t) sampler2D t\n" \
    "#define TEXCUBE(t) samplerCUBE t\n" \
    "#define SAMPLE(t, s, uv) tex2D(t, uv)\n" \
    "#define SAMPLE_CUBE(t, s, d, l) texCUBElod(t, float4(d, l))\n" \
    "#else\n" \
    "#define TEX2D(t) Texture2D t\n" \
    "#define TEXCUBE(t) TextureCube t\n" \
    "#define SAMPLE(t, s, uv) t.Sample(s, uv)\n" \
    "#ifdef COMPILER_SUBSET\n" \
    "#define SAMPLE_CUBE(t, s, d, l) t.Sample(s, d)\n" \
    "#else\n" \
    "#define SAMPLE_CUBE(t, s, d, l) t.SampleLevel(s, d, l)\n" \
    "#endif\n" \
    "#endif\n"

#define SAMPLER(t) \
    "#ifdef DX9\n" \
    "TEX2D(" t ");\n" \
    "#else\n" \
    "TEX2D(" t "); SamplerState " t "_smp;\n" \
    "#endif\n"

// The common pixel maths, written inline (some compilers take no calls to
// functions of the text): antigamma, and the Fresnel term through the
// angles' sines and cosines instead of the angles, R_par = tan(t1 - t3) /
// tan(t1 + t3), R_perp = sin(t1 - t3) / sin(t1 + t3). The subset form has
// no sqrt or acos: square roots are pow(x, 0.5) and the incidence angle
// t1 = acos(c1) a polynomial within 7e-5 (c1 is never negative).
#define COMMON_PIXEL \
    "#define GEN_STEP 0.2\n" \
    "#define BUMP_FACTOR 40.0\n" \
    "#define HALF_PI 1.5707963\n" \
    "#define ANTIGAMMA(c) pow(abs(c), 2.2)\n" \
    "#ifdef COMPILER_SUBSET\n" \
    "#define SQRT(x) pow(x, 0.5)\n" \
    "#define ACOS(c) ((((-0.0187293 * (c) + 0.0742610) * (c) - 0.2121144) * (c) + 1.5707288) * pow(1 - (c), 0.5))\n" \
    "#else\n" \
    "#define SQRT(x) sqrt(x)\n" \
    "#define ACOS(c) acos(c)\n" \
    "#endif\n"

#define FRESNEL \
    "    float c1 = saturate(-dot(N, wo));\n" \
    "    float s1 = SQRT(1 - c1 * c1);\n" \
    "    float t1 = ACOS(c1);\n" \
    "    float s3 = s1 / nd;\n" \
    "    float c3 = SQRT(max(0, 1 - s3 * s3));\n" \
    "    float sm = s1 * c3 - c1 * s3, sp = s1 * c3 + c1 * s3;\n" \
    "    float cm = c1 * c3 + s1 * s3, cp = c1 * c3 - s1 * s3;\n" \
    "    float rpar = (sm * cp) / max(0.00001, cm * sp);\n" \
    "    float rperp = sm / max(0.00001, sp);\n" \
    "    float F = (rpar * rpar + rperp * rperp) / 2;\n"

// Steps 1 to 5 of both BRDF passes: the normal (parallax walk over the
// displacement map on Direct3D 10, else the bump map), r0 and R. The walk
// goes down the view ray in steps of 0.001 x hdisp in height, lengthened
// when need be so that PARALLAX_STEPS of them reach the bottom of the map:
// a real-time walk takes a bounded number of samples whatever the height.
// Where a step would pass under the map it is halved, four times at most,
// each halving costing at most two samples; PARALLAX_SAMPLES bounds the
// whole walk. The full form samples at the gradients of the unshifted
// coordinate (a loop whose length depends on the map takes no implicit
// ones) and leaves the loop as soon as the walk ends; the subset form is
// its 64 samples written out one after the other, each skipped once the
// walk has ended, as the compilers it serves run no loops.
#define BRDF_SURFACE \
    "    float3 N = normalize(In.norm);\n" \
    "    float2 t = In.tex;\n" \
    "#if defined(DISPMAP) && defined(DX10)\n" \
    "    {\n" \
    "#define PARALLAX_STEPS 56\n" \
    "#define PARALLAX_SAMPLES 64\n" \
    "        float3 v = normalize(In.wo);\n" \
    "        float3 T = normalize(In.tang), B = normalize(In.bino);\n" \
    "        float stp = 0.001;\n" \
    "        float c = abs(dot(v, N));\n" \
    "        float sn = SQRT(1 - c * c);\n" \
    "        float k = stp * sn / max(0.0001, c);\n" \
    "        float h = 1, H = 0, tries = 4;\n" \
    "        float2 walk = float2(dot(T, v), dot(B, v)) * k;\n" \
    "        stp = stp * hdisp;\n" \
    "        float lengthen = max(1, 1 / (stp * PARALLAX_STEPS));\n" \
    "        stp *= lengthen;\n" \
    "        walk *= lengthen;\n" \
    "        float4 d = float4(0.5, 0.5, 1, 0);\n" \
    "#ifdef COMPILER_SUBSET\n" \
    "#define WALK_1 if (h > H && tries > 0) { d = SAMPLE(disp, disp_smp, t + walk);" \
    " if (h - stp <= d.w) { tries -= 1; stp /= 2; walk /= 2; } else { h -= stp; t += walk; H = d.w; } }\n" \
    "#define WALK_4 WALK_1 WALK_1 WALK_1 WALK_1\n" \
    "#define WALK_16 WALK_4 WALK_4 WALK_4 WALK_4\n" \
    "        WALK_16 WALK_16 WALK_16 WALK_16\n" \
    "#else\n" \
    "        float2 tdx = ddx(t), tdy = ddy(t);\n" \
    "        for (int i = 0; i < PARALLAX_SAMPLES && h > H && tries > 0; i++) {\n" \
    "            d = disp.SampleGrad(disp_smp, t + walk, tdx, tdy);\n" \
    "            if (h - stp <= d.w) { tries -= 1; stp /= 2; walk /= 2; }\n" \
    "            else { h -= stp; t += walk; H = d.w; }\n" \
    "        }\n" \
    "#endif\n" \
    "        N = normalize(d.xyz * 2 - 1);\n" \
    "    }\n" \
    "#endif\n" \
    "    float4 r0 = ANTIGAMMA(SAMPLE(ref0, ref0_smp, t));\n" \
    "#if defined(BUMPMAP) && !defined(DISPMAP)\n" \
    "    {\n" \
    "        float3 T = normalize(In.tang), B = normalize(In.bino);\n" \
    "        float3 m = float3(0, 0, 1);\n" \
    "        if (abs(bump) >= 0.01) {\n" \
    "            m = SAMPLE(norm, norm_smp, t).xyz * 2 - 1;\n" \
    "            m.z = m.z * BUMP_FACTOR / bump;\n" \
    "            if (bump < 0) m = -m;\n" \
    "        }\n" \
    "        N = normalize(T * m.x + B * m.y + N * m.z);\n" \
    "    }\n" \
    "#endif\n" \
    "#ifdef ROUGHMAP\n" \
    "    float R = SAMPLE(rmap, rmap_smp, t).y;\n" \
    "#else\n" \
    "    float R = roug;\n" \
    "#endif\n"

// Steps 7 to 9: the radiance map, the reflectance and the output.
#define BRDF_FINISH \
    "#ifdef RADMAP\n" \
    "    C *= SAMPLE(rad, rad_smp, In.lig).rgb;\n" \
    "#endif\n" \
    "#ifdef DIFFUSE\n" \
    "    C *= r0.rgb;\n" \
    "#else\n" \
    "    float3 wo = normalize(In.wo);\n" FRESNEL \
    "    float theta = t1 / HALF_PI;\n" \
    "    float4 r1 = ANTIGAMMA(SAMPLE(ref1, ref1_smp, t));\n" \
    "    C *= lerp(r0.rgb, r1.rgb, theta * (1 - R)) * lerp(F, 1, R);\n" \
    "#endif\n" \
    "    return float4(C * weig, 1);\n"

#define BRDF_TEXTURES \
    TEXTURE_DIALECT \
    "float roug, weig, bump, nd, hdisp;\n" \
    SAMPLER("rad") SAMPLER("disp") SAMPLER("norm") SAMPLER("rmap") SAMPLER("ref0") SAMPLER("ref1")

const char* const brdf_env_pixel =
    BRDF_TEXTURES
    "float factor;\n"
    "#ifdef DX9\n"
    "TEXCUBE(env);\n"
    "#else\n"
    "TEXCUBE(env); SamplerState env_smp;\n"
    "#endif\n" COMMON_PIXEL
    "float4 main(PsIn In): SV_Target {\n" BRDF_SURFACE
    "#ifdef MIRROR\n"
    "    float3 C = SAMPLE_CUBE(env, env_smp, (In.wo - 2 * dot(In.wo, N) * N), 0).rgb * factor;\n"
    "#elif defined(DIFFUSE)\n"
    "#ifdef RADMAP\n"
    "    float3 C = float3(1, 1, 1);\n"
    "#else\n"
    "    float3 C = SAMPLE_CUBE(env, env_smp, N, 1 / GEN_STEP).rgb * factor;\n"
    "#endif\n"
    "#else\n"
    "    float3 C = SAMPLE_CUBE(env, env_smp, (In.wo - 2 * dot(In.wo, N) * N), R / GEN_STEP).rgb * factor;\n"
    "#endif\n" BRDF_FINISH "}\n";

const char* const brdf_light_pixel =
    BRDF_TEXTURES
    "float4 lcol;\n" COMMON_PIXEL
    "float4 main(PsIn In): SV_Target {\n" BRDF_SURFACE
    "#ifdef DIFFUSE\n"
    "    float3 H = normalize(In.wi);\n"
    "#else\n"
    "    float3 H = normalize(In.wi - In.wo);\n"
    "#endif\n"
    "    float c = saturate(dot(N, H));\n"
    "#ifdef DIFFUSE\n"
    "    float3 C = lcol.rgb * c;\n"
    "#else\n"
    "    float3 C = lcol.rgb * pow(c, pow(max(0.01, R), -3));\n"
    "#endif\n" BRDF_FINISH "}\n";

#define VIEW_PIXEL(texture) TEXTURE_DIALECT SAMPLER(texture) "#define ANTIGAMMA(c) pow(abs(c), 2.2)\n"

const char* const view_decal_pixel =
    VIEW_PIXEL("base")
    "float4 main(PsIn In): SV_Target {\n"
    "    float3 N = normalize(In.norm);\n"
    "    float c = saturate((N.x + N.y + N.z) * (0.577 * 0.45) + 0.55);\n"
    "    return ANTIGAMMA(SAMPLE(base, base_smp, In.tex) * c);\n"
    "}\n";

const char* const view_uvgrid_pixel =
    VIEW_PIXEL("grid")
    "float4 main(PsIn In): SV_Target {\n"
    "    float3 N = normalize(In.norm);\n"
    "    return ANTIGAMMA(SAMPLE(grid, grid_smp, In.tex) * float4((N + 1) * 0.5, 1));\n"
    "}\n";

const char* const view_stretch_pixel =
    VIEW_PIXEL("grid")
    "float4 main(PsIn In): SV_Target {\n"
    "    float d = abs(dot(normalize(In.tang), normalize(In.bino)));\n"
    "    float4 heat = float4(saturate(2 * d - 1), saturate(1 - 2 * abs(d - 0.5)), saturate(1 - 2 * d), 1);\n"
    "    return ANTIGAMMA(SAMPLE(grid, grid_smp, In.tex) * heat);\n"
    "}\n";

const char* const view_radmap_pixel =
    VIEW_PIXEL("grid") "float4 main(PsIn In): SV_Target { return SAMPLE(grid, grid_smp, In.lig); }\n";

const char* const view_matte_pixel =
    VIEW_PIXEL("grid") "float4 main(PsIn In): SV_Target { return saturate(SAMPLE(grid, grid_smp, In.lig)); }\n";
