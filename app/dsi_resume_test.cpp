// Renders stopped within a pass, saved to a frame-buffer file and resumed
// from it: the file's counts and key are all the resumed render has.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

#include "app/dsi.h"
#include "render/engine/lit_wall_testing.h"
#include "testing/temp_folder.h"

namespace {

using namespace lit_wall;

class DsiResume : public temp_folder_test {};

// 1.5 passes saved and 1.5 more resumed from the file, on the clock's seed,
// leave every pixel exactly 3 samples: the resumed render brings the pixels
// a sample short first, and each pixel goes on along its sequence. The
// image is then what 3 passes in one run give, but for chance, which the
// errors' standard errors bound.
TEST_F(DsiResume, one_and_a_half_passes_saved_and_resumed_leave_every_pixel_three_samples) {
    lit_wall_c once(RENDER_KERNEL_BIDIRECTIONAL, 1, 1);
    const image_error_t three = measure(once.render(3));

    lit_wall_c first(RENDER_KERNEL_BIDIRECTIONAL, 1, 1);
    const uint64_t pass = first.pass_samples();
    first.render_samples(pass * 3 / 2);
    ASSERT_TRUE(dsi_write(first.render_host().buffer, at("wall.dsi").c_str()));

    lit_wall_c resumed(RENDER_KERNEL_BIDIRECTIONAL, 1, 1, std::nullopt);
    dsi_read_info_t info;
    ASSERT_TRUE(dsi_read(resumed.render_host().buffer, at("wall.dsi").c_str(), &info)) << info.error.c_str();
    resumed.render_host().keep_frame = true;
    const image_error_t later = measure(resumed.render_samples(pass * 3 / 2));
    const frame_c& frame = resumed.render_host().buffer;
    EXPECT_EQ(frame.total_samples(), 3 * pass);
    int64_t off = 0;
    for (int32_t y = 0; y < frame.height(); ++y)
        for (int32_t x = 0; x < frame.width(); ++x) off += frame.pixel_samples(x, y) != 3;
    EXPECT_EQ(off, 0);
    EXPECT_LT(std::fabs(later.rms * later.rms - three.rms * three.rms),
              5 * std::hypot(three.rms2_spread, later.rms2_spread))
        << "1.5 + 1.5 passes " << later.rms << ", 3 in one run " << three.rms;
}

// A render saved after 1 pass and resumed from the file for 3 more is what
// 4 passes in one run are: the file keeps the render's key and each pixel's
// count, from which every pixel goes on along its sequence. The resumed
// render's own seed, the clock's, would key it anew: only the file can give
// it its key.
TEST_F(DsiResume, a_render_resumed_from_the_file_goes_on_along_its_sequences) {
    lit_wall_c once(RENDER_KERNEL_BIDIRECTIONAL, 1, 1);
    const image_error_t four = measure(once.render(4));

    lit_wall_c first(RENDER_KERNEL_BIDIRECTIONAL, 1, 1);
    const image_error_t one = measure(first.render(1));
    ASSERT_TRUE(dsi_write(first.render_host().buffer, at("wall.dsi").c_str(), 1234));

    lit_wall_c resumed(RENDER_KERNEL_BIDIRECTIONAL, 1, 1, std::nullopt);
    dsi_read_info_t info;
    ASSERT_TRUE(dsi_read(resumed.render_host().buffer, at("wall.dsi").c_str(), &info)) << info.error.c_str();
    EXPECT_EQ(info.render_ms, 1234);
    resumed.render_host().keep_frame = true;
    const image_error_t later = measure(resumed.render(3));
    EXPECT_EQ(resumed.render_host().buffer.total_samples(), 4 * resumed.pass_samples());
    EXPECT_EQ(resumed.render_host().buffer.render_key(), first.render_host().buffer.render_key());
    // Both estimate the pixels' expected squared error; only chance, which
    // their standard errors bound, may part them.
    EXPECT_LT(std::fabs(later.rms * later.rms - four.rms * four.rms), 5 * std::hypot(four.rms2_spread, later.rms2_spread))
        << "1 + 3 passes " << later.rms << ", 4 in one run " << four.rms;
    EXPECT_LT(later.rms, one.rms / 1.8);
}

}  // namespace
