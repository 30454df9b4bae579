// The bidirectional kernel against an independent estimator: a plain eye
// path tracer written here from the scene's own queries (kd-tree, layer
// pick, bump, emission, escape radiance) and the BRDFs' sample and eval,
// with no bidirectional code. Both render the same small scenes; their block
// means must agree within the noise their sample counts give. The strategy
// weights are checked on paths the kernel's own eye walks made, each
// strategy given the vertices its own subpaths would hold.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "foundation/trace.h"
#include "render/engine/bdpt_geometry.h"
#include "render/engine/kernel_mcbdpt_testing.h"
#include "render/engine/path_vertex.h"
#include "render/engine/spectrum_math.h"
#include "render/engine/sun_light.h"
#include "render/engine/warp.h"
#include "render/material/brdf.h"
#include "render/material/layer_basic.h"
#include "render/material/map.h"
#include "render/material/optics.h"
#include "render/material/submap_testing.h"
#include "render/scene/sky.h"

namespace {

using std::numbers::pi;

// The shading normals of a quad's four corners (the order add_quad was
// given them in).
void corner_normals(lvx_object_c* quad, const double (&n)[4][3]) {
    lvx_mesh_c* mesh = quad->mesh(0);
    for (int32_t f = 0; f < 2; ++f)
        for (int32_t c = 0; c < 3; ++c) {
            const int32_t corner = mesh->faces[f].vertex_index[c];
            double v[3] = {n[corner][0], n[corner][1], n[corner][2]};
            vec3_normalise(v);
            for (int i = 0; i < 3; ++i) mesh->faces[f].normal[c][i] = v[i];
        }
}

layer_c* first_layer(material_c* m) { return m->layer(0); }

// A uniform-coloured sky map with a bright band, sampled as a light.
void banded_sky(bdpt_test_scene_c& t) {
    pblock_c& environment = t.scene.environment_block;
    environment.set_int(MAPPING_USE, 1);
    environment.set_int(MAPPING_IBL, 1);
    environment.set_float(MAPPING_POWER, 0.5f);
    auto& map = *static_cast<lvx_map_c*>(environment.custom_data(MAPPING_MAP));
    map.factor_block.set_int(MAP_ACTIVE, 1);
    map.submap = std::make_unique<test_submap_c>([](double, double v, bool) {
        const float x = v > 0.55 && v < 0.75 ? 0.9f : 0.25f;
        return color3_t{{x, x, x}};
    });
}

// The physical sky with its sun in the afternoon, as a light.
void sunny_sky(bdpt_test_scene_c& t) {
    t.scene.sky_block.set_int(SCENE_SKY_USE, 1);
    pblock_c& sun = t.scene.atmosphere.blocks[SKY_BLOCK_SUN];
    sun.set_int(SKY_SUN_USE, 1);
    sun.set_int(SKY_HOUR, 14);
    t.scene.atmosphere.update();
}

// The paths of the plain tracer: an eye walk that adds what it meets, with
// the sun (whose disc no diffuse bounce finds) sampled at every vertex that
// can be joined, and met directly only after ideal ones.
class eye_tracer_c {
public:
    explicit eye_tracer_c(bdpt_test_scene_c& t) : t(t) {}

