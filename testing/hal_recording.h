/*
 * The back end keeps a text log in calls, where record and format turn each call into one
 * printf-style line, and counts made resources per kind in created, so each new handle is the
 * count before it. Draws are checked against two tables kept in step with the handles.
 * shader_inputs holds what vertex_text_inputs reads from each shader's text, and format_semantics
 * holds what each vertex format supplies. bind, bind_shader and bind_vertex_buffer remember the
 * current handles so that only changes reach the log.
 */
#pragma once
// Test support: a graphics back end without a device that writes every
// call reaching the device, in order, as one text line each, so that tests
// of the engine and the SDK can check what they send through hal_c (the
// shader compilers of the test machine cannot compile every shader).
// Binds are recorded only when they change what is bound, as a real back
// end reaches its device; constants and textures when a shader is pending.
// Like the devices, it refuses buffers of no bytes, and draws whose vertex
// format lacks an input of the shader (read from the vertex program's text
// in its Direct3D 10 form).

#include <cstdarg>
#include <cstdio>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/image/img.h"
#include "rt/hal/hal.h"
#include "rt/hal/vertex_semantics.h"

// The input semantics of a vertex program's main as the Direct3D 10
// compiler sees them: header and program after "#define DX10", conditional
// blocks resolved (#ifdef, #ifndef, #if and #elif of defined() terms joined
// by && or ||, #else, #endif), then main's parameters, each with its own
// semantic or a struct whose members carry them.
inline std::vector<vertex_semantic_t> vertex_text_inputs(const char* header, const char* vertex) {
    // Starts as if "#define DX10" came before the header.
    std::set<std::string> defined = {"DX10"};
    // Strips spaces, tabs and carriage returns at both ends; a blank string becomes empty.
    const auto trim = [](std::string s) {
        const size_t a = s.find_first_not_of(" \t\r"), b = s.find_last_not_of(" \t\r");
        return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
    };
    // Evaluates an #if or #elif condition. Parentheses become spaces, '|' splits it into
    // alternatives and '&' splits those into terms, so "||" and "&&" leave empty pieces that are
    // skipped. Each term is read as a word and a name, and the word starting with '!' negates it.
    // For example, "defined(A) && !defined(B)" holds when A is defined and B is not.
    const auto holds = [&](const std::string& expression) {
        std::string e;
        for (char c : expression) e += c == '(' || c == ')' ? ' ' : c;
        bool any = false;
        std::stringstream alternatives(e);
        for (std::string alternative; std::getline(alternatives, alternative, '|');) {
            if (trim(alternative).empty()) continue;
            bool all = true;
            std::stringstream terms(alternative);
            for (std::string term; std::getline(terms, term, '&');) {
                std::stringstream words(term);
                std::string word, name;
                words >> word >> name;
                if (word.empty()) continue;
                const bool negated = word[0] == '!';
                all = all && (defined.count(name) != 0) != negated;
            }
            any = any || all;
        }
        return any;
    };
    // outer says whether the enclosing level was active, taken whether any branch of this chain
    // has been chosen yet, and active whether the current branch's lines are kept.
    struct level_t {
        bool outer, taken, active;
    };
    std::vector<level_t> levels;
    // Lines outside every conditional are kept.
    const auto active = [&] { return levels.empty() || levels.back().active; };
    std::string code;
    // The header comes first, then the vertex program; either may be null and is then read as
    // empty.
    std::stringstream lines(std::string(header ? header : "") + "\n" + (vertex ? vertex : ""));
    for (std::string line; std::getline(lines, line);) {
        std::stringstream words(trim(line));
        std::string directive, name;
        // For "#if defined(A) || defined(B)", name is "defined(A)" and rest is " || defined(B)",
        // so name + rest gives back the whole condition.
        words >> directive >> name;
        std::string rest;
        std::getline(words, rest);
        if (directive == "#ifdef" || directive == "#ifndef" || directive == "#if") {
            // #ifdef is on when the name is defined, #ifndef when it is not.
            const bool on =
                directive == "#if" ? holds(name + rest) : (defined.count(name) != 0) == (directive == "#ifdef");
            // A level opened inside an inactive region is never active, and since its outer is
            // false, its #elif and #else branches stay off too.
            levels.push_back({active(), on, active() && on});
        } else if ((directive == "#elif" || directive == "#else") && !levels.empty()) {
            level_t& l = levels.back();
            // A later branch can only be chosen while no earlier one was; #else needs nothing
            // more, while #elif also needs its condition.
            const bool on = !l.taken && (directive == "#else" || holds(name + rest));
            l.active = l.outer && on;
            l.taken = l.taken || on;
        } else if (directive == "#endif" && !levels.empty()) {
            levels.pop_back();
        } else if (directive == "#define") {
            // Only the name is recorded; any value after it plays no part.
            if (active()) defined.insert(name);
        } else if (active()) {
            // Any other line, including directives not handled above, goes into the code text only
            // when the region is active.
            code += line + "\n";
        }
    }
    std::vector<vertex_semantic_t> inputs;
    // Splits declarations at ';' and parses the text after ':' in each piece. "float3 p :
    // POSITION; float2 t : TEXCOORD0" gives two inputs.
    const auto semantics_of = [&](const std::string& declarations) {
        std::stringstream members(declarations);
        for (std::string member; std::getline(members, member, ';');)
            if (member.find(':') != std::string::npos)
                inputs.push_back(vertex_semantic_parse(trim(member.substr(member.find(':') + 1))));
    };
    // The first " main(" is taken, so a space must come before main.
    size_t at = code.find(" main(");
    if (at == std::string::npos) return inputs;
    // Skips the six characters of " main(".
    at += 6;
    // The parameters run up to the first ')' after main's '('.
    std::stringstream parameters(code.substr(at, code.find(')', at) - at));
    for (std::string parameter; std::getline(parameters, parameter, ',');) {
        if (trim(parameter).rfind("out ", 0) == 0) continue;  // an output, as "out float4 c: Color"
        // A parameter that carries its own semantic, such as "float4 p : POSITION".
        if (parameter.find(':') != std::string::npos) {
            semantics_of(parameter);
            continue;
        }
        // Otherwise the first word names a struct, found only when written exactly as "struct T
        // {". Its members are taken from the first '{' to the next '}', and a type not found adds
        // nothing.
        std::stringstream words(parameter);
        std::string type;
        words >> type;
        const size_t body = code.find("struct " + type + " {");
        if (body == std::string::npos) continue;
        const size_t open = code.find('{', body);
        semantics_of(code.substr(open + 1, code.find('}', open) - open - 1));
    }
    return inputs;
}

