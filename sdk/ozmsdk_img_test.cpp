/*
 * Checks the image, memory-file and text-tree handles from end to end, using a temporary folder
 * for real files. The tests cover TGA detection by name, the exclusive edges of fill_rect, grey
 * weights, buffer ownership in memory files and loads that append.
 */
#include "ozmsdk_img.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "foundation/image/img.h"
#include "testing/temp_folder.h"

namespace {

using SdkFiles = temp_folder_test;

TEST_F(SdkFiles, TgaBytesNamedInUpperCaseDecodeAsTga) {
    // Written by the foundation's own TGA writer, read back from memory.
    img_c source(3, 2, OZMSDK_IMG_FORMAT_RGB8, 1, 1, nullptr);
    source.buf()[0] = 200;
    ASSERT_TRUE(source.save(at("img.tga").c_str(), 0));
    const std::string bytes = read("img.tga");

    ozmsdk_img_c image;
    ASSERT_TRUE(image.load_memory("ICON.TGA", int(bytes.size()), bytes.data()));
    EXPECT_EQ(image.w(), 3);
    EXPECT_EQ(image.h(), 2);
    EXPECT_EQ(static_cast<unsigned char*>(image.buf())[0], 200);
    EXPECT_FALSE(image.load_memory("icon", int(bytes.size()), bytes.data()));  // taken for a JPEG
}

TEST(SdkImg, FillRectLeavesTheRightAndBottomEdgesAndTheOutside) {
    ozmsdk_img_c image(4, 4, OZMSDK_IMG_FORMAT_RGB8);
    // The rectangle runs past the 4-pixel width, so only columns 2 and 3 of rows 1 and 2 turn red.
    // That makes four pixels, and colour 0xFF is pure red.
    const RECT rect{2, 1, 6, 3};
    image.fill_rect(&rect, 0x000000FF);
    const auto* p = static_cast<const unsigned char*>(image.buf());
    int red = 0;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            const bool inside = x >= 2 && y >= 1 && y < 3;
            EXPECT_EQ(p[(y * 4 + x) * 3], inside ? 255 : 0) << x << "," << y;
            red += p[(y * 4 + x) * 3] != 0;
        }
    EXPECT_EQ(red, 4);
}

TEST(SdkImg, GreyScaleWeightsTheChannels) {
    ozmsdk_img_c image(1, 1, OZMSDK_IMG_FORMAT_RGB8);
    image.draw_pixel(0, 0, 0x00306090);  // red 0x90, green 0x60, blue 0x30
    ASSERT_TRUE(image.to_gray_scale());
    EXPECT_EQ(image.format(), OZMSDK_IMG_FORMAT_R8);
    // The weights 77, 151 and 28 sum to 256, and the added 128 rounds the result. A float RGB
    // image is refused.
    EXPECT_EQ(static_cast<unsigned char*>(image.buf())[0], (77 * 0x90 + 151 * 0x60 + 28 * 0x30 + 128) / 256);
    ozmsdk_img_c floats(1, 1, OZMSDK_IMG_FORMAT_RGB32F);
    EXPECT_FALSE(floats.to_gray_scale());
}

TEST_F(SdkFiles, CreateTakesTheCallersBytesAndSaveWritesThem) {
    ozmsdk_vfile_c file;
    char* bytes = static_cast<char*>(std::malloc(3));
    std::memcpy(bytes, "xyz", 3);
    // create takes the malloc'd bytes as the file's own buffer, so the test frees nothing itself;
    // after destroy there is no buffer and the size is 0.
    file.create("made.bin", 3, bytes);
    EXPECT_EQ(file.get_buf(), bytes) << "taken over, not copied";
    EXPECT_STREQ(file.get_path(), "made.bin");
    ASSERT_TRUE(file.save(at("vfile.bin").c_str()));
    EXPECT_EQ(read("vfile.bin"), "xyz");
    file.destroy();
    EXPECT_EQ(file.get_buf(), nullptr);
    EXPECT_EQ(file.get_size(), 0);
    EXPECT_FALSE(file.load(at("missing.bin").c_str()));
}

TEST_F(SdkFiles, TwoLoadsOfThreeStatementsLeaveSix) {
    const std::string path = write("three.inic", "a 1\nb 2\nc \"x\"\n");
    ozmsdk_inic_c tree;
    ASSERT_TRUE(tree.load(path.c_str()));
    // A second load adds to the tree instead of replacing it, so each name appears twice. Because
    // "C" counts the c statements, names match without regard to case.
    ASSERT_TRUE(tree.load(path.c_str()));
    void* root = tree.get_root();
    EXPECT_EQ(tree.count(root, "a") + tree.count(root, "b") + tree.count(root, "C"), 6);
    char out[4] = "old";
    // Parameter 0 of the second a statement is the number 1, not a string, so nothing is returned
    // and out keeps "old".
    EXPECT_EQ(tree.get_string(tree.get(root, "a", 1), 0, out, sizeof out), nullptr);
    EXPECT_STREQ(out, "old");
    EXPECT_STREQ(tree.get_string(tree.get(root, "c", 0), 0, out, sizeof out), "x");
    EXPECT_EQ(tree.get(root, "a", 2), nullptr);

    ASSERT_TRUE(tree.save(at("saved.inic").c_str()));
    // Save writes an empty line after each statement; carriage returns are removed before
    // comparing.
    EXPECT_EQ(without_cr(read("saved.inic")), "a 1\n\nb 2\n\nc \"x\"\n\na 1\n\nb 2\n\nc \"x\"\n\n");
}

TEST(SdkInic, ATextThatDoesNotParseGivesFalse) {
    ozmsdk_vfile_c file;
    char* bytes = static_cast<char*>(std::malloc(6));
    std::memcpy(bytes, "a 1\n{(", 6);
    file.create("broken.inic", 6, bytes);
    ozmsdk_inic_c tree;
    EXPECT_FALSE(tree.load(&file));
    EXPECT_FALSE(tree.load(static_cast<ozmsdk_vfile_c*>(nullptr)));
}

}  // namespace
