#pragma once
// The unbiased kernel: bidirectional path tracing over the 16 bands of
// spectrum_t, its light kept in ten light layers.
//
// One sample builds an eye subpath from the camera ray and one light
// subpath per light the scene has (emitters, sun, environment map), joins
// them in every way the strategies allow and weighs each join against the
// others that could have made the same path (a balance heuristic on band
// means), so the strategies together stay unbiased. Contributions of a
// light whose layer differs from the eye subpath's travel as records of
// their own, so each lands in its own light layer.

#include "render/engine/bdpt_escape.h"
#include "render/engine/kernel.h"

class brdf_c;
class ray_query_c;
struct bdpt_camera_term_t;
struct bdpt_vertex_weights_t;
struct camera_projection_t;
struct ray_hit_t;

class lvx_kernel_mcbdpt_c : public lvx_kernel_c {
public:
    explicit lvx_kernel_mcbdpt_c(lvx_scene_c* scene);

    void limit_passes(int32_t n) override;
    void clear_limits() override;
    void begin_render() override;
    void render_sample(lvx_thread_c& worker, pixel_sample_t& sample, const double origin[3],
                       const double direction[3], const spectrum_t& camera_weight) override;
    bool is_finished(const render_stats_t& stats) const override;
    int32_t max_passes() const override;
    int32_t pass_limit() const override;
    bool has_light_layers() const override { return true; }
    FRAME_STORAGE frame_storage() const override { return FRAME_STORAGE_COMPACT; }

    // The parts of one sample, each on the calling worker's lists. kind is
    // a light's PATH_KIND code (low 8 bits), C the sample's camera vertex,
    // Ls the light end of the paths (a light's start vertex or the light
    // the eye subpath met), cw the camera weight.

    // One subpath by a random walk from the ray: the eye subpath for kind
    // PATH_KIND_EYE (appended to the eye vertices; the light it meets by
    // itself is added to record's spectrum and its vertex written to
    // terminal), else a light subpath (appended to the light vertices).
    // Returns the code of the light the eye subpath met, with its layer.
    int32_t trace_subpath(lvx_thread_c& worker, pixel_sample_t& record, const double origin[3],
                          const double direction[3], int32_t kind, path_vertex_t& terminal) const;

    // The joins below weigh on the worker's records of the current
    // subpaths (prepare_eye_weights, prepare_light_weights and, for the
    // light subpath's start, prepare_light_end).
    //
    // The eye subpath's own light: E's spectrum times cw into sample,
    // weighted when the eye subpath met a light that other strategies
    // reach too.
    void weight_eye_hit(lvx_thread_c& worker, int32_t code, const path_vertex_t& terminal, const path_vertex_t& C,
                        pixel_sample_t& sample, const pixel_sample_t& E, const spectrum_t& cw) const;
    // Every eye vertex joined to the light's start vertex, into target.
    void connect_to_light(lvx_thread_c& worker, int32_t kind, const path_vertex_t& Ls, const path_vertex_t& C,
                          pixel_sample_t& target, const spectrum_t& cw) const;
    // Every eye vertex joined to every light vertex, into target.
    void connect_all(lvx_thread_c& worker, int32_t kind, const path_vertex_t& Ls, const path_vertex_t& C,
                     pixel_sample_t& target, const spectrum_t& cw) const;
    // Every light vertex projected onto the film: one light-sample record
    // each in the given layer. The projection leaves the lens point in C's
    // position and the camera axis in its shading normal.
    void connect_light_to_camera(lvx_thread_c& worker, int32_t kind, const path_vertex_t& Ls, path_vertex_t& C,
                                 const pixel_sample_t& sample, int32_t layer, const spectrum_t& cw) const;

    // Multiplies contribution by the weight of strategy `used` (-2 the eye
    // subpath met the light, -1 a light vertex on the film, m >= 0 the join
    // after eye vertex m) among every strategy able to make the path of s
    // eye vertices and t light vertices ending at Ls. Works out the weight
    // records of the worker's lists and of Ls first: the sample's own
    // connections use weigh on the records made once per subpath.
    void path_contribution(lvx_thread_c& worker, spectrum_t& contribution, const path_vertex_t& C, int32_t s,
                           int32_t t, const path_vertex_t& Ls, int32_t used, int32_t kind,
                           const pixel_sample_t& sample, const spectrum_t& cw) const;