class hal_recording_c : public hal_c {
public:
    // Kinds of resource, in the order of the statistics line.
    enum { textures, shaders, vertex_buffers, index_buffers, vertex_formats, samplers, blends, depths, rasterizers };

    // One line per call that reached the device, in order.
    std::vector<std::string> calls;
    // Indexed by shader handle, since a name is added only when a handle is made.
    std::vector<std::string> shader_names;
    // The vertices of each draw from memory, with the index of its line in
    // calls.
    struct memory_draw_t {
        // The index the draw's own line gets, because the draw is stored just before that line is
        // recorded.
        size_t call;
        std::vector<float> floats;
    };
    std::vector<memory_draw_t> memory_draws;
    std::vector<std::vector<vertex_semantic_t>> shader_inputs;     // by shader handle
    std::vector<std::vector<vertex_semantic_t>> format_semantics;  // by vertex format handle
    // One counter per kind of the enum above. Render targets and depth targets draw their handles
    // from the textures counter as well.
    int32_t created[9] = {};

    hal_recording_c() { reset_device_state(); }

    void clear(bool color, bool depth, const float rgba[4], float depth_value) override {
        record("clear %d %d %g %g %g %g %g", color, depth, rgba[0], rgba[1], rgba[2], rgba[3], depth_value);
    }
    // Refuses what every device refuses: no image, no texels, no size.
    int32_t create_texture(img_c* image, int32_t flags) override {
        // A refused texture returns -1 and uses up no handle.
        if (!image || !image->buf() || image->width <= 0 || image->height <= 0 || image->mip_count < 1) {
            record("create_texture -1");
            return -1;
        }
        // For example, the first texture gets 0 and a render target made after it gets 1.
        int32_t h = created[textures]++;
        record("create_texture %d %dx%d format %d mips %d flags %d", h, image->width, image->height, image->format,
               image->mip_count, flags);
        return h;
    }
    void del_texture(int32_t handle) override { record("del_texture %d", handle); }
    int32_t add_shader(const char* name, const char* vertex, const char* geometry, const char* fragment,
                       const char* header) override {
        // A shader needs a vertex or a fragment program; one with only a geometry program is
        // refused.
        if (!vertex && !fragment) {
            record("add_shader -1 %s", name);
            return -1;
        }
        int32_t h = created[shaders]++;
        shader_names.emplace_back(name);
        // Pushed for every shader made, so the index matches the handle. With no vertex program,
        // only the header is searched for main.
        shader_inputs.push_back(vertex_text_inputs(header, vertex));
        record("add_shader %d %s%s%s%s%s", h, name, header ? " header" : "", vertex ? " vertex" : "",
               geometry ? " geometry" : "", fragment ? " fragment" : "");
        return h;
    }
    int32_t add_render_target(int32_t width, int32_t height, int32_t format, int32_t samples, int32_t flags) override {
        int32_t h = created[textures]++;
        record("add_render_target %d %dx%d format %d samples %d flags %d", h, width, height, format, samples, flags);
        return h;
    }
    int32_t add_render_depth(int32_t width, int32_t height, int32_t format, int32_t samples, int32_t flags) override {
        int32_t h = created[textures]++;
        record("add_render_depth %d %dx%d format %d samples %d flags %d", h, width, height, format, samples, flags);
        return h;
    }
    // Refuses what a Direct3D 10 device refuses: a format it cannot lay
    // out, or one for a shader that was never made.
    int32_t add_vertex_format(const ozmsdk_format_desc_t* elements, int32_t count, int32_t shader) override {
        // The shader must be a handle already given out by add_shader.
        if (shader < 0 || shader >= created[shaders] || !vertex_format_valid(elements, count)) {
            record("add_vertex_format -1 shader %d count %d", shader, count);
            return -1;
        }
        int32_t h = created[vertex_formats]++;
        // Appended for each format made, keeping the table indexed by format handle.
        format_semantics.emplace_back();
        vertex_format_semantics(elements, count, format_semantics.back());
        std::string text;
        for (int32_t i = 0; i < count; ++i) {
            const ozmsdk_format_desc_t& e = elements[i];
            // Each element is logged as stream/usage/type/count.
            text += format(" %d/%d/%d/%d", e.stream, e.usage, e.type, e.count);
        }
        record("add_vertex_format %d shader %d:%s", h, shader, text.c_str());
        return h;
    }
    // Buffers of no bytes are refused, as by the Direct3D devices.
    int32_t add_vertex_buffer(int32_t bytes, int32_t kind, const void*) override {
        // Zero or negative sizes are refused without using a handle.
        if (bytes <= 0) {
            record("add_vertex_buffer -1 bytes %d kind %d", bytes, kind);
            return -1;
        }
        int32_t h = created[vertex_buffers]++;
        record("add_vertex_buffer %d bytes %d kind %d", h, bytes, kind);
        return h;
    }
    int32_t add_index_buffer(int32_t count, int32_t index_size, int32_t kind, const void*) override {
        // Zero or negative counts are refused without using a handle.
        if (count <= 0) {
            record("add_index_buffer -1 count %d size %d kind %d", count, index_size, kind);
            return -1;
        }
        int32_t h = created[index_buffers]++;
        record("add_index_buffer %d count %d size %d kind %d", h, count, index_size, kind);
        return h;
    }
    int32_t add_sampler_state(int32_t filter, bool clamp_u, bool clamp_v, bool clamp_w, int32_t extra) override {
        int32_t h = created[samplers]++;
        record("add_sampler_state %d filter %d clamp %d%d%d extra %d", h, filter, clamp_u, clamp_v, clamp_w, extra);
        return h;
    }
    int32_t add_blend_state(int32_t source, int32_t destination, int32_t operation, int32_t write_mask) override {
        int32_t h = created[blends]++;
        record("add_blend_state %d %d %d op %d mask %d", h, source, destination, operation, write_mask);
        return h;
    }
    int32_t add_depth_state(bool test, bool write, int32_t comparison) override {
        int32_t h = created[depths]++;
        record("add_depth_state %d test %d write %d cmp %d", h, test, write, comparison);
        return h;
    }
    int32_t add_rasterizer_state(int32_t cull, int32_t fill, bool multisample) override {
        int32_t h = created[rasterizers]++;
        record("add_rasterizer_state %d cull %d fill %d msaa %d", h, cull, fill, multisample);
        return h;
    }
    void set_texture(const char* name, int32_t texture, int32_t sampler) override {
        // Logged only while pending_shader is not negative.
        if (pending_shader >= 0) record("texture %s %d %d", name, texture, sampler);
    }
    void bind_textures() override {}
    void bind_samplers() override {}
    // The values as floats, which every constant of the engine's shaders is.
    void set_shader_constant(const char* name, const void* data, int32_t bytes) override {
        // Constants are logged only while pending_shader is not negative.
        if (pending_shader < 0) return;
        std::string text = "constant " + std::string(name);
        const float* values = static_cast<const float*>(data);
        // One value per 4 bytes, so 16 bytes give four values and any trailing bytes short of 4
        // are dropped. The line is pushed directly rather than through record, so it escapes
        // record's 512-character cut.
        for (int32_t i = 0; i < bytes / 4; ++i) text += format(" %g", values[i]);
        calls.push_back(text);
    }
    void flush_constants() override {}
    void change_to_main_target() override { record("change_to_main_target"); }
    void change_render_target(const int32_t* targets, int32_t count, int32_t depth, const int32_t* faces) override {
        std::string text = "change_render_target";
        // Each target is logged as target/face, with face 0 when faces is null.
        for (int32_t i = 0; i < count; ++i) text += format(" %d/%d", targets[i], faces ? faces[i] : 0);
        calls.push_back(text + format(" depth %d", depth));
    }
    void bind_shader(int32_t handle) override {
        // Only a change is logged, but count_shader is called on every bind.
        if (handle != current_shader) record("shader %d", handle);
        current_shader = handle;
        count_shader(handle);
    }
    void bind_vertex_format(int32_t handle) override { bind("vertex_format", current_vertex_format, handle); }
    void bind_vertex_buffer(int32_t stream, int32_t handle, uint64_t offset) override {
        // Logged when either the handle or the offset of that stream changes.
        if (handle != current_vertex_buffer[stream] || offset != current_offset[stream]) {
            record("vertex_buffer %d %d %llu", stream, handle, static_cast<unsigned long long>(offset));
        }
        current_vertex_buffer[stream] = handle;
        current_offset[stream] = offset;
    }
    void bind_index_buffer(int32_t handle) override { bind("index_buffer", current_index_buffer, handle); }
    void bind_blend_state(int32_t handle) override { bind("blend_state", current_blend_state, handle); }
    void bind_depth_state(int32_t handle) override { bind("depth_state", current_depth_state, handle); }
    void bind_rasterizer_state(int32_t handle) override { bind("rasterizer_state", current_rasterizer_state, handle); }
    void draw_from_memory(int32_t kind, const void*, int32_t count, int32_t stride) override {
        // A refused draw leaves only its "refused_draw" line and is not counted.
        if (!inputs_bound()) return;
        record("draw_from_memory %d count %d stride %d", kind, count, stride);
        count_draw(hal_primitive_count(kind, count));
    }
    // Stands for a back end that draws from memory (Direct3D 9's).
    bool draw_indexed_from_memory(int32_t kind, const void* vertices, int32_t vertex_count, int32_t stride,
                                  const uint16_t*, int32_t primitives) override {
        if (!inputs_bound()) return false;
        const auto* first = static_cast<const float*>(vertices);
        // Copies vertex_count * stride / 4 floats, so 4 vertices of stride 20 give 20 floats. Null
        // vertices add no entry, but the draw is still logged.
        if (first) memory_draws.push_back({calls.size(), std::vector<float>(first, first + vertex_count * stride / 4)});
        record("draw_indexed_from_memory %d vertices %d stride %d primitives %d", kind, vertex_count, stride,
               primitives);
        // Counted by the primitive count passed in, not one derived from the kind.
        count_draw(primitives);
        return true;
    }
    void draw(int32_t kind, int32_t first_vertex, int32_t vertex_count) override {
        if (!inputs_bound()) return;
        record("draw %d first %d count %d", kind, first_vertex, vertex_count);
        count_draw(hal_primitive_count(kind, vertex_count));
    }
    void draw_indexed(int32_t kind, int32_t first_index, int32_t index_count, int32_t first_vertex,
                      int32_t vertex_count) override {
        if (!inputs_bound()) return;
        record("draw_indexed %d first %d count %d vertices %d+%d", kind, first_index, index_count, first_vertex,
               vertex_count);
        count_draw(hal_primitive_count(kind, index_count));
    }
    void draw_plain(int32_t kind, const float*, int32_t count, int32_t blend, int32_t depth,
                    const float* rgba) override {
        const float white[4] = {1, 1, 1, 1};
        // A null colour is logged as opaque white.
        const float* c = rgba ? rgba : white;
        record("draw_plain %d count %d blend %d depth %d color %g %g %g %g", kind, count, blend, depth, c[0], c[1],
               c[2], c[3]);
        count_draw(hal_primitive_count(kind, count));
    }
    void draw_textured(int32_t kind, const ozmsdk_hal_vt_t*, int32_t count, int32_t texture, int32_t sampler,
                       int32_t blend, int32_t depth, const float* rgba) override {
        const float white[4] = {1, 1, 1, 1};
        const float* c = rgba ? rgba : white;
        record("draw_textured %d count %d texture %d sampler %d blend %d depth %d color %g %g %g %g", kind, count,
               texture, sampler, blend, depth, c[0], c[1], c[2], c[3]);
        count_draw(hal_primitive_count(kind, count));
    }
    const char* shader_name(int32_t handle) override {
        // A handle never given out gives null.
        return handle >= 0 && size_t(handle) < shader_names.size() ? shader_names[size_t(handle)].c_str() : nullptr;
    }
    // The statistics come from the counters in created, in the enum's order.
    void stats_text(char* out, size_t size) override { hal_format_stats(out, size, created); }

