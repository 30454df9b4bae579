/*
 * Tests lvx_is_c against meshes built from points in the z = 0 plane, using emitter materials
 * whose power density is set by intensity and efficacy. The fixture owns every material and mesh,
 * appends each new mesh to list, and draws start vertices through one worker whose sampler is
 * advanced before each draw. The cases check records and running totals, shell geometry, and the
 * empty results. They also check choice frequency and unbiased emitted power, where start points
 * land and which way they leave, and evaluate's agreement with sample. The last cases cover the
 * ends of the distribution, clearing and rebuilding.
 */
#include "render/engine/emitter_sampling.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include "render/engine/path_vertex.h"
#include "render/engine/thread.h"
#include "render/material/brdf.h"
#include "render/material/brdf_testing.h"
#include "render/material/layer_emitter.h"
#include "render/material/material.h"
#include "render/material/vec3.h"
#include "render/scene/custom_spectrum.h"
#include "render/scene/mesh.h"
#include "render/scene/mesh_shell.h"
#include "testing/trace_lines.h"

namespace {

class EmitterSampling : public ::testing::Test {
protected:
    // An emitting material of power density intensity x efficacy x 0.004
    // per square metre, in the given colour.
    material_c* emitter(float intensity, float efficacy, const spectrum_t& colour = ramp_spectrum(0.5, 1.0)) {
        auto material = std::make_unique<material_c>();
        layer_c* layer = material->layer(material->add_layer(LAYER_EMITTER));
        pblock_c& emission = layer->blocks[EMITTER_BLOCK_EMISSION];
        emission.set_int(EMISSION_UNITS, 0);
        emission.set_int(EMISSION_MULTIPLIER, 0);
        emission.set_float(EMISSION_INTENSITY, intensity);
        emission.set_float(EMISSION_EFFICACY, efficacy);
        static_cast<spectrum_value_t*>(layer->blocks[EMITTER_BLOCK_COLOR].custom_data(EMITTER_COLOR))->spectrum = colour;
        material->prepare();
        materials.push_back(std::move(material));
        return materials.back().get();
    }
    static double density_of(const material_c* material) {
        // The density the emitter layer reports, against which powers and radiances are checked.
        return static_cast<const layer_emitter_c*>(material->emitter_layer)->power();
    }

    // Triangles (corner indices into points, z = 0); texture coordinates
    // equal the positions' x and y, so a point's blend can be checked.
    lvx_mesh_c* mesh(material_c* material, const std::vector<std::array<double, 2>>& points,
                     const std::vector<std::array<int32_t, 3>>& triangles) {
        auto m = std::make_unique<lvx_mesh_c>(material, int32_t(points.size()), int32_t(triangles.size()));
        for (size_t i = 0; i < points.size(); ++i) {
            m->vertices[i].position[0] = points[i][0];
            m->vertices[i].position[1] = points[i][1];
        }
        for (size_t f = 0; f < triangles.size(); ++f) {
            for (int c = 0; c < 3; ++c) {
                m->faces[f].vertex_index[c] = triangles[f][size_t(c)];
                // Each corner's uv copies its position, so a sampled point's blended uv must match
                // its blended x and y.
                m->faces[f].uv[c][0] = points[size_t(triangles[f][size_t(c)])][0];
                m->faces[f].uv[c][1] = points[size_t(triangles[f][size_t(c)])][1];
            }
        }
        meshes.push_back(std::move(m));
        // list holds raw pointers while the meshes vector keeps them alive, so list.resize(0)
        // drops meshes from the list without freeing them.
        list.add(meshes.back().get());
        return meshes.back().get();
    }
    // One triangle of the given area, facing +z.
    lvx_mesh_c* triangle(material_c* material, double area, double x = 0) {
        // A base of 2 x area and a height of 1 give exactly the requested area; the corners run
        // counter-clockwise from +z, so the flat normal is +z, and the x offset keeps triangles
        // apart.
        return mesh(material, {{x, 0}, {x + 2 * area, 0}, {x, 1}}, {{0, 1, 2}});
    }