    spectrum_t radiance(std::mt19937& rng, const double origin[3], const double direction[3]) {
        std::uniform_real_distribution<double> u(0, 1);
        lvx_thread_c& worker = t.worker;
        const ray_query_c& tree = *t.scene.kdtree;
        spectrum_t sum{}, beta;
        spectrum_fill(beta, 1.0);
        double from[3], along[3];
        std::copy_n(origin, 3, from);
        std::copy_n(direction, 3, along);
        bool after_ideal = true;
        worker.media.clear();
        worker.eye_vertices.clear();  // the escape's background rule reads it
        for (int32_t depth = 0; depth < 200; ++depth) {
            ray_hit_t hit;
            tree.intersect(hit, from, along, depth, -1.0, -1.0, nullptr);
            if (!hit.hit) {
                escape(along, after_ideal, beta, sum);
                break;
            }
            double layer_weight = 0;
            const layer_c* layer = hit.mesh->material->pick_layer(worker, tree, hit, u(rng), layer_weight);
            if (!layer || !layer->brdf) break;
            layer->apply_bump(worker, tree, hit);
            const brdf_c& brdf = *layer->brdf;
            if (layer->type_id() == LAYER_EMITTER) {
                if (!hit.back_face) {
                    spectrum_t e;
                    brdf.eval(worker, tree, hit, true, e, along, along);
                    spectrum_add_product(sum, e, beta);
                }
                break;
            }
            worker.media.attenuate(hit, beta);
            spectrum_t weight = beta;
            double wo[3], u0 = u(rng), u1 = u(rng), u2 = u(rng), scale = 1;
            ray_hit_t at = hit;
            const int32_t code = brdf.sample(worker, tree, at, true, depth, weight, along, wo, u0, u1, u2, scale);
            if (code == BRDF_SAMPLE_FAILED) break;
            if (code >= 1 && sun) sample_sun(hit, brdf, along, beta, scale * layer_weight, sum);
            // As the kernel's walks do: no path leaks through the true
            // surface where a shading normal lets a sample cross it.
            if (!layer->is_single_sheet()) {
                const double side = vec3_dot(wo, at.geometric_normal);
                if ((code == BRDF_SAMPLE_TRANSMITTED && side > 0) || (code >= 0 && side < 0))
                    reflect_direction(wo, wo, at.geometric_normal);
            }
            spectrum_multiply(beta, weight);
            spectrum_scale(beta, layer_weight);
            after_ideal = code <= 0;
            if (depth >= 3) {
                const double q = std::min(1.0, spectrum_mean(beta));
                if (!(q > 0) || u(rng) > q) break;
                spectrum_scale(beta, 1 / q);
            }
            std::copy_n(at.position, 3, from);
            std::copy_n(wo, 3, along);
        }
        return sum;
    }

    bool sun = false;

private:
    void escape(const double along[3], bool after_ideal, const spectrum_t& beta, spectrum_t& sum) const {
        spectrum_t light{};
        if (t.scene.environment_map.count > 0) {
            t.scene.environment_map.radiance(along, light);
        } else if (t.scene.sky_block.get_int(SCENE_SKY_USE)) {
            if (t.scene.sun.disc_radiance(along, light)) {
                if (!after_ideal) return;
            } else {
                t.scene.atmosphere.radiance(along, light);
            }
        }
        spectrum_add_product(sum, light, beta);
    }

    // The sun's disc seen from the vertex, a direction drawn evenly over it.
    void sample_sun(const ray_hit_t& hit, const brdf_c& brdf, const double along[3], const spectrum_t& beta,
                    double density, spectrum_t& sum) {
        const lvx_sky_c& sky = t.scene.atmosphere;
        const double cos_max = 1 - sky.sun_solid_angle / (2 * pi);
        std::uniform_real_distribution<double> u(0, 1);
        const double c = 1 - u(rng_sun) * (1 - cos_max), phi = 2 * pi * u(rng_sun);
        const double s = std::sqrt(std::max(0.0, 1 - c * c));
        double a[3], b[3];
        orthonormal_basis(sky.sun_dir, a, b);
        double w[3];
        for (int i = 0; i < 3; ++i) w[i] = sky.sun_dir[i] * c + (a[i] * std::cos(phi) + b[i] * std::sin(phi)) * s;
        ray_hit_t blocker;
        t.scene.kdtree->intersect(blocker, hit.position, w, 1, -1.0, -1.0, nullptr);
        if (blocker.hit) return;
        spectrum_t f;
        brdf.eval(t.worker, *t.scene.kdtree, hit, true, f, along, w);
        spectrum_multiply(f, sky.sun_spectrum);
        spectrum_multiply(f, beta);
        spectrum_scale(f, sky.sun_solid_angle / (2 * pi) * density);
        spectrum_add(sum, f);
    }

    bdpt_test_scene_c& t;
    std::mt19937 rng_sun{77};
};

// Block means of the image in batches, for the means and their standard
// errors: the frame is cut into bx x by blocks.
class block_means_c {
public:
    block_means_c(int32_t bx, int32_t by, int32_t batches, int32_t per_batch)
        : bx(bx), by(by), batches(batches), per_batch(per_batch), sums(size_t(bx * by * batches), 0.0) {}

