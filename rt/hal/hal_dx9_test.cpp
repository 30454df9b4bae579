// The Direct3D 9 back end on a real device: pictures read back from the
// back buffer, the device calls the shadows save (counted by swapping the
// device's function table), and texture uploads read back from the
// textures themselves.
#ifdef _WIN32

#include "rt/hal/hal_dx9.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/image/img.h"
#include "rt/hal/hal_wnd_dx9.h"
#include "testing/hal_recording.h"
#include "ui/wnd_testing.h"

namespace {

// The fixture's back buffer and HUD projection both use this 64 x 48 area, so expected pictures
// are flat vectors indexed as y * picture_width + x.
constexpr int32_t picture_width = 64;
constexpr int32_t picture_height = 48;

// Counts the device calls that the shadows exist to save. The device
// object's function table is replaced by a copy whose counted entries
// record the call and go on to the device's own function.
struct device_calls_t {
    // Places in IDirect3DDevice9's function table, in declaration order.
    enum { render_state = 57, sampler_state = 69, vertex_constants = 94, stream_source = 100, pixel_constants = 109 };
    // Number of function pointers copied from the device's table into copy. Once the object's
    // table pointer is switched, every call on the device reads its entry from copy, so copy must
    // reach every slot the device is called through.
    static constexpr int table_size = 119;

    // clear() resets these five counters. The last_* fields are not reset: they hold the first
    // register and the register count of the most recent constant upload of each stage.
    int render_states = 0, sampler_states = 0, stream_sources = 0;
    int vertex_uploads = 0, pixel_uploads = 0;
    UINT last_vertex_first = 0, last_vertex_count = 0, last_pixel_first = 0, last_pixel_count = 0;

    // The replacement functions are static and find their counters only through active, so one
    // instance is in use at a time. The first pointer-sized word of a COM object points to its
    // function table. That table is copied whole, the five counted slots are redirected, and only
    // then is the object pointed at the copy, so no call ever sees a half-built table.
    explicit device_calls_t(IDirect3DDevice9* hooked) : device(hooked) {
        active = this;
        void** table = *reinterpret_cast<void***>(device);
        original = table;
        std::memcpy(copy, table, sizeof copy);
        // Entries that are not overwritten keep the device's own functions, so uncounted calls
        // behave as before.
        copy[render_state] = reinterpret_cast<void*>(&set_render_state);
        copy[sampler_state] = reinterpret_cast<void*>(&set_sampler_state);
        copy[vertex_constants] = reinterpret_cast<void*>(&set_vertex_constants);
        copy[stream_source] = reinterpret_cast<void*>(&set_stream_source);
        copy[pixel_constants] = reinterpret_cast<void*>(&set_pixel_constants);
        *reinterpret_cast<void***>(device) = copy;
    }
    // Puts the device's own table back, so counting ends with the object's scope. A test counts
    // only the calls made after it declares the object.
    ~device_calls_t() {
        *reinterpret_cast<void***>(device) = original;
        active = nullptr;
    }
    // Counters only; the last_* register fields keep their values across clear().
    void clear() {
        render_states = sampler_states = stream_sources = vertex_uploads = pixel_uploads = 0;
    }

private:
    // Turns the saved original entry at a slot back into a function pointer with the replacement's
    // own signature. Each counted call therefore ends in the device's function with unchanged
    // arguments. It reads through active, so it is valid only while an instance is live.
    template <class F>
    static F forward(int slot) {
        return reinterpret_cast<F>(active->original[slot]);
    }
    // WINAPI gives the replacement the calling convention of COM methods, and the device pointer
    // arrives as the first argument in place of this. That lets the function sit directly in the
    // table.
    static HRESULT WINAPI set_render_state(IDirect3DDevice9* d, D3DRENDERSTATETYPE state, DWORD value) {
        ++active->render_states;
        return forward<decltype(&set_render_state)>(render_state)(d, state, value);
    }
    static HRESULT WINAPI set_sampler_state(IDirect3DDevice9* d, DWORD unit, D3DSAMPLERSTATETYPE state, DWORD value) {
        ++active->sampler_states;
        return forward<decltype(&set_sampler_state)>(sampler_state)(d, unit, state, value);
    }
    // first and count are in four-float registers, so a 4 x 4 matrix upload arrives as count 4.
    static HRESULT WINAPI set_vertex_constants(IDirect3DDevice9* d, UINT first, const float* data, UINT count) {
        ++active->vertex_uploads;
        active->last_vertex_first = first;
        active->last_vertex_count = count;
        return forward<decltype(&set_vertex_constants)>(vertex_constants)(d, first, data, count);
    }
    static HRESULT WINAPI set_pixel_constants(IDirect3DDevice9* d, UINT first, const float* data, UINT count) {
        ++active->pixel_uploads;
        active->last_pixel_first = first;
        active->last_pixel_count = count;
        return forward<decltype(&set_pixel_constants)>(pixel_constants)(d, first, data, count);
    }
    static HRESULT WINAPI set_stream_source(IDirect3DDevice9* d, UINT stream, IDirect3DVertexBuffer9* buffer,
                                            UINT offset, UINT stride) {
        ++active->stream_sources;
        return forward<decltype(&set_stream_source)>(stream_source)(d, stream, buffer, offset, stride);
    }

    // C++17 inline static, so no out-of-class definition is needed; it is null whenever no counter
    // is alive.
    static inline device_calls_t* active = nullptr;
    IDirect3DDevice9* device;
    void** original = nullptr;
    // The device reads its table from this array while the counter exists, so the object must
    // outlive every device call made in its scope.
    void* copy[table_size] = {};
};

// The back buffer's pixels as 0xRRGGBB, row by row.
std::vector<uint32_t> read_back(hal_dx9_c& hal) {
    // An empty result is never equal in size to an expected picture, so mismatches then returns -1
    // and the test fails, never passing silently.
    std::vector<uint32_t> pixels;
    D3DSURFACE_DESC desc;
    if (!hal.main_color || FAILED(hal.main_color->GetDesc(&desc))) return pixels;
    IDirect3DSurface9* copy = nullptr;
    // A default-pool render target cannot be locked directly. Its contents are copied into a
    // system-memory surface of the same size and format, and that copy is locked.
    if (FAILED(hal.device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM, &copy,
                                                       nullptr))) {
        return pixels;
    }
    D3DLOCKED_RECT locked;
    if (SUCCEEDED(hal.device->GetRenderTargetData(hal.main_color, copy)) &&
        SUCCEEDED(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY))) {
        // Rows start locked.Pitch bytes apart, which may be more than Width * 4. Each pixel is
        // read as 32 bits, and the mask drops the top byte, leaving the 0xRRGGBB that
        // little-endian X8R8G8B8 or A8R8G8B8 memory yields.
        for (UINT y = 0; y < desc.Height; ++y) {
            const uint32_t* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(locked.pBits) +
                                                                    size_t(y) * size_t(locked.Pitch));
            for (UINT x = 0; x < desc.Width; ++x) pixels.push_back(row[x] & 0xFFFFFF);
        }
        // Unlocked before the release below; a failed lock skips both and leaves pixels empty.
        copy->UnlockRect();
    }
    copy->Release();
    return pixels;
}