    // Draws n start vertices, handing each to check with its record.
    template <typename F>
    void draw(int32_t n, F check) {
        for (int32_t i = 0; i < n; ++i) {
            // Advances to a fresh sample so each draw gets new light numbers.
            worker.sampler.next_sample();
            path_vertex_t start;
            const emitter_record_t& r = is.sample(worker, start);
            check(r, start);
        }
    }
    // Valid because the records live in one contiguous vector.
    int32_t index_of(const emitter_record_t& r) const { return int32_t(&r - &is.record(0)); }

    sample_block_counter_c blocks;
    lvx_thread_c worker{&blocks, 1, nullptr};
    std::vector<std::unique_ptr<material_c>> materials;
    std::vector<std::unique_ptr<lvx_mesh_c>> meshes;
    tvector_c<lvx_mesh_c*> list{256};
    lvx_is_c is;
};

TEST_F(EmitterSampling, RecordsHoldAreaPowerAndRunningTotalsInListOrder) {
    material_c* bright = emitter(100, 100);  // 40 per square metre
    material_c* dim = emitter(50, 50);       // 10
    material_c* dark = emitter(100, 0);
    // A 2 x 1 rectangle split along its diagonal into two triangles of area 1.
    mesh(bright, {{0, 0}, {2, 0}, {2, 1}, {0, 1}}, {{0, 1, 2}, {0, 2, 3}});  // two of area 1
    triangle(dark, 0.5);
    triangle(dim, 3);
    trace_lines_c trace;
    is.build(&trace, list);

    struct expected_t {
        double area, power;
    };
    // Powers are 1 x 40, 1 x 40, 0.5 x 0 and 3 x 10.
    const expected_t expected[] = {{1, 40}, {1, 40}, {0.5, 0}, {3, 30}};
    ASSERT_EQ(is.count(), 4);
    double running = 0;
    for (int32_t i = 0; i < 4; ++i) {
        const emitter_record_t& r = is.record(i);
        EXPECT_DOUBLE_EQ(r.area, expected[i].area) << i;
        EXPECT_DOUBLE_EQ(r.power, expected[i].power) << i;
        EXPECT_DOUBLE_EQ(r.cdf_low, running) << i;
        running += expected[i].power;
        EXPECT_DOUBLE_EQ(r.cdf_high, running) << i;
    }
    // 40 + 40 + 0 + 30.
    EXPECT_DOUBLE_EQ(is.total(), 110);
    EXPECT_EQ(is.record(1).mesh, meshes[0].get());
    EXPECT_EQ(is.record(1).face, 1);
    EXPECT_EQ(is.record(3).mesh, meshes[2].get());
    EXPECT_EQ(is.record(3).face, 0);

    // Faces are found by mesh and index, and the meshes are left as they were.
    EXPECT_EQ(is.find(meshes[0].get(), 1), &is.record(1));
    EXPECT_EQ(is.find(meshes[2].get(), 0), &is.record(3));
    // meshes[2] has one face, so index 1 lies past its records.
    EXPECT_EQ(is.find(meshes[2].get(), 1), nullptr);
    EXPECT_EQ(is.find(meshes[0].get(), -1), nullptr);
    EXPECT_EQ(is.find(nullptr, 0), nullptr);
    for (const auto& m : meshes)
        for (int32_t f = 0; f < m->face_count; ++f) EXPECT_EQ(m->faces[f].reserved, 0u);

    // Nothing is written to the trace, even with a dark emitter present.
    EXPECT_TRUE(trace.lines.empty());
    EXPECT_EQ(trace.error_count + trace.warning_count, 0);
}

TEST_F(EmitterSampling, RenderTimeGeometryStandsInForTheMeshOwn) {
    lvx_mesh_c* m = triangle(emitter(100, 100), 1);
    // The shell's 4 x 1 rectangle of two area-2 triangles replaces the mesh's own single face.
    m->shell = new mesh_shell_t{};
    m->shell->type = SHELL_TYPE_DISPLACEMENT;
    m->shell->vertex_count = 4;
    m->shell->vertices = new mesh_vertex_t[4]{};
    m->shell->face_count = 2;
    m->shell->faces = new mesh_face_t[2]{};
    const double corner[4][2] = {{0, 0}, {4, 0}, {4, 1}, {0, 1}};
    for (int i = 0; i < 4; ++i) m->shell->vertices[i].position[0] = corner[i][0], m->shell->vertices[i].position[1] = corner[i][1];
    const int32_t face[2][3] = {{0, 1, 2}, {0, 2, 3}};
    for (int f = 0; f < 2; ++f)
        for (int c = 0; c < 3; ++c) m->shell->faces[f].vertex_index[c] = face[f][c];
    is.build(nullptr, list);
    ASSERT_EQ(is.count(), 2);
    EXPECT_DOUBLE_EQ(is.record(1).area, 2);
    // Two triangles of area 2 at 40 per square metre.
    EXPECT_DOUBLE_EQ(is.total(), 4 * 40);
    // Points come from the shell's faces, inside its 0..4 span in x.
    draw(64, [&](const emitter_record_t&, const path_vertex_t& start) {
        EXPECT_GE(start.hit.position[0], 0);
        EXPECT_LE(start.hit.position[0], 4);
    });
}

TEST_F(EmitterSampling, NothingToChooseLeavesTheSamplerEmpty) {
    struct case_t {
        const char* name;
        int32_t meshes;       // of one triangle each
        float efficacy;       // 0 emits nothing
        bool degenerate;      // triangles without area
    };
    const case_t cases[] = {
        {"no meshes", 0, 100, false},
        {"no power", 2, 0, false},
        {"no area", 2, 100, true},
    };
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with an empty list; meshes from earlier cases stay owned by the fixture
        // but are no longer built.
        list.resize(0);
        material_c* material = emitter(100, c.efficacy);
        for (int32_t i = 0; i < c.meshes; ++i) {
            if (c.degenerate)
                mesh(material, {{0, 0}, {1, 1}, {2, 2}}, {{0, 1, 2}});
            else
                triangle(material, 1);
        }
        // Added last, so meshes.back() below is this faceless mesh, which gets no entry for find.
        mesh(material, {}, {});  // a mesh without faces adds nothing
        is.build(nullptr, list);
        // In all three cases the total is not positive, so build clears the sampler.
        EXPECT_EQ(is.count(), 0);
        EXPECT_EQ(is.total(), 0);
        EXPECT_EQ(is.find(meshes.back().get(), 0), nullptr);
    }
}