    void add(int32_t batch, int32_t px, int32_t py, double value) {
        if (px < 0 || py < 0 || px >= bdpt_test_scene_c::width || py >= bdpt_test_scene_c::height) return;
        const int32_t block = py * by / bdpt_test_scene_c::height * bx + px * bx / bdpt_test_scene_c::width;
        sums[size_t(batch * bx * by + block)] += value;
    }

    struct estimate_t {
        double mean, error;
    };
    // The mean pixel value over the block.
    estimate_t block(int32_t b) const {
        const double pixels = double(bdpt_test_scene_c::width) * bdpt_test_scene_c::height / (bx * by);
        const double per_sample = double(bdpt_test_scene_c::width) * bdpt_test_scene_c::height / per_batch;
        double sum = 0, squares = 0;
        for (int32_t k = 0; k < batches; ++k) {
            const double x = sums[size_t(k * bx * by + b)] * per_sample / pixels;
            sum += x;
            squares += x * x;
        }
        const double mean = sum / batches;
        const double variance = std::max(0.0, squares / batches - mean * mean) * batches / (batches - 1);
        return {mean, std::sqrt(variance / batches)};
    }

    const int32_t bx, by, batches, per_batch;

private:
    std::vector<double> sums;
};

// Renders samples at random film positions with the kernel and with the
// plain tracer, into block means of each (the plain tracer, much noisier,
// takes more).
void render_both(bdpt_test_scene_c& t, eye_tracer_c& tracer, block_means_c& kernel, block_means_c& plain) {
    std::mt19937 film(5), paths(6);
    std::uniform_real_distribution<double> u(0, 1);
    for (int32_t batch = 0; batch < kernel.batches; ++batch)
        for (int32_t i = 0; i < kernel.per_batch; ++i) {
            const double fx = u(film) * t.width, fy = u(film) * t.height;
            t.render_at(fx, fy);
            for (const light_sample_t& r : t.worker.light_samples)
                kernel.add(batch, r.pixel_x, r.pixel_y, spectrum_mean(r.value));
        }
    for (int32_t batch = 0; batch < plain.batches; ++batch)
        for (int32_t i = 0; i < plain.per_batch; ++i) {
            const pixel_sample_t s = bdpt_test_scene_c::at(u(film) * t.width, u(film) * t.height);
            t.worker.sampler.next_sample();
            double origin[3], direction[3];
            t.camera->primary_ray(t.worker, origin, direction, s);
            spectrum_t value = tracer.radiance(paths, origin, direction);
            spectrum_multiply(value, t.camera_weight);
            plain.add(batch, s.pixel_x, s.pixel_y, spectrum_mean(value));
        }
}

// Every block of the two renders agrees within `sigmas` standard errors of
// their difference.
void expect_agreement(const block_means_c& kernel, const block_means_c& plain, double sigmas = 4.5) {
    double lit = 0;
    for (int32_t b = 0; b < kernel.bx * kernel.by; ++b) {
        const block_means_c::estimate_t k = kernel.block(b), p = plain.block(b);
        const double error = std::sqrt(k.error * k.error + p.error * p.error);
        EXPECT_NEAR(k.mean, p.mean, sigmas * error) << "block " << b << ": kernel " << k.mean << " +- " << k.error
                                                    << ", plain " << p.mean << " +- " << p.error;
        lit += p.mean;
    }
    EXPECT_GT(lit, 0);
}

// A floor lit by a lamp above it, the camera looking down at it from the
// side. The floor's shading normals lean away from the camera by `degrees`
// about the x axis.
void tilted_floor(bdpt_test_scene_c& t, double degrees) {
    double floor[4][3], lamp[4][3];
    horizontal(floor, -200, 200, -200, 200, 0, true);
    horizontal(lamp, -15, 15, -15, 15, 30, false);
    lvx_object_c* quad = t.add_quad(t.diffuse("floor", 0.8), floor);
    const double a = degrees * pi / 180;
    const double n[4][3] = {{0, std::sin(a), std::cos(a)}, {0, std::sin(a), std::cos(a)},
                            {0, std::sin(a), std::cos(a)}, {0, std::sin(a), std::cos(a)}};
    corner_normals(quad, n);
    t.add_quad(t.emitter("lamp", true), lamp);
    t.look({0, -60, 40}, {0, 5, 0});
}

// A shading normal that leans away from the camera turns every light path
// seen by the camera into nothing; the other strategies must then carry the
// whole floor, which stays as bright as the eye's own walk says.
TEST(BdptEstimator, a_floor_whose_shading_normals_lean_away_keeps_its_light) {
    for (const double degrees : {0.0, 40.0, 60.0, 80.0}) {
        SCOPED_TRACE(testing::Message() << degrees << " degrees");
        bdpt_test_scene_c t;
        tilted_floor(t, degrees);
        t.prepare();
        eye_tracer_c tracer(t);
        block_means_c kernel(1, 1, 16, 250), plain(1, 1, 16, 1000);
        render_both(t, tracer, kernel, plain);
        expect_agreement(kernel, plain);
    }
}

struct scene_case_t {
    const char* name;
    void (*build)(bdpt_test_scene_c&, eye_tracer_c&);
};

void PrintTo(const scene_case_t& c, std::ostream* out) { *out << c.name; }

// A room corner: floor, back wall and a lamp under the ceiling, with the
// floor's material given by the case.
lvx_object_c* corner_with_floor(bdpt_test_scene_c& t, material_c* floor_material) {
    double floor[4][3], lamp[4][3];
    horizontal(floor, -100, 100, -100, 100, 0, true);
    horizontal(lamp, -20, 20, -20, 20, 35, false);
    const double wall[4][3] = {{-100, 30, 0}, {100, 30, 0}, {100, 30, 80}, {-100, 30, 80}};
    lvx_object_c* quad = t.add_quad(floor_material, floor);
    t.add_quad(t.diffuse("wall", 0.6), wall);
    t.add_quad(t.emitter("lamp", true), lamp, 2);
    t.look({0, -50, 30}, {0, 10, 5});
    return quad;
}

material_c* glossy(bdpt_test_scene_c& t, const char* name, float roughness) {
    material_c* m = t.diffuse(name, 0.7);
    first_layer(m)->blocks[BASIC_BLOCK_ROUGHNESS].set_float(ROUGHNESS_ROUGHNESS, roughness);
    return m;
}

const scene_case_t scene_cases[] = {
    {"diffuse", [](bdpt_test_scene_c& t, eye_tracer_c&) { corner_with_floor(t, t.diffuse("floor", 0.7)); }},
    {"glossy", [](bdpt_test_scene_c& t, eye_tracer_c&) { corner_with_floor(t, glossy(t, "floor", 35)); }},
    {"coated",
     [](bdpt_test_scene_c& t, eye_tracer_c&) {
         material_c* m = t.diffuse("floor", 0.7);
         first_layer(m)->blocks[BASIC_BLOCK_COATING].set_int(COATING_MODE, COATING_PLASTIC);
         corner_with_floor(t, m);
     }},
    {"dielectric",
     [](bdpt_test_scene_c& t, eye_tracer_c&) {
         // A rough glass sheet lying on the floor: glossy reflection off a
         // dielectric, the rest through it to the floor.
         material_c* m = glossy(t, "glass", 30);
         first_layer(m)->blocks[BASIC_BLOCK_TRANSMITTANCE].set_int(TRANSMITTANCE_MODE, TRANSMITTANCE_DIELECTRIC);
         corner_with_floor(t, t.diffuse("floor", 0.7));
         double sheet[4][3], under[4][3];
         horizontal(sheet, -40, 40, -40, 20, 4, true);
         horizontal(under, -40, 40, -40, 20, 2, false);
         t.add_quad(m, sheet);
         t.add_quad(m, under);
     }},
    {"bump-mapped",
     [](bdpt_test_scene_c& t, eye_tracer_c&) {
         material_c* m = glossy(t, "floor", 60);
         auto& bump = *static_cast<lvx_map_c*>(
             first_layer(m)->blocks[BASIC_BLOCK_ROUGHNESS].custom_data(ROUGHNESS_BUMP));
         bump.factor_block.set_int(MAP_ACTIVE, 1);
         auto normals = std::make_unique<test_submap_c>([](double u, double, bool) {
             const float x = float(0.5 + 0.45 * std::sin(2 * pi * 6 * u));
             return color3_t{{x, 0.5f, 0.8f}};
         });
         normals->normal_map = true;
         bump.submap = std::move(normals);
         corner_with_floor(t, m);
     }},
    {"smooth-shaded",
     [](bdpt_test_scene_c& t, eye_tracer_c&) {
         lvx_object_c* floor = corner_with_floor(t, t.diffuse("floor", 0.7));
         // Toward the back the normals lean far away from the camera.
         const double n[4][3] = {{-0.5, -0.4, 1}, {0.6, -0.3, 1}, {0.4, 2.5, 1}, {-0.3, 2.2, 1}};
         corner_normals(floor, n);
     }},
    {"sun",
     [](bdpt_test_scene_c& t, eye_tracer_c& tracer) {
         sunny_sky(t);
         tracer.sun = true;
         double ground[4][3];
         horizontal(ground, -300, 300, -300, 300, 0, true);
         t.add_quad(t.diffuse("ground", 0.5), ground);
         const double wall[4][3] = {{-60, 20, 0}, {60, 20, 0}, {60, 20, 50}, {-60, 20, 50}};
         t.add_quad(t.diffuse("wall", 0.7), wall);
         t.look({-10, -60, 30}, {0, 10, 5});
     }},
    {"environment",
     [](bdpt_test_scene_c& t, eye_tracer_c&) {
         banded_sky(t);
         double floor[4][3];
         horizontal(floor, -100, 100, -100, 100, 0, true);
         t.add_quad(t.diffuse("floor", 0.6), floor);
         const double wall[4][3] = {{-40, 10, 0}, {40, 10, 0}, {40, 10, 40}, {-40, 10, 40}};
         t.add_quad(glossy(t, "wall", 40), wall);
         t.look({0, -60, 30}, {0, 0, 10});
     }},
};

class BdptAgainstEyePaths : public ::testing::TestWithParam<scene_case_t> {};

// Every way the kernel makes and weighs paths adds up to what the eye's own
// walk finds, block by block.
TEST_P(BdptAgainstEyePaths, block_means_agree_within_their_noise) {
    bdpt_test_scene_c t;
    eye_tracer_c tracer(t);
    GetParam().build(t, tracer);
    t.prepare();
    trace_null_c trace;
    t.scene.environment_map.build(&trace, t.scene);
    t.kernel.begin_render();
    block_means_c kernel(2, 2, 16, 250), plain(2, 2, 16, 1000);
    render_both(t, tracer, kernel, plain);
    expect_agreement(kernel, plain);
}

INSTANTIATE_TEST_SUITE_P(Scenes, BdptAgainstEyePaths, ::testing::ValuesIn(scene_cases),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             for (char& c : name)
                                 if (c == '-') c = '_';
                             return name;
                         });