struct rect_t {
    // Half-open bounds: rect_t{8, 4, 24, 20} covers columns 8 to 23 and rows 4 to 19.
    int32_t x0, y0, x1, y1;  // pixels [x0, x1) x [y0, y1)
};

// A triangle strip over the rectangle. Its edges lie a quarter pixel before
// the pixel borders, so the covered pixels are the same whether pixel
// centres sit on whole or on half coordinates.
void strip_over(const rect_t& r, float out[8]) {
    // Example for x0 = 8, x1 = 24: the edges are 7.75 and 23.75. Pixel 8's centre, at 8.0 or 8.5,
    // lies inside, and pixel 7's, at 7.0 or 7.5, lies outside. Pixel 23 is inside at 23.0 or 23.5,
    // and pixel 24 is outside, so exactly columns 8 to 23 are covered.
    const float x0 = float(r.x0) - 0.25f, y0 = float(r.y0) - 0.25f;
    const float x1 = float(r.x1) - 0.25f, y1 = float(r.y1) - 0.25f;
    // Corner order top-left, top-right, bottom-left, bottom-right makes a two-triangle strip, and
    // it matches the index list {0, 1, 2, 2, 1, 3} used by the buffered tests.
    const float points[8] = {x0, y0, x1, y0, x0, y1, x1, y1};
    std::memcpy(out, points, sizeof points);
}

void paint(std::vector<uint32_t>& picture, const rect_t& r, uint32_t color) {
    // No bounds check: r must lie inside the 64 x 48 picture.
    for (int32_t y = r.y0; y < r.y1; ++y) {
        for (int32_t x = r.x0; x < r.x1; ++x) picture[size_t(y) * picture_width + size_t(x)] = color;
    }
}

int32_t mismatches(const std::vector<uint32_t>& got, const std::vector<uint32_t>& expected) {
    // -1 for a size difference, which includes an empty read-back. Otherwise it is the count of
    // differing pixels, so tests expect exactly 0.
    if (got.size() != expected.size()) return -1;
    int32_t n = 0;
    for (size_t i = 0; i < got.size(); ++i) n += got[i] != expected[i];
    return n;
}

class HalDx9 : public ::testing::Test {
protected:
    // The size is set before create_device so the back buffer is 64 x 48. Each test body starts
    // inside a frame, with the HUD projection covering that area.
    void SetUp() override {
        ASSERT_NE(make_test_popup(parent), nullptr);
        window.width = picture_width;
        window.height = picture_height;
        ASSERT_TRUE(window.init_api());
        ASSERT_TRUE(window.create_device(HAL_WND_EMBEDDED, parent.hwnd));
        hal = window.back_end();
        hal->set_hud_projection(0, 0, picture_width, picture_height);
        window.begin_frame();
    }
    void TearDown() override { window.shutdown(); }

    // Ends the scene and reads the picture back (a presented back buffer
    // would be undefined).
    std::vector<uint32_t> finish() {
        // Ends the scene begun by begin_frame in SetUp, so the back buffer is read without being
        // presented.
        hal->device->EndScene();
        return read_back(*hal);
    }

    // Declared before parent because parent is built with a reference to it, and members are
    // initialised in declaration order.
    call_log_t parent_log;
    recording_wnd_c parent{parent_log};
    hal_wnd_dx9_c window{test_instance()};
    // Set in SetUp from window.back_end(); the fixture never deletes it.
    hal_dx9_c* hal = nullptr;
};

TEST_F(HalDx9, ClearAndPlainDrawsReadBackPixelExact) {
    // Each component times 255 and truncated gives 51 = 0x33, 102 = 0x66 and 255 = 0xFF, hence
    // 0x3366FF below; orange gives 255, 51, 0, or 0xFF3300.
    const float clear_color[4] = {0.2f, 0.4f, 1.0f, 1.0f};  // 51, 102, 255
    const float orange[4] = {1.0f, 0.2f, 0.0f, 1.0f};
    const rect_t a{8, 4, 24, 20}, b{30, 10, 61, 47};
    float strip[8];
    hal->clear(true, true, clear_color, 1.0f);
    strip_over(a, strip);
    hal->draw_plain(OZMSDK_PRIM_TRIANGLE_STRIP, strip, 4, hal->defaults.bnd_put, hal->defaults.dep_no_test, orange);
    strip_over(b, strip);
    hal->draw_plain(OZMSDK_PRIM_TRIANGLE_STRIP, strip, 4, hal->defaults.bnd_put, hal->defaults.dep_no_test, nullptr);
    std::vector<uint32_t> expected(size_t(picture_width * picture_height), 0x3366FF);
    paint(expected, a, 0xFF3300);
    paint(expected, b, 0xFFFFFF);  // no colour: opaque white
    EXPECT_EQ(mismatches(finish(), expected), 0);

    // Each four-vertex strip is two triangles, so two draws make four primitives.
    EXPECT_EQ(hal->draw_calls, 2);
    EXPECT_EQ(hal->primitives, 4);
    // The plain draws leave their built-in shader both pending and bound, so no shader change is
    // outstanding.
    EXPECT_STREQ(hal->shader_name(hal->pending_shader), "hal_plain_2d");
    EXPECT_EQ(hal->pending_shader, hal->current_shader);
}

TEST_F(HalDx9, ClearTruncatesAndClampsEachComponent) {
    // 2.0 clamps to 255, -1.0 clamps to 0, and 127.5 truncates to 127 = 0x7F, giving 0xFF007F;
    // rounding would have made 0x80.
    const float color[4] = {2.0f, -1.0f, 0.5f, 1.0f};  // 0.5 x 255 = 127.5
    hal->clear(true, false, color, 1.0f);
    EXPECT_EQ(mismatches(finish(), std::vector<uint32_t>(size_t(picture_width * picture_height), 0xFF007F)), 0);
}