TEST_F(EmitterSampling, ChoosesTrianglesInProportionToTheirPower) {
    // Each triangle: area and emitter intensity (efficacy 100).
    struct triangle_t {
        double area;
        float intensity;
        spectrum_t colour;
    };
    struct case_t {
        const char* name;
        std::vector<triangle_t> triangles;
    };
    const case_t cases[] = {
        {"equal", {{1, 100, ramp_spectrum(1, 1)}, {1, 100, ramp_spectrum(1, 1)}}},
        {"doubled power", {{1, 200, ramp_spectrum(1, 1)}, {1, 100, ramp_spectrum(1, 1)}}},
        {"areas and colours",
         {{0.5, 100, ramp_spectrum(0.2, 1)}, {2, 30, ramp_spectrum(1, 0.1)}, {1.5, 400, ramp_spectrum(0.5, 0.5)}}},
    };
    const int32_t n = 20000;
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.name);
        list.resize(0);
        for (size_t i = 0; i < c.triangles.size(); ++i)
            triangle(emitter(c.triangles[i].intensity, 100, c.triangles[i].colour), c.triangles[i].area, 10.0 * i);
        is.build(nullptr, list);
        ASSERT_EQ(size_t(is.count()), c.triangles.size());

        std::vector<int32_t> chosen(c.triangles.size());
        spectrum_t mean{}, emitted{};
        for (size_t i = 0; i < c.triangles.size(); ++i)
            for (int band = 0; band < spectrum_bands; ++band)
                emitted[band] += c.triangles[i].colour[band] * is.record(int32_t(i)).power;
        draw(n, [&](const emitter_record_t& r, const path_vertex_t& start) {
            ++chosen[size_t(index_of(r))];
            for (int band = 0; band < spectrum_bands; ++band) mean[band] += start.throughput[band] / n;
        });
        for (size_t i = 0; i < c.triangles.size(); ++i)
            EXPECT_NEAR(double(chosen[i]) / n, is.record(int32_t(i)).power / is.total(), 0.005) << i;
        // The start vertices estimate the emitted power without bias.
        for (int band = 0; band < spectrum_bands; ++band) EXPECT_NEAR(mean[band], emitted[band], 0.01 * emitted[band]);
    }
}