    // Whether the bound format carries every input of the bound shader; a
    // refused draw is recorded as "refused_draw" with what is missing.
    bool inputs_bound() {
        // With no known shader or format bound there is nothing to compare, so the draw goes
        // ahead.
        if (current_shader < 0 || size_t(current_shader) >= shader_inputs.size() || current_vertex_format < 0 ||
            size_t(current_vertex_format) >= format_semantics.size()) {
            return true;
        }
        const std::vector<vertex_semantic_t> missing = vertex_inputs_missing(
            shader_inputs[size_t(current_shader)], format_semantics[size_t(current_vertex_format)]);
        if (missing.empty()) return true;
        record("refused_draw %s lacks %s", shader_names[size_t(current_shader)].c_str(),
               vertex_semantics_text(missing).c_str());
        return false;
    }

private:
    // Formats into a 512-character buffer, cutting anything longer.
    static std::string format(const char* pattern, ...) {
        char text[512];
        va_list args;
        va_start(args, pattern);
        std::vsnprintf(text, sizeof text, pattern, args);
        va_end(args);
        return text;
    }
    // Same as format, but appends the line to calls.
    void record(const char* pattern, ...) {
        char text[512];
        va_list args;
        va_start(args, pattern);
        std::vsnprintf(text, sizeof text, pattern, args);
        va_end(args);
        calls.emplace_back(text);
    }
    void bind(const char* what, int32_t& current, int32_t handle) {
        // The cache is updated whether or not the handle changed, so a repeated bind logs nothing.
        if (handle != current) record("%s %d", what, handle);
        current = handle;
    }
};