TEST_F(HalDx9, ConstantsAndStatesReachTheDeviceOncePerChange) {
    const float red[4] = {1, 0, 0, 1}, green[4] = {0, 1, 0, 1};
    float strip[8];
    strip_over(rect_t{0, 0, 4, 4}, strip);
    const int32_t blend = hal->defaults.bnd_bnd, depth = hal->defaults.dep_no_test;
    // Drawn before counting starts, so the shadows already hold red, this blend state and this
    // depth state.
    hal->draw_plain(OZMSDK_PRIM_TRIANGLE_STRIP, strip, 4, blend, depth, red);

    device_calls_t calls(hal->device);
    // One direct call proves that the device now reads the replaced table; the counters are then
    // cleared so only back-end calls are counted.
    hal->device->SetRenderState(D3DRS_LIGHTING, FALSE);  // the counting table is in place
    ASSERT_EQ(calls.render_states, 1);
    calls.clear();

    // The same draw again sends no constant and no state.
    hal->draw_plain(OZMSDK_PRIM_TRIANGLE_STRIP, strip, 4, blend, depth, red);
    // An identical draw matches every shadow, so nothing is sent.
    EXPECT_EQ(calls.vertex_uploads, 0);
    EXPECT_EQ(calls.pixel_uploads, 0);
    EXPECT_EQ(calls.render_states, 0);
    EXPECT_EQ(calls.sampler_states, 0);

    // A new colour is one pixel upload of one register; the projection is untouched.
    hal->draw_plain(OZMSDK_PRIM_TRIANGLE_STRIP, strip, 4, blend, depth, green);
    // Only the colour changed, and it fits in one pixel register: one upload with a count of one.
    EXPECT_EQ(calls.vertex_uploads, 0);
    EXPECT_EQ(calls.pixel_uploads, 1);
    EXPECT_EQ(calls.last_pixel_count, 1u);

    // A new projection is one vertex upload.
    calls.clear();
    // The projection is a vertex constant, so this draw costs one vertex upload and, with the
    // colour unchanged, no pixel upload.
    hal->set_hud_projection(0, 0, 32, 32);
    hal->draw_plain(OZMSDK_PRIM_TRIANGLE_STRIP, strip, 4, blend, depth, green);
    EXPECT_EQ(calls.vertex_uploads, 1);
    EXPECT_EQ(calls.pixel_uploads, 0);

    // Another blend state sends only the values that differ: bnd_add keeps
    // blending on and the write mask, and changes both factors.
    calls.clear();
    hal->draw_plain(OZMSDK_PRIM_TRIANGLE_STRIP, strip, 4, hal->defaults.bnd_add, depth, green);
    EXPECT_EQ(calls.render_states, 2);
    // Turning blending off sends the enable and the destination factor.
    calls.clear();
    hal->draw_plain(OZMSDK_PRIM_TRIANGLE_STRIP, strip, 4, hal->defaults.bnd_put, depth, green);
    EXPECT_EQ(calls.render_states, 2);

    // A sampler state sends only the values that differ from the device's:
    // a linear clamped sampler changes the two filters and three addresses.
    calls.clear();
    // Set directly on the pending slot, then bound. The second bind, with nothing pending changed,
    // sends nothing, so the count stays at 5 without a clear in between.
    hal->pending_sampler[0] = hal->defaults.smp_linear_c;
    hal->bind_samplers();
    EXPECT_EQ(calls.sampler_states, 5);
    hal->bind_samplers();
    EXPECT_EQ(calls.sampler_states, 5);
}

TEST_F(HalDx9, ConstantsFollowTheRegistersOfTheirStages) {
    // mvp only in the vertex stage, tint only in the pixel stage, col in both.
    const char* vertex =
        "float4x4 mvp ; float4 col ;"
        "float4 main ( float2 pos : POSITION , out float4 c : COLOR0 ) : POSITION"
        "{ c = col ; return mul ( float4 ( pos , 0 , 1 ) , mvp ) ; }";
    const char* fragment =
        "float4 tint ; float4 col ; float4 main ( float4 c : COLOR0 ) : COLOR { return c * tint + col ; }";
    int32_t shader = hal->add_shader("stages", vertex, nullptr, fragment, nullptr);
    ASSERT_GE(shader, 0);
    const hal_dx9_shader_t& record = hal->shaders[size_t(shader)];
    // The registers as the compiler's tables give them.
    auto reg = [](ID3DXConstantTable* table, const char* name) {
        D3DXHANDLE h = table->GetConstantByName(nullptr, name);
        D3DXCONSTANT_DESC desc;
        UINT count = 1;
        return h && SUCCEEDED(table->GetConstantDesc(h, &desc, &count)) ? int32_t(desc.RegisterIndex) : -1;
    };
    const int32_t mvp_reg = reg(record.vertex_table, "mvp"), tint_reg = reg(record.pixel_table, "tint");
    ASSERT_GE(mvp_reg, 0);
    ASSERT_GE(tint_reg, 0);
    // col appears in both stages but is one record, which carries both registers, so there are
    // three records rather than four.
    ASSERT_EQ(record.constants.size(), 3u);  // sorted by name
    EXPECT_EQ(record.constants[0].name, "col");
    EXPECT_EQ(record.constants[0].vertex_register, reg(record.vertex_table, "col"));
    EXPECT_EQ(record.constants[0].pixel_register, reg(record.pixel_table, "col"));
    EXPECT_GE(record.constants[0].pixel_register, 0);
    EXPECT_EQ(record.constants[1].name, "mvp");
    EXPECT_EQ(record.constants[1].vertex_register, mvp_reg);
    EXPECT_EQ(record.constants[1].pixel_register, -1);
    EXPECT_EQ(record.constants[2].name, "tint");
    EXPECT_EQ(record.constants[2].vertex_register, -1);
    EXPECT_EQ(record.constants[2].pixel_register, tint_reg);

    device_calls_t calls(hal->device);
    hal->pending_shader = shader;
    const float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0.5f, 0, 0, 1};
    // The size is in bytes: 64 bytes are four 16-byte registers, so the dirty range becomes
    // [mvp_reg, mvp_reg + 4).
    hal->set_shader_constant("mvp", matrix, sizeof matrix);
    EXPECT_EQ(hal->vertex_dirty_first, mvp_reg);
    EXPECT_EQ(hal->vertex_dirty_end, mvp_reg + 4);  // a 4 x 4 matrix is four registers
    const float tint[4] = {0.5f, 0.5f, 0.5f, 1};
    hal->set_shader_constant("tint", tint, sizeof tint);
    // A pixel-only constant leaves the vertex range as it was and opens a pixel range one register
    // wide.
    EXPECT_EQ(hal->vertex_dirty_end, mvp_reg + 4);
    EXPECT_EQ(hal->pixel_dirty_first, tint_reg);
    EXPECT_EQ(hal->pixel_dirty_end, tint_reg + 1);
    // A name in neither table is ignored: the uploads below still cover only the mvp and tint
    // ranges.
    hal->set_shader_constant("unknown", tint, sizeof tint);
    // Each stage's dirty range goes to the device as one upload of its first register and register
    // count.
    hal->flush_constants();
    EXPECT_EQ(calls.vertex_uploads, 1);
    EXPECT_EQ(calls.last_vertex_first, UINT(mvp_reg));
    EXPECT_EQ(calls.last_vertex_count, 4u);
    EXPECT_EQ(calls.pixel_uploads, 1);
    EXPECT_EQ(calls.last_pixel_first, UINT(tint_reg));
    EXPECT_EQ(calls.last_pixel_count, 1u);

    // The same bytes again leave both ranges clean.
    hal->set_shader_constant("mvp", matrix, sizeof matrix);
    hal->set_shader_constant("tint", tint, sizeof tint);
    EXPECT_GE(hal->vertex_dirty_first, hal->vertex_dirty_end);
    EXPECT_GE(hal->pixel_dirty_first, hal->pixel_dirty_end);
    hal->flush_constants();
    EXPECT_EQ(calls.vertex_uploads, 1);
    EXPECT_EQ(calls.pixel_uploads, 1);
}

