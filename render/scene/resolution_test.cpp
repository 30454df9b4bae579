/*
 * Exercises lvx_resolution_c through custom_resolution: creation and deletion, reading scene text,
 * writing it back, unpacking, and frame sizing. The helpers wrap new_value and delete_value in a
 * unique_ptr, parse a text and hand its root to read_text, and capture what write_text produces
 * under the key "Resolution". Each test takes a new value, so one test's stored numbers or
 * complaints cannot leak into another.
 */
#include "render/scene/resolution.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "render/scene/custom_resolution.h"
#include "testing/inic_text.h"
#include "testing/temp_folder.h"
#include "testing/trace_lines.h"

namespace {

// Values come from custom_resolution, so they are also returned to it rather than deleted
// directly.
struct resolution_deleter_t {
    void operator()(lvx_resolution_c* v) const { custom_resolution.delete_value(v); }
};
using resolution_ptr = std::unique_ptr<lvx_resolution_c, resolution_deleter_t>;

resolution_ptr new_resolution() {
    return resolution_ptr(static_cast<lvx_resolution_c*>(custom_resolution.new_value(0)));
}

void read(lvx_resolution_c* v, const std::string& text) {
    parsed_text_c parsed(text);
    custom_resolution.read_text(v, "Resolution", &parsed.root);
}

std::string written(lvx_resolution_c* v) {
    return captured_file_output([&](std::FILE* f) { custom_resolution.write_text(v, "Resolution", f, ""); });
}

TEST(lvx_resolution, text_form) {
    resolution_ptr v = new_resolution();
    EXPECT_EQ(written(v.get()), "\tResolution\n\t{\n\t\twidth 640\n\t\theight 480\n\t\tquality 1\n\t}\n");
    for (int32_t quality : {0, 2}) {
        v->qty_block.set_int(RESOLUTION_QUALITY, quality);
        EXPECT_NE(written(v.get()).find("\t\tquality " + std::to_string(quality) + "\n"), std::string::npos);
    }
    // Matches the 16 bytes that resolution.h asserts for resolution_packed_t.
    EXPECT_EQ(custom_resolution.packed_size(), 16);
}

TEST(lvx_resolution, reading) {
    const struct {
        const char* text;
        int32_t width, height;
        RENDER_QUALITY quality;
        bool complaint;
    } cases[] = {
        {"Resolution\n{\nwidth 1920\nheight 1080\nquality 2\n}\n", 1920, 1080, RENDER_QUALITY_MAXIMUM, false},
        {"Resolution\n{\nwidth 64\nheight -3\nquality 0\n}\n", 128, 128, RENDER_QUALITY_DRAFT, false},
        {"Resolution\n{\n}\n", 640, 480, RENDER_QUALITY_DEFAULT, false},
        {"Resolution\n{\nwidth 2000000000\nheight 700\n}\n", resolution_max, 700, RENDER_QUALITY_DEFAULT, true},
        {"Resolution\n{\nwidth 16385\nheight 99999\n}\n", resolution_max, resolution_max, RENDER_QUALITY_DEFAULT,
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        resolution_ptr v = new_resolution();
        read(v.get(), c.text);
        EXPECT_EQ(v->res_block.get_int(RESOLUTION_WIDTH), c.width);
        EXPECT_EQ(v->res_block.get_int(RESOLUTION_HEIGHT), c.height);
        EXPECT_EQ(v->quality(), c.quality);
        EXPECT_EQ(v->read_problem.empty(), !c.complaint) << v->read_problem.c_str();
    }
    resolution_ptr v = new_resolution();
    read(v.get(), "Resolution\n{\nwidth 20000\nheight 30000\n}\n");
    EXPECT_STREQ(v->read_problem.c_str(),
                 "Render width 20000 is above the largest, 16384; Render height 30000 is above the largest, 16384");
    // A second reading on the same value starts with a cleared complaint, so the earlier two notes
    // disappear.
    read(v.get(), "Resolution\n{\nwidth 800\n}\n");
    EXPECT_TRUE(v->read_problem.empty());
    EXPECT_STREQ(v->qty_block.value(RESOLUTION_QUALITY)->list_texts[2], "Maximum Anti-Aliasing");
}

TEST(lvx_resolution, sizes_come_limited_from_any_source) {
    resolution_ptr v = new_resolution();
    // Width INT32_MAX, height -5 and quality 7 lie outside every range, and the reserved bytes are
    // nonzero.
    const resolution_packed_t huge{INT32_MAX, -5, 7, {1, 2, 3, 4}};
    custom_resolution.unpack(v.get(), &huge);
    // The getters clamp what unpack stored: 16384, 128, maximum quality, and 3 samples per axis.
    EXPECT_EQ(v->width(), resolution_max);
    EXPECT_EQ(v->height(), resolution_min);
    EXPECT_EQ(v->quality(), RENDER_QUALITY_MAXIMUM);
    EXPECT_EQ(v->supersampling(), 3);
    // packed still holds the raw struct, reserved bytes included.
    EXPECT_EQ(std::memcmp(&v->packed, &huge, sizeof huge), 0);
}

TEST(lvx_resolution, frame_bytes) {
    resolution_ptr v = new_resolution();
    trace_lines_c trace;
    size_t bytes = 0;
    ASSERT_TRUE(v->frame_bytes(16, bytes, trace));
    // 640 × 480 pixels, 2 × 2 samples each, at 16 bytes per sample gives 19,660,800 bytes.
    EXPECT_EQ(bytes, size_t(640) * 480 * 4 * 16);

    // Sides are raised to a multiple of 4.
    v->res_block.set_int(RESOLUTION_WIDTH, 642);
    v->res_block.set_int(RESOLUTION_HEIGHT, 129);
    v->qty_block.set_int(RESOLUTION_QUALITY, RENDER_QUALITY_DRAFT);
    ASSERT_TRUE(v->frame_bytes(3, bytes, trace));
    // With draft quality one sample per pixel is taken, so the size is 644 × 132 × 3.
    EXPECT_EQ(bytes, size_t(644) * 132 * 3);
    EXPECT_EQ(trace.error_count, 0);

    // Refused, not wrapped around.
    v->res_block.set_int(RESOLUTION_WIDTH, resolution_max);
    v->res_block.set_int(RESOLUTION_HEIGHT, resolution_max);
    v->qty_block.set_int(RESOLUTION_QUALITY, RENDER_QUALITY_MAXIMUM);
    bytes = 7;
    // 16384 × 16384 × 9 gives 2,415,919,104 samples, more than 1000, so multiplying by SIZE_MAX /
    // 1000 bytes would exceed SIZE_MAX and the call is refused.
    EXPECT_FALSE(v->frame_bytes(SIZE_MAX / 1000, bytes, trace));
    // A refused call leaves bytes as it found it.
    EXPECT_EQ(bytes, 7u);
    EXPECT_EQ(trace.error_count, 1);
    EXPECT_EQ(trace.text(), "error: Render resolution 16384 x 16384 with 3 x 3 supersampling is too large\n");
}

}  // namespace