    // The weight records (bdpt_weights.h) on the worker: of its eye
    // vertices after the camera vertex C, including where the first lands
    // on the film of sample; of its light vertices from the light end Ls;
    // and of the light end for kind (false when kind is no light the
    // strategies weigh).
    void prepare_eye_weights(lvx_thread_c& worker, const path_vertex_t& C, const pixel_sample_t& sample) const;
    void prepare_light_weights(lvx_thread_c& worker, const path_vertex_t& Ls) const;
    bool prepare_light_end(lvx_thread_c& worker, const path_vertex_t& Ls, int32_t kind, const spectrum_t& cw) const;
    // path_contribution on the prepared records. projection: where V(0)
    // lands on the film when s = 0, or null to project it here.
    void weigh(lvx_thread_c& worker, spectrum_t& contribution, const path_vertex_t& C, int32_t s, int32_t t,
               const path_vertex_t& Ls, int32_t used, int32_t kind, const pixel_sample_t& sample,
               const camera_projection_t* projection) const;

    // The density of v's discrete choices for a path that reaches it along
    // the unit direction in: the same whichever subpath sampled v.
    double weight_density(lvx_thread_c& worker, const path_vertex_t& v, const double in[3]) const;
    // The records of connectable v between its camera-side neighbour prev
    // and its light-side neighbour next: the forward values and the parts
    // (BDPT_WEIGHTS bits) asked for.
    void vertex_weights(lvx_thread_c& worker, bdpt_vertex_weights_t& out, const path_vertex_t& prev,
                        const path_vertex_t& v, const path_vertex_t& next, int32_t parts) const;
    // v, the first vertex of a path, projected onto the film (projected
    // false when it does not land on it) and reached from v_next; density
    // is v's reverse density.
    void camera_term(lvx_thread_c& worker, bdpt_camera_term_t& out, const path_vertex_t& v,
                     const path_vertex_t& v_next, double density, bool projected, double film_distance,
                     const double lens_point[3], const double axis[3], const pixel_sample_t& sample) const;

    // Whether pb is seen from pa in front of both surfaces (na, nb the
    // shading normals of a and b; single-sheet layers see both ways), with
    // the unit direction from pa to pb, both cosines and the squared
    // distance. Counts the shadow ray it casts on the worker.
    struct visibility_t {
        double dir[3];
        double cos_a;
        double cos_b;
        double distance2;
    };
    bool visibility(lvx_thread_c& worker, const path_vertex_t& a, const path_vertex_t& b, const double pa[3],
                    const double pb[3], const double na[3], const double nb[3], int32_t mode,
                    visibility_t& out) const;

    // Rows and scene parts the samples read, copied by begin_render.
    int32_t paths = 0;  // BDPT_PATHS
    escape_settings_t escape;

private:
    int32_t random_walk(lvx_thread_c& worker, pixel_sample_t& record, const double origin[3],
                        const double direction[3], int32_t kind, path_vertex_t& terminal) const;
};

// Samples the scattering at a path vertex from the worker's numbers for
// vertex index of the eye or a light subpath: outgoing, weight (the
// throughput on entry, the sample's weight on return) and density (the
// BRDF's factor for its discrete choices). A reflection that points below
// the geometric surface, or a transmission above it, is mirrored into the
// right half, except on single-sheet layers. Returns the BRDF_SAMPLE code.
int32_t bdpt_scatter(lvx_thread_c& worker, const ray_query_c& tree, ray_hit_t& hit, bool eye, int32_t index,
                     const brdf_c& brdf, const double incoming[3], double outgoing[3], spectrum_t& weight,
                     double& density);

// The value a vertex's walk gives its reflection toward wo (eval, or with
// connection the value that weights the strategies): bdpt_scatter mirrors
// samples that leave below the true surface back above it, so wo gathers
// the BRDF's value at wo and at its mirror image, and below the true
// surface there is none. Single-sheet layers are taken as they are.
void bdpt_eval(lvx_thread_c& worker, const ray_query_c& tree, const ray_hit_t& hit, bool eye, const brdf_c& brdf,
               const double wi[3], const double wo[3], spectrum_t& out, bool connection = false);
// Both of bdpt_eval's values for the same directions at once, either
// output null when not wanted.
void bdpt_eval_both(lvx_thread_c& worker, const ray_query_c& tree, const ray_hit_t& hit, bool eye,
                    const brdf_c& brdf, const double wi[3], const double wo[3], spectrum_t* out,
                    spectrum_t* connection);