TEST_F(HalDx9, ShadersThatCannotBeMadeAreRefused) {
    const char* fragment = "float4 col ; float4 main () : COLOR { return col ; }";
    // A header alone is no stage: with neither vertex nor pixel source the shader is refused.
    EXPECT_EQ(hal->add_shader("none", nullptr, nullptr, nullptr, "float4 unused ;"), -1);
    EXPECT_EQ(hal->add_shader("broken", "float4 main ( ) : POSITION { return oops ; }", nullptr, fragment, nullptr),
              -1);
    // The compiler looks for an entry point named main, so source without one cannot compile.
    EXPECT_EQ(hal->add_shader("no main", nullptr, nullptr, "float4 col ;", nullptr), -1);
    // Refused shaders add no record, so the next accepted one gets index 0.
    EXPECT_TRUE(hal->shaders.empty());
    // The header goes in front of each stage, after the back end's define.
    int32_t shader = hal->add_shader("headed", nullptr, nullptr, "float4 main () : COLOR { return tint ; }",
                                     "#ifdef DX9\nfloat4 tint ;\n#endif\n");
    // tint is declared only under DX9, which add_shader defines in front of the header, so the
    // pixel stage compiles. With no vertex source, no vertex shader is made.
    ASSERT_EQ(shader, 0);
    ASSERT_EQ(hal->shaders[0].constants.size(), 1u);
    EXPECT_EQ(hal->shaders[0].constants[0].name, "tint");
    EXPECT_EQ(hal->shaders[0].vertex, nullptr);
    EXPECT_STREQ(hal->shader_name(shader), "headed");
}

TEST_F(HalDx9, BufferDrawsReadBackPixelExact) {
    // Pixels to clip space through a row-major matrix. Wine's compiler
    // packs matrices by columns whatever the compile flags say, so the
    // shader names the packing itself.
    const char* vertex = "row_major float4x4 mvp ; float4 main ( float2 pos : POSITION ) : POSITION"
                         "{ return mul ( float4 ( pos , 0 , 1 ) , mvp ) ; }";
    const char* fragment = "float4 col ; float4 main () : COLOR { return col ; }";
    int32_t shader = hal->add_shader("buffers", vertex, nullptr, fragment, nullptr);
    ASSERT_GE(shader, 0);
    // One element in stream 0 whose usage 1 becomes POSITION (as the vertex format test shows) and
    // has two floats: an 8-byte stride.
    const ozmsdk_format_desc_t position = {0, 1, 0, 2};
    int32_t format = hal->add_vertex_format(&position, 1, shader);
    ASSERT_GE(format, 0);
    const rect_t a{2, 2, 20, 12}, b{40, 30, 50, 46};
    float vertices[16];
    strip_over(a, vertices);
    strip_over(b, vertices + 8);
    // 16 floats, 64 bytes: rectangle a in vertices 0 to 3 and rectangle b in vertices 4 to 7.
    int32_t buffer = hal->add_vertex_buffer(sizeof vertices, HAL_BUFFER_STATIC, vertices);
    const uint16_t indices[6] = {0, 1, 2, 2, 1, 3};
    // Six indices of two bytes each.
    int32_t index_buffer = hal->add_index_buffer(6, 2, HAL_BUFFER_STATIC, indices);
    ASSERT_GE(buffer, 0);
    ASSERT_GE(index_buffer, 0);

    // Row-major, with the translation in the last row, to suit mul(float4(pos, 0, 1), mvp) with
    // the position as a row vector. The scale and offset come from the HUD projection SetUp set.
    const float mvp[16] = {hal->hud_scale_x, 0, 0, 0, 0, hal->hud_scale_y, 0, 0, 0, 0, 1, 0,
                           hal->hud_offset_x, hal->hud_offset_y, 0, 1};
    const float black[4] = {0, 0, 0, 1}, yellow[4] = {1, 1, 0, 1}, cyan[4] = {0, 1, 1, 1};
    hal->clear(true, true, black, 1.0f);
    hal->reset(HAL_RESET_ALL);
    hal->pending_shader = shader;
    hal->set_shader_constant("mvp", mvp, sizeof mvp);
    hal->set_shader_constant("col", yellow, sizeof yellow);
    hal->pending_vertex_format = format;
    hal->pending_vertex_buffer[0] = buffer;
    hal->pending_index_buffer = index_buffer;
    hal->pending_depth_state = hal->defaults.dep_no_test;
    // The pending fields take effect here, so every change to them or to a constant needs another
    // apply before the next draw, as after the colour change below.
    hal->apply();
    hal->draw_indexed(OZMSDK_PRIM_TRIANGLE_LIST, 0, 6, 0, 4);
    hal->set_shader_constant("col", cyan, sizeof cyan);
    hal->apply();
    // The expected picture shows this draw fills rectangle b, from the buffer's second group of
    // four vertices.
    hal->draw(OZMSDK_PRIM_TRIANGLE_STRIP, 4, 4);

    std::vector<uint32_t> expected(size_t(picture_width * picture_height), 0x000000);
    paint(expected, a, 0xFFFF00);
    paint(expected, b, 0x00FFFF);
    EXPECT_EQ(mismatches(finish(), expected), 0);
    // Two triangles from each draw.
    EXPECT_EQ(hal->primitives, 4);

    char text[128];
    hal->stats_text(text, sizeof text);
    // The string is compared whole, so any change to the back end's default state objects changes
    // the expected counts here.
    EXPECT_STREQ(text, "TX: 0 SH: 1 VB: 1 IB: 1 VF: 1 SS: 8 BS: 4 DS: 2 RS: 3");
}