// The weights of one path: the kernel's eye walk made it; each strategy
// sees the eye vertices of that walk and, for the rest, the vertices a
// light walk along the same path would have made, with their own arrival,
// hit and sampled density.
class path_weights_c {
public:
    explicit path_weights_c(bdpt_test_scene_c& t) : t(t) {}

    // An eye walk that met a light of the given kind after at least one
    // vertex, and its camera vertex.
    bool walk(int32_t kind) {
        std::mt19937 film(seed++);
        std::uniform_real_distribution<double> u(0, 1);
        for (int32_t attempt = 0; attempt < 4000; ++attempt) {
            sample = bdpt_test_scene_c::at(u(film) * t.width, u(film) * t.height);
            t.worker.sampler.next_sample();
            double origin[3], direction[3];
            t.camera->primary_ray(t.worker, origin, direction, sample);
            for (int i = 0; i < 3; ++i) {
                C.incoming[i] = C.hit.normal[i] = direction[i];
                C.hit.position[i] = origin[i];
            }
            C.scatter = BRDF_SAMPLE_DIFFUSE;
            t.worker.eye_vertices.clear();
            pixel_sample_t record = sample;
            const int32_t code = t.kernel.trace_subpath(t.worker, record, origin, direction, PATH_KIND_EYE, end);
            if (path_kind_code(code) != kind || t.worker.eye_vertices.empty()) continue;
            eye = t.worker.eye_vertices;
            if (!light_side()) continue;
            return true;
        }
        return false;
    }