TEST_F(EmitterSampling, StartVerticesLieOnTheTriangleAndLeaveItsFront) {
    material_c* material = emitter(100, 100);
    // Clockwise seen from +z: the flat normal points down.
    mesh(material, {{0, 0}, {0, 3}, {3, 0}}, {{0, 1, 2}});
    is.build(nullptr, list);
    const brdf_c* brdf = material->emitter_layer->brdf.get();

    // Midpoint subdivision: corner triangles 0, 1, 2 and the middle one.
    int32_t quarter[4] = {};
    const int32_t n = 8000;
    draw(n, [&](const emitter_record_t& r, const path_vertex_t& start) {
        const ray_hit_t& hit = start.hit;
        EXPECT_EQ(hit.mesh, r.mesh);
        EXPECT_EQ(hit.face, 0);
        EXPECT_EQ(start.brdf, brdf);
        // With p0 at the origin, x = 3 b2 and y = 3 b1, so the weights are recovered from the
        // position.
        const double b1 = hit.position[1] / 3, b2 = hit.position[0] / 3, b0 = 1 - b1 - b2;
        ASSERT_GE(b1, 0);
        ASSERT_GE(b2, 0);
        // Slack for rounding in 1 - b1 - b2 when the point lies on the far edge.
        ASSERT_GE(b0, -1e-12);
        EXPECT_EQ(hit.position[2], 0);
        EXPECT_DOUBLE_EQ(hit.uv[0], hit.position[0]);
        EXPECT_DOUBLE_EQ(hit.uv[1], hit.position[1]);
        EXPECT_EQ(hit.normal[2], -1);
        EXPECT_NEAR(vec3_dot(start.incoming, start.incoming), 1, 1e-12);
        // Cosine-distributed over the closed front hemisphere: a sample number of
        // 0 or 1 gives a grazing direction, never one behind.
        EXPECT_LE(start.incoming[2], 0);
        // Each of the four midpoint triangles holds a quarter of the area, so a uniform point
        // lands in each about 25% of the time; a weight above 0.5 marks the corner triangle at
        // that vertex.
        ++quarter[b0 > 0.5 ? 0 : b1 > 0.5 ? 1 : b2 > 0.5 ? 2 : 3];
    });
    // Within one percentage point over 8000 draws.
    for (int32_t q : quarter) EXPECT_NEAR(double(q) / n, 0.25, 0.01);
}