// A draw from memory empties the device's stream 0 and index buffer; the
// buffered draws after it must bind theirs again, or they draw nothing.
TEST_F(HalDx9, BufferedDrawsAfterDrawsFromMemoryBindTheirBuffersAgain) {
    const char* vertex = "row_major float4x4 mvp ; float4 main ( float2 pos : POSITION ) : POSITION"
                         "{ return mul ( float4 ( pos , 0 , 1 ) , mvp ) ; }";
    const char* fragment = "float4 col ; float4 main () : COLOR { return col ; }";
    const int32_t shader = hal->add_shader("buffers", vertex, nullptr, fragment, nullptr);
    ASSERT_GE(shader, 0);
    const ozmsdk_format_desc_t position = {0, 1, 0, 2};
    const int32_t format = hal->add_vertex_format(&position, 1, shader);
    ASSERT_GE(format, 0);
    const rect_t a{2, 2, 20, 12}, b{40, 30, 50, 46}, red_first{24, 4, 36, 20}, red_second{4, 30, 16, 44};
    float vertices[16];
    strip_over(a, vertices);
    strip_over(b, vertices + 8);
    const int32_t buffer = hal->add_vertex_buffer(sizeof vertices, HAL_BUFFER_STATIC, vertices);
    const uint16_t indices[6] = {0, 1, 2, 2, 1, 3};
    const int32_t index_buffer = hal->add_index_buffer(6, 2, HAL_BUFFER_STATIC, indices);
    ASSERT_GE(buffer, 0);
    ASSERT_GE(index_buffer, 0);
    const float mvp[16] = {hal->hud_scale_x, 0, 0, 0, 0, hal->hud_scale_y, 0, 0, 0, 0, 1, 0,
                           hal->hud_offset_x, hal->hud_offset_y, 0, 1};
    const float black[4] = {0, 0, 0, 1}, red[4] = {1, 0, 0, 1}, blue[4] = {0, 0, 1, 1};
    // Each buffered draw starts from a reset and binds everything again. Any rebinding that is
    // skipped then comes from the back end's shadows, not from the test.
    const auto buffered = [&](const float* color) {
        hal->reset(HAL_RESET_ALL);
        hal->pending_shader = shader;
        hal->set_shader_constant("mvp", mvp, sizeof mvp);
        hal->set_shader_constant("col", color, 16);
        hal->pending_vertex_format = format;
        hal->pending_vertex_buffer[0] = buffer;
        hal->pending_index_buffer = index_buffer;
        hal->pending_depth_state = hal->defaults.dep_no_test;
        hal->apply();
    };
    hal->clear(true, true, black, 1.0f);

    // A draw from memory with the buffers bound, then the same buffer again.
    float strip[8];
    strip_over(red_first, strip);
    buffered(red);
    // This draw from memory uses the device's stream 0 while the buffer is recorded as bound,
    // which is the state the blue draw below must overcome.
    hal->draw_from_memory(OZMSDK_PRIM_TRIANGLE_STRIP, strip, 4, 8);
    buffered(blue);
    hal->draw(OZMSDK_PRIM_TRIANGLE_STRIP, 4, 4);  // rect b in blue

    // An indexed draw from memory, then the same index buffer again.
    strip_over(red_second, strip);
    // The four corners of red_second, laid out so the shared index list {0, 1, 2, 2, 1, 3} covers
    // the rectangle.
    const float corners[8] = {strip[0], strip[1], strip[2], strip[3], strip[4], strip[5], strip[6], strip[7]};
    buffered(red);
    EXPECT_TRUE(hal->draw_indexed_from_memory(OZMSDK_PRIM_TRIANGLE_LIST, corners, 4, 8, indices, 2));
    buffered(blue);
    hal->draw_indexed(OZMSDK_PRIM_TRIANGLE_LIST, 0, 6, 0, 4);  // rect a in blue

    std::vector<uint32_t> expected(size_t(picture_width * picture_height), 0x000000);
    // None of the four rectangles overlap, so each colour is checked without overdraw. If a blue
    // draw had drawn nothing, its rectangle would read back black.
    paint(expected, red_first, 0xFF0000);
    paint(expected, red_second, 0xFF0000);
    paint(expected, b, 0x0000FF);
    paint(expected, a, 0x0000FF);
    EXPECT_EQ(mismatches(finish(), expected), 0);
}

// A target of odd width, drawn by an indexed draw from memory and read back
// through the device's system-memory copy (rows at the reported pitch).
TEST_F(HalDx9, IndexedDrawsFromMemoryAndTargetsReadBackAsRgb) {
    // An odd width gives rows of 13 x 4 = 52 bytes in the target, which the device may pad. The
    // read-back below must follow its pitch.
    constexpr int32_t w = 13, h = 9;
    const char* vertex = "row_major float4x4 mvp ; float4 main ( float3 pos : POSITION ) : POSITION"
                         "{ return mul ( float4 ( pos , 1 ) , mvp ) ; }";
    const char* fragment = "float4 col ; float4 main () : COLOR { return col ; }";
    const int32_t shader = hal->add_shader("memory", vertex, nullptr, fragment, nullptr);
    ASSERT_GE(shader, 0);
    // Three floats per position, so the memory vertices below carry z = 0 and are 12 bytes apart.
    const ozmsdk_format_desc_t position = {0, 1, 0, 3};
    const int32_t format = hal->add_vertex_format(&position, 1, shader);
    const int32_t target = hal->add_render_target(w, h, OZMSDK_IMG_FORMAT_RGBA8, 0, 0);
    ASSERT_GE(format, 0);
    ASSERT_GE(target, 0);

    hal->change_render_target(&target, 1, -1, nullptr);
    // The projection is set after binding the target so that mvp maps the 13 x 9 target, not the
    // 64 x 48 back buffer.
    hal->set_hud_projection(0, 0, w, h);
    const float mvp[16] = {hal->hud_scale_x, 0, 0, 0, 0, hal->hud_scale_y, 0, 0, 0, 0, 1, 0,
                           hal->hud_offset_x, hal->hud_offset_y, 0, 1};
    const float blue[4] = {0, 0, 1, 1}, orange[4] = {1, 0.2f, 0, 1};  // 255, 51, 0
    hal->clear(true, false, blue, 1.0f);
    hal->reset(HAL_RESET_ALL);
    hal->pending_shader = shader;
    hal->set_shader_constant("mvp", mvp, sizeof mvp);
    hal->set_shader_constant("col", orange, sizeof orange);
    hal->pending_vertex_format = format;
    hal->pending_depth_state = hal->defaults.dep_no_test;
    hal->apply();
    const rect_t r{2, 1, 9, 6};
    float corners[8];
    strip_over(r, corners);
    const float vertices[12] = {corners[0], corners[1], 0, corners[2], corners[3], 0,
                                corners[4], corners[5], 0, corners[6], corners[7], 0};
    const uint16_t indices[6] = {0, 1, 2, 2, 1, 3};
    EXPECT_TRUE(hal->draw_indexed_from_memory(OZMSDK_PRIM_TRIANGLE_LIST, vertices, 4, 12, indices, 2));
    // The same draw with 0 in place of 2 as the last argument is refused and returns false.
    EXPECT_FALSE(hal->draw_indexed_from_memory(OZMSDK_PRIM_TRIANGLE_LIST, vertices, 4, 12, indices, 0));
    // The scene is ended before the target is read back.
    hal->device->EndScene();

    img_c image;
    ASSERT_TRUE(hal->read_target(target, image));
    ASSERT_EQ(image.width, w);
    ASSERT_EQ(image.height, h);
    // The target is RGBA8, but the image comes back as three bytes per pixel with rows packed
    // tightly, hence the 3 * (y * w + x) indexing.
    ASSERT_EQ(image.format, OZMSDK_IMG_FORMAT_RGB8);
    int32_t wrong = 0;
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            const bool inside = x >= r.x0 && x < r.x1 && y >= r.y0 && y < r.y1;
            const uint8_t* p = image.buf() + 3 * (size_t(y) * w + size_t(x));
            // Orange is 255, 51, 0 inside the rectangle; outside it is the clear blue 0, 0, 255,
            // in R, G, B byte order.
            const uint8_t expected[3] = {uint8_t(inside ? 255 : 0), uint8_t(inside ? 51 : 0), uint8_t(inside ? 0 : 255)};
            wrong += std::memcmp(p, expected, 3) != 0;
        }
    }
    EXPECT_EQ(wrong, 0);

    // Textures that are not targets, and handles without a texture, are refused.
    img_c texels(2, 2, OZMSDK_IMG_FORMAT_RGBA8, 1, 1, nullptr);
    // A plain texture is not a target, and handle 99 names no texture. Both are refused, and image
    // keeps the 13 x 9 picture read above.
    const int32_t texture = hal->create_texture(&texels, 0);
    EXPECT_FALSE(hal->read_target(texture, image));
    EXPECT_FALSE(hal->read_target(99, image));
    EXPECT_EQ(image.width, w);
}

