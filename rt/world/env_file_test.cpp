/*
 * Tests env_file_read on files built byte by byte in the file's layout. int32_bytes and
 * level_bytes make the size fields and texels, and each test writes them into the fixture's
 * temporary folder and reads them back. The tests check where each level lands in the mip chain,
 * that levels the file leaves out stay zero, that each malformed file fails with exactly one log
 * line naming the file, and that bytes after the 1 x 1 level are ignored.
 */
#include "rt/world/env_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/image/img.h"
#include "testing/temp_folder.h"
#include "testing/trace_lines.h"

namespace {

// Copies the value's bytes in the host's byte order, which is the file's little-endian order on a
// little-endian machine.
std::string int32_bytes(int32_t v) {
    std::string s(4, '\0');
    std::memcpy(s.data(), &v, 4);
    return s;
}

// A level of size n whose texel t of the level holds (base + t, 0, -1).
std::string level_bytes(int32_t n, float base) {
    std::string s = int32_bytes(n);
    // t runs on across the face boundaries, so face f, row r, column c gets base + f n n + r n +
    // c; for n = 4, face 5, row 3, column 1 that is base + 93.
    for (int32_t t = 0; t < 6 * n * n; ++t) {
        const float texel[3] = {base + float(t), 0, -1};
        s.append(reinterpret_cast<const char*>(texel), sizeof texel);
    }
    return s;
}

class EnvFile : public temp_folder_test {
protected:
    // Only the 27 text bytes; the array's terminating zero is left out, as the format requires.
    std::string header = std::string(env_file_magic, env_file_magic_size);
};

TEST_F(EnvFile, LevelsLandInTheirMipsFaceAfterFace) {
    const std::string path = write("a.environment", header + level_bytes(4, 0) + level_bytes(2, 1000) +
                                                        level_bytes(1, 2000));
    img_c cube;
    trace_lines_c log;
    ASSERT_TRUE(env_file_read(path.c_str(), cube, &log)) << log.text();
    EXPECT_EQ(cube.w(), 4);
    EXPECT_EQ(cube.depth, 0);
    EXPECT_EQ(cube.mip_count, 3);
    EXPECT_EQ(cube.format, OZMSDK_IMG_FORMAT_RGB32F);
    // The levels lie back to back in the buffer: level 0 takes 6 x 16 = 96 texels, level 1 the
    // next 24, and level 2 begins at texel 120.
    const float* f = reinterpret_cast<const float*>(cube.buf());
    // Face 5, row 3, column 1 of level 0: texel 5 * 16 + 3 * 4 + 1.
    EXPECT_EQ(f[(5 * 16 + 13) * 3], 93.0f);
    EXPECT_EQ(f[(5 * 16 + 13) * 3 + 2], -1.0f);
    EXPECT_EQ(f[96 * 3], 1000.0f);             // level 1 starts after 6 x 16 texels
    EXPECT_EQ(f[(96 + 23) * 3], 1023.0f);      // its last texel
    EXPECT_EQ(f[(96 + 24 + 5) * 3], 2005.0f);  // face 5 of the 1 x 1 level
}

TEST_F(EnvFile, AFirstLevelAloneLeavesTheSmallerLevelsBlack) {
    const std::string path = write("one.environment", header + level_bytes(2, 1));
    img_c cube;
    ASSERT_TRUE(env_file_read(path.c_str(), cube, nullptr));
    ASSERT_EQ(cube.mip_count, 2);
    // Level 1 starts after level 0's 6 x 4 texels of three floats, which is 72 floats.
    const float* level1 = reinterpret_cast<const float*>(cube.buf()) + 6 * 4 * 3;
    for (int i = 0; i < 6 * 3; ++i) EXPECT_EQ(level1[i], 0.0f) << i;
    // Index -3 is the red of level 0's last texel, number 23, so base 1 + 23 = 24.
    EXPECT_EQ(level1[-3], 24.0f);  // the last texel of level 0
}

// Every case must fail, leave the cube without a buffer and log exactly one line that contains the
// file's name.
TEST_F(EnvFile, MalformedFilesFailWithAnError) {
    const std::string level2 = level_bytes(2, 0);
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"header only", header},
        {"size 0", header + int32_bytes(0)},
        {"negative size", header + int32_bytes(-4) + level2},
        {"size above the cap", header + int32_bytes(env_file_max_size + 1) + std::string(4096, '\0')},
        {"level cut short", header + level2.substr(0, level2.size() - 1)},
        {"second level not half", header + level_bytes(4, 0) + level_bytes(4, 0)},
        {"second level grows", header + level2 + level_bytes(4, 0)},
        {"size field cut short", header + level2 + "\x01\x00"},
        {"no header", std::string("OZM")},
    };
    // Every case writes to the same name, so each one overwrites the file left by the case before.
    for (const auto& c : cases) {
        const std::string path = write("bad.environment", c.bytes);
        img_c cube;
        trace_lines_c log;
        EXPECT_FALSE(env_file_read(path.c_str(), cube, &log)) << c.what;
        EXPECT_EQ(cube.buf(), nullptr) << c.what;
        ASSERT_EQ(log.lines.size(), 1u) << c.what;
        EXPECT_NE(log.lines[0].find("bad.environment"), std::string::npos) << log.lines[0];
    }
    img_c cube;
    trace_lines_c log;
    // A file that does not exist also fails with exactly one log line.
    EXPECT_FALSE(env_file_read(at("missing.environment").c_str(), cube, &log));
    EXPECT_EQ(log.lines.size(), 1u);
}

TEST_F(EnvFile, BytesAfterTheOneTexelLevelAreIgnored) {
    // The 1 x 1 level holds six texels, 7 to 12, one per face. Reading stops after it, so "junk"
    // is never read. Face 5's red is float 15, which holds 12.
    const std::string path = write("tail.environment", header + level_bytes(1, 7) + "junk");
    img_c cube;
    ASSERT_TRUE(env_file_read(path.c_str(), cube, nullptr));
    EXPECT_EQ(reinterpret_cast<const float*>(cube.buf())[3 * 5], 12.0f);
}

}  // namespace