TEST_F(EmitterSampling, EvaluationWeighsAsSamplingChose) {
    material_c* bright = emitter(200, 100, ramp_spectrum(0.3, 0.9));
    material_c* dark = emitter(100, 0);
    lvx_mesh_c* dark_mesh = triangle(dark, 1);
    // Powers: dark 0, bright 80 x 0.5 = 40, the third 40 x 2 = 80, total 120.
    triangle(bright, 0.5, 10);
    triangle(emitter(100, 100), 2, 20);
    is.build(nullptr, list);

    // Every start vertex: the weighted emission is the throughput it got.
    draw(500, [&](const emitter_record_t& r, const path_vertex_t& start) {
        EXPECT_NE(r.mesh, dark_mesh);
        spectrum_t radiance, weighted;
        is.evaluate(worker, start, radiance, weighted);
        for (int band = 0; band < spectrum_bands; ++band) {
            // sample and evaluate apply the same scale to the same radiance, so they agree to
            // within a few ulps.
            EXPECT_DOUBLE_EQ(weighted[band], start.throughput[band]);
            // area x total / (area x density) reduces to total / density.
            EXPECT_DOUBLE_EQ(weighted[band], radiance[band] * is.total() / density_of(r.mesh->material));
        }
    });

    // An eye vertex that met the bright triangle.
    path_vertex_t eye;
    eye.hit.mesh = meshes[1].get();
    // Only mesh, uv and brdf are set for this eye vertex.
    eye.hit.uv[0] = eye.hit.uv[1] = 0.2;
    eye.brdf = bright->emitter_layer->brdf.get();
    spectrum_t radiance, weighted;
    is.evaluate(worker, eye, radiance, weighted);
    // The density of sample reaching a given point of record 1 is 40 / 120 / 0.5 = 2/3, so
    // weighted should be 1.5 times radiance.
    const double choice = is.record(1).power / is.total() / is.record(1).area;
    for (int band = 0; band < spectrum_bands; ++band) {
        // Radiance is the emitter's density times its colour.
        EXPECT_DOUBLE_EQ(radiance[band], density_of(bright) * ramp_spectrum(0.3, 0.9)[band]);
        EXPECT_DOUBLE_EQ(weighted[band], radiance[band] / choice);
    }

    // A dark emitter, or a face the sampler does not hold, weighs nothing.
    struct case_t {
        const char* name;
        const lvx_mesh_c* mesh;
        int32_t face;
    };
    // dark has a record but zero power; face 1 of a one-face mesh and a null mesh have no record
    // at all.
    const case_t cases[] = {{"dark", dark_mesh, 0}, {"past the faces", meshes[1].get(), 1}, {"no mesh", nullptr, 0}};
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.name);
        eye.hit.mesh = c.mesh;
        eye.hit.face = c.face;
        eye.brdf = dark->emitter_layer->brdf.get();
        // The outputs start non-zero to show that evaluate overwrites them.
        radiance = ramp_spectrum(5, 5);
        weighted = ramp_spectrum(5, 5);
        is.evaluate(worker, eye, radiance, weighted);
        for (int band = 0; band < spectrum_bands; ++band) {
            EXPECT_EQ(radiance[band], 0);
            EXPECT_EQ(weighted[band], 0);
        }
    }
}

TEST_F(EmitterSampling, DarkEmittersAreNeverChosenEvenAtTheEnds) {
    // Dark triangles first and last: the first draw (all numbers 0) and the
    // top of the distribution must both land on the lit one.
    material_c* dark = emitter(100, 0);
    triangle(dark, 1);
    triangle(emitter(100, 100), 1, 10);
    triangle(dark, 1, 20);
    is.build(nullptr, list);
    draw(2000, [&](const emitter_record_t& r, const path_vertex_t& start) {
        // All-zero numbers put x at 0, which is not below record 0's cdf_high of 0, so record 1 is
        // the first interval ending above it; a draw at the top finds no such record and falls
        // back to last_emitting, also 1.
        EXPECT_EQ(index_of(r), 1);
        // A dark pick would divide by zero power and give a non-finite throughput.
        for (double band : start.throughput.v) EXPECT_TRUE(std::isfinite(band));
    });
}

TEST_F(EmitterSampling, ClearEmptiesAndABuildReplaces) {
    triangle(emitter(100, 100), 1);
    triangle(emitter(50, 100), 2, 10);
    is.build(nullptr, list);
    // Copied by value, so it outlives clear.
    const emitter_record_t first = is.record(1);
    const double total = is.total();

    is.clear();
    EXPECT_EQ(is.count(), 0);
    EXPECT_EQ(is.total(), 0);
    EXPECT_EQ(is.find(meshes[0].get(), 0), nullptr);

    is.build(nullptr, list);
    ASSERT_EQ(is.count(), 2);
    // Exact equality: the same meshes in the same order produce the same sums.
    EXPECT_EQ(is.total(), total);
    EXPECT_EQ(is.record(1).mesh, first.mesh);
    EXPECT_EQ(is.record(1).cdf_high, first.cdf_high);

    // A rebuild without clearing drops the earlier records.
    list.resize(0);
    list.add(meshes[1].get());
    is.build(nullptr, list);
    ASSERT_EQ(is.count(), 1);
    // meshes[1] alone: area 2 at 50 x 100 x 0.004 = 20 per square metre, a power of 40, the same
    // as the old record 1.
    EXPECT_DOUBLE_EQ(is.total(), first.power);
    EXPECT_EQ(is.find(meshes[0].get(), 0), nullptr);
    // Its single record is now at index 0.
    EXPECT_EQ(is.find(meshes[1].get(), 0), &is.record(0));
}

}  // namespace