TEST_F(HalDx9, AVertexFormatOfAnotherStrideSendsItsStreamAgain) {
    const ozmsdk_format_desc_t narrow = {0, 1, 0, 2}, wide = {0, 1, 0, 3};
    int32_t narrow_format = hal->add_vertex_format(&narrow, 1, -1);
    int32_t wide_format = hal->add_vertex_format(&wide, 1, -1);
    int32_t same_stride = hal->add_vertex_format(&narrow, 1, -1);
    // 96 bytes, enough for every stride used here.
    int32_t buffer = hal->add_vertex_buffer(96, 1, nullptr);
    ASSERT_GE(buffer, 0);
    // Three floats make the wide stride 12 bytes, against 8 for the narrow ones.
    ASSERT_EQ(hal->vertex_formats[size_t(wide_format)].stride[0], 12);

    device_calls_t calls(hal->device);
    hal->bind_vertex_format(narrow_format);
    hal->bind_vertex_buffer(0, buffer, 0);
    hal->bind_vertex_buffer(0, buffer, 0);
    // A second bind of the same buffer, offset and stride matches the shadow and sends nothing.
    EXPECT_EQ(calls.stream_sources, 1);
    hal->bind_vertex_format(same_stride);  // the stride is kept: the stream stays
    hal->bind_vertex_buffer(0, buffer, 0);
    EXPECT_EQ(calls.stream_sources, 1);
    // SetStreamSource carries the stride, so a format with a new stride forces the same buffer to
    // be sent again.
    hal->bind_vertex_format(wide_format);
    hal->bind_vertex_buffer(0, buffer, 0);
    EXPECT_EQ(calls.stream_sources, 2);
}

TEST_F(HalDx9, VertexFormatsNumberUsagesAndAccumulateOffsetsPerStream) {
    const ozmsdk_format_desc_t elements[4] = {{0, 1, 0, 3}, {0, 2, 0, 2}, {1, 3, 2, 4}, {0, 2, 1, 2}};
    int32_t format = hal->add_vertex_format(elements, 4, -1);
    ASSERT_GE(format, 0);
    // Stream 0: float3 (12) + float2 (8) + two halves (4) = 24 bytes; stream 1 holds only the four
    // normalised bytes.
    EXPECT_EQ(hal->vertex_formats[size_t(format)].stride[0], 12 + 8 + 4);
    EXPECT_EQ(hal->vertex_formats[size_t(format)].stride[1], 4);
    D3DVERTEXELEMENT9 got[MAXD3DDECLLENGTH + 1];
    UINT count = 0;
    ASSERT_TRUE(SUCCEEDED(hal->vertex_formats[size_t(format)].declaration->GetDeclaration(got, &count)));
    // Four elements plus the end marker that closes every declaration.
    ASSERT_EQ(count, 5u);  // with the end marker
    struct element_t {
        int stream, offset, type, usage, index;
    };
    // Offsets accumulate per stream: the second stream-0 element starts at 12 and the last at 20,
    // while the normal starts at 0 in stream 1. Usage indices count per usage, so the second
    // TEXCOORD gets index 1.
    const element_t expected[4] = {{0, 0, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION, 0},
                                   {0, 12, D3DDECLTYPE_FLOAT2, D3DDECLUSAGE_TEXCOORD, 0},
                                   {1, 0, D3DDECLTYPE_UBYTE4N, D3DDECLUSAGE_NORMAL, 0},
                                   {0, 20, D3DDECLTYPE_FLOAT16_2, D3DDECLUSAGE_TEXCOORD, 1}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(got[i].Stream, expected[i].stream) << i;
        EXPECT_EQ(got[i].Offset, expected[i].offset) << i;
        EXPECT_EQ(got[i].Type, expected[i].type) << i;
        EXPECT_EQ(got[i].Usage, expected[i].usage) << i;
        EXPECT_EQ(got[i].UsageIndex, expected[i].index) << i;
    }
    const ozmsdk_format_desc_t unknown_usage = {0, 6, 0, 2};
    // An unknown usage refuses the whole format and appends nothing, so only the first format
    // remains.
    EXPECT_EQ(hal->add_vertex_format(&unknown_usage, 1, -1), -1);
    EXPECT_EQ(hal->vertex_formats.size(), 1u);
}

// Bytes of a locked area row by row, without the pitch's padding.
std::vector<uint8_t> unpadded(const void* bits, size_t pitch, size_t row_bytes, int32_t rows) {
    // Copies row_bytes from the start of each row and skips the padding up to pitch; pitch must be
    // at least row_bytes.
    std::vector<uint8_t> out;
    for (int32_t y = 0; y < rows; ++y) {
        const uint8_t* row = static_cast<const uint8_t*>(bits) + size_t(y) * pitch;
        out.insert(out.end(), row, row + row_bytes);
    }
    return out;
}

