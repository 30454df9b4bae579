/*
 * Tests the JPEG codec: round trips of R8 and RGB8, the effect of the quality setting on file
 * size, reading CMYK and progressive files made directly with libjpeg, the length given to
 * load_memory, and damaged or unsupported files. A refused file must fail with exactly one logged
 * error and leave the target image unchanged. Comparisons allow a difference of up to 6 per byte,
 * which the smooth gradients stay within.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "foundation/image/img.h"
#include "foundation/image/img_test_util.h"
#include "foundation/vfile.h"

namespace {

// A smooth picture, which JPEG keeps well (for sizes up to 40 x 24).
img_c gradient(int32_t w, int32_t h, int32_t format) {
    img_c image(w, h, format, 1, 1, nullptr);
    int32_t channels = image.channels();
    for (int32_t y = 0; y < h; y++) {
        for (int32_t x = 0; x < w; x++) {
            for (int32_t k = 0; k < channels; k++) {
                // Values rise by 2 per pixel and by 30 per channel; at 40 × 24 with four channels
                // the largest is 40 + 2·39 + 2·23 + 30·3 = 254, which still fits a byte.
                image.buffer[(y * w + x) * channels + k] = uint8_t(40 + 2 * x + 2 * y + 30 * k);
            }
        }
    }
    return image;
}

int max_difference(const img_c& a, const img_c& b) {
    int most = 0;
    // Compares level 0 byte by byte; bytes are promoted to int before the subtraction, so negative
    // differences come out right.
    for (int64_t i = 0; i < a.byte_size(0, 1); i++) most = std::max(most, std::abs(a.buffer[i] - b.buffer[i]));
    return most;
}

// Compresses with libjpeg directly, for kinds of file the writer never makes.
std::vector<uint8_t> compress(const img_c& image, J_COLOR_SPACE space, bool progressive) {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr error;
    // libjpeg's standard error manager exits on a fatal error, so this helper may only be given
    // valid images.
    cinfo.err = jpeg_std_error(&error);
    jpeg_create_compress(&cinfo);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &out, &size);
    cinfo.image_width = JDIMENSION(image.width);
    cinfo.image_height = JDIMENSION(image.height);
    cinfo.input_components = image.channels();
    // The colour space is set before jpeg_set_defaults, which takes its choices from it.
    cinfo.in_color_space = space;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 95, TRUE);
    if (progressive) jpeg_simple_progression(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = image.buffer + size_t(cinfo.next_scanline) * size_t(image.width * image.channels());
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    // jpeg_mem_dest allocates the output with malloc, so it is copied out and then freed with
    // std::free.
    std::vector<uint8_t> bytes(out, out + size);
    std::free(out);
    return bytes;
}

}  // namespace

using ImgJpeg = ImageFiles;

TEST_F(ImgJpeg, RoundTripsClose) {
    for (int32_t format : {OZMSDK_IMG_FORMAT_RGB8, OZMSDK_IMG_FORMAT_R8}) {
        img_c image = gradient(37, 21, format);
        ASSERT_TRUE(image.save(path("a.jpg").c_str(), 95)) << format;
        img_c back;
        ASSERT_TRUE(back.load(path("a.jpg").c_str())) << format;
        ASSERT_EQ(back.format, format);
        ASSERT_EQ(back.width, 37);
        ASSERT_EQ(back.height, 21);
        EXPECT_LE(max_difference(image, back), 6) << format;
    }
}

TEST_F(ImgJpeg, QualityReachesTheEncoder) {
    img_c image = img_pattern(64, 64, OZMSDK_IMG_FORMAT_RGB8);
    ASSERT_TRUE(image.save(path("low.jpeg").c_str(), 10));
    ASSERT_TRUE(image.save(path("high.JPG").c_str(), 100));
    // A quality-10 file must be under a third the size of the quality-100 file, which shows the
    // quality argument reaches jpeg_set_quality.
    EXPECT_LT(img_file_bytes(path("low.jpeg")).size() * 3, img_file_bytes(path("high.JPG")).size());
}

TEST(ImgJpegRead, FourComponentsComeAsTheyAre) {
    img_c cmyk = gradient(16, 16, OZMSDK_IMG_FORMAT_RGBA8);
    img_c image;
    // Compressed as CMYK, the four channels come back as RGBA8 holding the stored values, with no
    // conversion to RGB.
    ASSERT_TRUE(img_decode(image, "cmyk.jpg", compress(cmyk, JCS_CMYK, false)));
    ASSERT_EQ(image.format, OZMSDK_IMG_FORMAT_RGBA8);
    EXPECT_LE(max_difference(cmyk, image), 6);
}

TEST(ImgJpegRead, ProgressiveFiles) {
    img_c source = gradient(40, 24, OZMSDK_IMG_FORMAT_RGB8);
    std::vector<uint8_t> bytes = compress(source, JCS_RGB, true);
    img_c image;
    ASSERT_TRUE(img_decode(image, "p.jpg", bytes));
    EXPECT_LE(max_difference(source, image), 6);

    img_trace_c log;
    image = img_pattern(2, 2, OZMSDK_IMG_FORMAT_R8);
    img_c before = image;
    // Half of a progressive file is cut off mid-data and must fail with one error, leaving the R8
    // image as it was.
    EXPECT_FALSE(
        img_decode(image, "p.jpg", std::vector<uint8_t>(bytes.begin(), bytes.begin() + long(bytes.size() / 2)), &log));
    EXPECT_TRUE(img_same(image, before));
    EXPECT_EQ(log.error_count, 1) << log.all();
}

TEST(ImgJpegRead, LengthLimitsTheData) {
    std::vector<uint8_t> bytes = compress(gradient(16, 16, OZMSDK_IMG_FORMAT_RGB8), JCS_RGB, false);
    vfile_c file;
    file.create("no_dot", int32_t(bytes.size()), bytes.data(), 0644);
    file.owns_buffer = false;
    img_c image;
    // A length of half the data hides the rest and the load fails; a length of double the data
    // still loads.
    EXPECT_FALSE(image.load_memory(file, 1, int32_t(bytes.size() / 2)));
    EXPECT_TRUE(image.load_memory(file, 1, int32_t(bytes.size())));
    EXPECT_TRUE(image.load_memory(file, 1, int32_t(bytes.size() * 2)));
}

TEST(ImgJpegRead, BadFilesFailAndLeaveTheImage) {
    std::vector<uint8_t> good = compress(gradient(64, 64, OZMSDK_IMG_FORMAT_RGB8), JCS_RGB, false);
    size_t sof = 0;
    while (sof + 1 < good.size() && !(good[sof] == 0xFF && good[sof + 1] == 0xC0)) sof++;
    ASSERT_LT(sof + 9, good.size());
    std::vector<uint8_t> huge = good;
    huge[sof + 5] = 0xEA, huge[sof + 6] = 0x60;  // 60000 rows
    huge[sof + 7] = 0xEA, huge[sof + 8] = 0x60;  // of 60000 columns
    // Two components under JCS_UNKNOWN make a file that the reader refuses for its component
    // count.
    std::vector<uint8_t> two_components = compress(gradient(8, 8, OZMSDK_IMG_FORMAT_RG8), JCS_UNKNOWN, false);
    // The cases are no data, a bare start marker, a cut inside the frame header, cuts at two
    // thirds and 100 bytes before the end, the 60000-square frame, the two-component file, and
    // bytes that are not a JPEG at all.
    const std::vector<uint8_t> cases[] = {
        {},
        std::vector<uint8_t>{0xFF, 0xD8},
        std::vector<uint8_t>(good.begin(), good.begin() + long(sof) + 4),  // inside the frame header
        std::vector<uint8_t>(good.begin(), good.begin() + long(good.size() * 2 / 3)),
        std::vector<uint8_t>(good.begin(), good.end() - 100),
        huge,
        two_components,
        std::vector<uint8_t>(300, 0x42),
    };
    for (const std::vector<uint8_t>& bytes : cases) {
        img_c image = img_pattern(2, 2, OZMSDK_IMG_FORMAT_RGB8);
        img_c before = image;
        img_trace_c log;
        EXPECT_FALSE(img_decode(image, "bad.jpg", bytes, &log)) << bytes.size();
        EXPECT_TRUE(img_same(image, before));
        EXPECT_EQ(log.error_count, 1) << log.all();
    }
}

TEST(ImgJpegRead, CorruptScansNeverEndTheProcess) {
    std::vector<uint8_t> good = compress(gradient(64, 64, OZMSDK_IMG_FORMAT_RGB8), JCS_RGB, false);
    // Flips every 17th byte from the middle of the file onward; libjpeg either recovers or raises
    // an error, and either way the error must return to the caller rather than end the process.
    for (size_t at = good.size() / 2; at < good.size() - 2; at += 17) {
        std::vector<uint8_t> bytes = good;
        bytes[at] ^= 0xFF;
        img_c image = img_pattern(2, 2, OZMSDK_IMG_FORMAT_RGB8);
        img_c before = image;
        img_trace_c log;
        // A decode that survives the damage still yields the full 64-pixel width; a failed one
        // must follow the usual rule of one error and an unchanged image.
        if (img_decode(image, "c.jpg", bytes, &log)) {
            EXPECT_EQ(image.width, 64);
        } else {
            EXPECT_TRUE(img_same(image, before));
            EXPECT_EQ(log.error_count, 1) << log.all();
        }
    }
}