    // The weight of each strategy (-2 the eye walk alone, -1 the camera,
    // m the join after eye vertex m), in that order.
    std::vector<double> weights(int32_t kind) {
        const auto n = static_cast<int32_t>(eye.size());
        std::vector<double> out;
        for (int32_t used = -2; used < n; ++used) {
            const int32_t s = used == -2 ? n : used + 1;
            t.worker.eye_vertices.assign(eye.begin(), eye.begin() + s);
            t.worker.light_vertices.clear();
            for (int32_t j = n - 1; j >= s; --j) t.worker.light_vertices.push_back(light[size_t(j)]);
            spectrum_t c;
            spectrum_fill(c, 1.0);
            t.kernel.path_contribution(t.worker, c, C, s, n - s, end, used, kind, sample, t.camera_weight);
            out.push_back(spectrum_mean(c));
        }
        return out;
    }

    std::vector<path_vertex_t> eye, light;

private:
    // Each vertex as a light walk arriving from the next one would hold it:
    // hit from that side, bump applied, its density from a sample of the
    // same lobe.
    bool light_side() {
        const auto n = static_cast<int32_t>(eye.size());
        light.assign(eye.begin(), eye.end());
        for (int32_t j = n - 1; j >= 0; --j) {
            const double* next = j == n - 1 ? end.hit.position : eye[size_t(j + 1)].hit.position;
            path_vertex_t& v = light[size_t(j)];
            double d[3];
            const double distance2 = bdpt_direction(d, next, eye[size_t(j)].hit.position);
            t.worker.media.clear();
            t.scene.kdtree->intersect(v.hit, next, d, 123, -1.0, -1.0, nullptr);
            if (!v.hit.hit || std::fabs(v.hit.distance * v.hit.distance - distance2) > 1e-6 * distance2) return false;
            v.brdf->layer->apply_bump(t.worker, *t.scene.kdtree, v.hit);
            std::copy_n(d, 3, v.incoming);
            if (!path_vertex_connectable(v)) continue;
            // The lobe the path takes there; a coating may turn a few away.
            for (int32_t tries = 0;; ++tries) {
                if (tries == 200) return false;
                ray_hit_t at = v.hit;
                spectrum_t weight;
                spectrum_fill(weight, 1.0);
                double wo[3], u0 = 0, u1 = 0.3, u2 = 0.6, scale = 1;
                if (v.brdf->sample(t.worker, *t.scene.kdtree, at, false, j, weight, d, wo, u0, u1, u2, scale) >= 1) {
                    v.density = v.layer_weight * scale;
                    break;
                }
            }
        }
        return true;
    }