TEST_F(HalDx9, TextureUploadsFollowTheDevicePitch) {
    // L8, 6 x 4 with its chain 3 x 2 and 1 x 1: rows of 6 bytes in rows of 8 or more.
    img_c gray(6, 4, OZMSDK_IMG_FORMAT_R8, 1, 1, nullptr);
    // Value 10 x row + column + 1, for example 12 for row 1, column 1, so any misplaced row or
    // column shows up as a wrong byte.
    for (int32_t i = 0; i < 24; ++i) gray.buffer[i] = uint8_t(10 * (i / 6) + i % 6 + 1);
    ASSERT_TRUE(gray.build_mips(127));
    ASSERT_EQ(gray.mip_count, 3);
    // The mip chain sits back to back in the image buffer: 24 bytes at 0, 6 at 24 and 1 at 30, 31
    // bytes in all.
    const std::vector<uint8_t> levels[3] = {{gray.buffer, gray.buffer + 24},
                                            {gray.buffer + 24, gray.buffer + 30},
                                            {gray.buffer + 30, gray.buffer + 31}};
    const int32_t widths[3] = {6, 3, 1}, heights[3] = {4, 2, 1};
    int32_t gray_handle = hal->create_texture(&gray, 0);
    ASSERT_GE(gray_handle, 0);
    auto* gray_texture = static_cast<IDirect3DTexture9*>(hal->textures[size_t(gray_handle)].texture);
    EXPECT_EQ(gray_texture->GetLevelCount(), 3u);
    for (int32_t level = 0; level < 3; ++level) {
        D3DLOCKED_RECT locked;
        ASSERT_TRUE(SUCCEEDED(gray_texture->LockRect(UINT(level), &locked, nullptr, D3DLOCK_READONLY)));
        // The pitch is printed for information only; just the unpadded contents are compared.
        if (level == 0) std::printf("L8 6 x 4: the device's pitch is %d bytes\n", int(locked.Pitch));
        EXPECT_EQ(unpadded(locked.pBits, size_t(locked.Pitch), size_t(widths[level]), heights[level]), levels[level])
            << "level " << level;
        gray_texture->UnlockRect(UINT(level));
    }

    // RGB8 becomes X8R8G8B8: blue first, on the caller's image too.
    img_c color(5, 3, OZMSDK_IMG_FORMAT_RGB8, 1, 1, nullptr);
    // Red is 40 x column, green 80 x row and blue a constant 7, so each pixel and each channel is
    // distinct.
    for (int32_t i = 0; i < 15; ++i) {
        color.buffer[i * 3] = uint8_t(40 * (i % 5));
        color.buffer[i * 3 + 1] = uint8_t(80 * (i / 5));
        color.buffer[i * 3 + 2] = 7;
    }
    int32_t color_handle = hal->create_texture(&color, 0);
    ASSERT_GE(color_handle, 0);
    EXPECT_EQ(color.format, OZMSDK_IMG_FORMAT_RGBA8);
    auto* color_texture = static_cast<IDirect3DTexture9*>(hal->textures[size_t(color_handle)].texture);
    D3DLOCKED_RECT locked;
    ASSERT_TRUE(SUCCEEDED(color_texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY)));
    std::vector<uint8_t> expected_color;
    for (int32_t i = 0; i < 15; ++i) {
        expected_color.insert(expected_color.end(), {7, uint8_t(80 * (i / 5)), uint8_t(40 * (i % 5))});
    }
    // Five pixels of four bytes are 20 bytes a row. The first three bytes of each pixel are in
    // memory order B, G, R, which is why the expected bytes list 7 first.
    std::vector<uint8_t> got = unpadded(locked.pBits, size_t(locked.Pitch), 20, 3), got_bgr;
    for (size_t i = 0; i < got.size(); i += 4) got_bgr.insert(got_bgr.end(), {got[i], got[i + 1], got[i + 2]});
    EXPECT_EQ(got_bgr, expected_color);
    color_texture->UnlockRect(0);

    // A cube map: six faces of each level, one after the other.
    img_c cube(2, 2, OZMSDK_IMG_FORMAT_R8, 0, 1, nullptr);
    // Six faces of one 2 x 2 level, four bytes each and 24 in all; face f should read 100 + 4f to
    // 103 + 4f.
    for (int32_t i = 0; i < 24; ++i) cube.buffer[i] = uint8_t(100 + i);
    int32_t cube_handle = hal->create_texture(&cube, 0);
    ASSERT_GE(cube_handle, 0);
    auto* cube_texture = static_cast<IDirect3DCubeTexture9*>(hal->textures[size_t(cube_handle)].texture);
    for (int32_t face = 0; face < 6; ++face) {
        ASSERT_TRUE(SUCCEEDED(cube_texture->LockRect(D3DCUBEMAP_FACES(face), 0, &locked, nullptr, D3DLOCK_READONLY)));
        const std::vector<uint8_t> expected = {uint8_t(100 + 4 * face), uint8_t(101 + 4 * face),
                                               uint8_t(102 + 4 * face), uint8_t(103 + 4 * face)};
        EXPECT_EQ(unpadded(locked.pBits, size_t(locked.Pitch), 2, 2), expected) << "face " << face;
        cube_texture->UnlockRect(D3DCUBEMAP_FACES(face), 0);
    }

    // A volume: slices of rows, both with the device's pitches.
    img_c volume(3, 2, OZMSDK_IMG_FORMAT_R8, 2, 1, nullptr);
    // Two slices of 3 x 2, 12 bytes; slice s should read 200 + 6s to 205 + 6s.
    for (int32_t i = 0; i < 12; ++i) volume.buffer[i] = uint8_t(200 + i);
    int32_t volume_handle = hal->create_texture(&volume, 0);
    ASSERT_GE(volume_handle, 0);
    auto* volume_texture = static_cast<IDirect3DVolumeTexture9*>(hal->textures[size_t(volume_handle)].texture);
    D3DLOCKED_BOX box;
    ASSERT_TRUE(SUCCEEDED(volume_texture->LockBox(0, &box, nullptr, D3DLOCK_READONLY)));
    for (int32_t slice = 0; slice < 2; ++slice) {
        std::vector<uint8_t> expected;
        for (int32_t i = 0; i < 6; ++i) expected.push_back(uint8_t(200 + 6 * slice + i));
        // Each slice starts SlicePitch bytes after the previous one, and within a slice rows are
        // RowPitch apart.
        EXPECT_EQ(unpadded(static_cast<const uint8_t*>(box.pBits) + size_t(slice) * size_t(box.SlicePitch),
                           size_t(box.RowPitch), 3, 2),
                  expected)
            << "slice " << slice;
    }
    volume_texture->UnlockBox(0);

    // 31 + 60 + 24 + 12 bytes; a format the device has no code for makes
    // nothing and counts nothing.
    EXPECT_EQ(hal->texture_bytes, 31 + 60 + 24 + 12);
    img_c refused(4, 4, OZMSDK_IMG_FORMAT_RGB16, 1, 1, nullptr);
    EXPECT_EQ(hal->create_texture(&refused, 0), -1);
    EXPECT_EQ(hal->texture_bytes, 31 + 60 + 24 + 12);
    // Only the four accepted textures have records.
    EXPECT_EQ(hal->textures.size(), 4u);
}

