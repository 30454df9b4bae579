#pragma once
// Test support: a drawn picture held against its reference PNG in
// testdata/images by 2 x 2 block means (LVX_WRITE_REFERENCE_IMAGES=1 writes
// the reference anew from the picture).

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "foundation/image/img.h"
#include "testing/image_difference.h"
#include "testing/test_data_dir.h"

// largest: the most a block's mean colour component may differ, 0..255.
inline void expect_like_reference_image(const img_c& drawn, const char* name, double largest) {
    const std::string path = (std::filesystem::path(lvx_test_data_dir) / "images" / name).string();
    if (std::getenv("LVX_WRITE_REFERENCE_IMAGES")) {
        ASSERT_TRUE(drawn.save(path.c_str(), 100)) << path;
    }
    img_c reference;
    ASSERT_TRUE(reference.load(path.c_str())) << path;
    ASSERT_TRUE(reference.convert(OZMSDK_IMG_FORMAT_RGB8));
    ASSERT_EQ(reference.w(), drawn.w());
    ASSERT_EQ(reference.h(), drawn.h());
    EXPECT_LE(block_mean_difference(drawn, reference, 2).largest, largest) << name;
}