    bdpt_test_scene_c& t;
    uint32_t seed = 1;

public:
    path_vertex_t C, end;
    pixel_sample_t sample;
};

// The strategies able to make a path share a weight of exactly 1, whichever
// of them made it: on the kernel's own eye paths to the lamp and to the
// sky, through every kind of surface of the scenes above.
TEST(BdptEstimator, the_strategies_of_a_path_share_a_weight_of_one) {
    int32_t paths = 0;
    for (const scene_case_t& scene : scene_cases) {
        // Eye walks meet the sun's disc only through mirrors.
        if (std::string(scene.name) == "sun") continue;
        SCOPED_TRACE(scene.name);
        bdpt_test_scene_c t;
        eye_tracer_c tracer(t);
        scene.build(t, tracer);
        t.prepare();
        trace_null_c trace;
        t.scene.environment_map.build(&trace, t.scene);
        t.kernel.begin_render();
        const int32_t kind = t.scene.environment_map.count > 0 ? PATH_KIND_BACKGROUND : PATH_KIND_EMITTER;
        path_weights_c p(t);
        for (int32_t i = 0; i < 12; ++i) {
            ASSERT_TRUE(p.walk(kind));
            const std::vector<double> w = p.weights(kind);
            double sum = 0;
            for (double x : w) {
                ASSERT_TRUE(std::isfinite(x));
                EXPECT_GE(x, 0);
                sum += x;
            }
            EXPECT_NEAR(sum, 1.0, 1e-9) << "path " << i << " of " << p.eye.size() << " vertices";
            ++paths;
        }
    }
    EXPECT_EQ(paths, 12 * 7);
}

}  // namespace