TEST_F(HalDx9, TargetsAreBoundAndUnboundBySlot) {
    int32_t a = hal->add_render_target(16, 16, OZMSDK_IMG_FORMAT_RGBA8, 0, 0);
    int32_t b = hal->add_render_target(16, 16, OZMSDK_IMG_FORMAT_RGBA8, 0, HAL_TARGET_CUBE);
    int32_t depth = hal->add_render_depth(16, 16, HAL_FORMAT_DEPTH16, 0, 0);
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    ASSERT_GE(depth, 0);
    // A cube target has one surface per face.
    EXPECT_EQ(hal->textures[size_t(b)].surface_count, 6);
    // At least two colour slots are needed to bind a and b together below.
    ASSERT_GE(hal->target_slots, 2);

    auto bound = [&](DWORD slot) {
        IDirect3DSurface9* surface = nullptr;
        // GetRenderTarget adds a reference, which is released at once; the pointer is kept only
        // for comparison.
        hal->device->GetRenderTarget(slot, &surface);
        if (surface) surface->Release();
        return surface;
    };
    const int32_t two[2] = {a, b}, faces[2] = {0, 3};
    // faces picks a surface for each target: surface 0 of a in slot 0 and face 3 of b in slot 1.
    hal->change_render_target(two, 2, depth, faces);
    EXPECT_EQ(bound(0), hal->textures[size_t(a)].surfaces[0]);
    EXPECT_EQ(bound(1), hal->textures[size_t(b)].surfaces[3]);
    // Binding one target empties slot 1 both on the device and in current_target.
    hal->change_render_target(two, 1, -1, nullptr);
    EXPECT_EQ(bound(1), nullptr);
    EXPECT_EQ(hal->current_target[1], -1);
    hal->change_to_main_target();
    // Returning to the main target restores both the back buffer and the main depth surface.
    EXPECT_EQ(bound(0), hal->main_color);
    EXPECT_EQ(hal->current_depth_target, -2);
    IDirect3DSurface9* depth_surface = nullptr;
    hal->device->GetDepthStencilSurface(&depth_surface);
    EXPECT_EQ(depth_surface, hal->main_depth);
    if (depth_surface) depth_surface->Release();
}

// Wine's Direct3D 9 compiler has no tex2D, so the built-in textured shader
// cannot be made there: the draw is then checked through the recording
// back end, and on the device only where the compiler can.
TEST_F(HalDx9, TexturedDraw) {
    // Edges at 7.75 and 23.75 cover pixels 8 to 23, as strip_over explains, with texture
    // coordinates running from 0 to 1 across the quad.
    const ozmsdk_hal_vt_t quad[4] = {{7.75f, 7.75f, 0, 0}, {23.75f, 7.75f, 1, 0}, {7.75f, 23.75f, 0, 1},
                                     {23.75f, 23.75f, 1, 1}};
    const float red[4] = {1, 0, 0, 1};

    hal_recording_c recording;
    recording.set_hud_projection(0, 0, picture_width, picture_height);
    recording.draw_textured(OZMSDK_PRIM_TRIANGLE_STRIP, quad, 4, 5, 2, 1, 0, red);
    // A null colour is recorded as opaque white, 1 1 1 1, like the null colour of draw_plain.
    recording.draw_textured(OZMSDK_PRIM_TRIANGLE_STRIP, quad, 4, 5, 2, 1, 0, nullptr);
    const std::vector<std::string> expected_calls = {
        "draw_textured 2 count 4 texture 5 sampler 2 blend 1 depth 0 color 1 0 0 1",
        "draw_textured 2 count 4 texture 5 sampler 2 blend 1 depth 0 color 1 1 1 1",
    };
    EXPECT_EQ(recording.calls, expected_calls);
    EXPECT_EQ(recording.primitives, 4);

    // A 2 x 2 texture: red, green / blue, white.
    img_c image(2, 2, OZMSDK_IMG_FORMAT_RGB8, 1, 1, nullptr);
    // Row-major texels: red and green on the top row, blue and white below.
    const uint8_t texels[12] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};
    std::memcpy(image.buffer, texels, sizeof texels);
    int32_t texture = hal->create_texture(&image, 0);
    ASSERT_GE(texture, 0);
    const float black[4] = {0, 0, 0, 1};
    hal->clear(true, true, black, 1.0f);
    // Nearest sampling gives each texel an 8 x 8 block, tinted by red. Red x red = red, green x
    // red = black, blue x red = black and white x red = red, giving the expected picture below.
    hal->draw_textured(OZMSDK_PRIM_TRIANGLE_STRIP, quad, 4, texture, hal->defaults.smp_nearst_c,
                       hal->defaults.bnd_put, hal->defaults.dep_no_test, red);
    if (hal->textured_shader < 0) {
        // Nothing reaches the device when the shader cannot be made.
        EXPECT_EQ(hal->draw_calls, 0);
        // The clear colour is black, so an untouched buffer reads as all zeros.
        EXPECT_EQ(mismatches(finish(), std::vector<uint32_t>(size_t(picture_width * picture_height), 0)), 0);
        ID3DXBuffer* code = nullptr;
        ID3DXBuffer* errors = nullptr;
        // The probe compiles only to capture the compiler's own message for the skip reason; it
        // asks for no constant table.
        const char* probe = "sampler2D s ; float4 main ( float2 t : TEXCOORD ) : COLOR { return tex2D ( s , t ) ; }";
        D3DXCompileShader(probe, UINT(std::strlen(probe)), nullptr, nullptr, "main",
                          D3DXGetPixelShaderProfile(hal->device), 0, &code, &errors, nullptr);
        std::string reason = errors ? std::string(static_cast<const char*>(errors->GetBufferPointer()),
                                                  errors->GetBufferSize())
                                    : std::string("no message");
        if (code) code->Release();
        if (errors) errors->Release();
        // GTEST_SKIP returns from the test body, so the device picture below is checked only where
        // the textured shader was made.
        GTEST_SKIP() << "this Direct3D 9 shader compiler cannot compile the textured 2-D shader (" << reason.c_str()
                     << "); the textured draw was checked through the recording back end only";
    }
    std::vector<uint32_t> expected(size_t(picture_width * picture_height), 0);
    paint(expected, rect_t{8, 8, 16, 16}, 0xFF0000);
    paint(expected, rect_t{16, 8, 24, 16}, 0x000000);  // green times red
    paint(expected, rect_t{8, 16, 16, 24}, 0x000000);
    paint(expected, rect_t{16, 16, 24, 24}, 0xFF0000);
    EXPECT_EQ(mismatches(finish(), expected), 0);
}

}  // namespace

#endif
