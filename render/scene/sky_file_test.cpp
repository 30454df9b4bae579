/*
 * Tests how lvx_sky_c writes and reads its inic group, both alone and as a whole atmosphere file
 * in a temporary folder. group_text captures what save_group writes. before_thumbnail cuts the
 * text where the thumbnail's ditherDef group starts, so exact comparisons cover only the blocks.
 * The cases cover which rows are written, a full round trip and files that lack groups or rows.
 * They also cover extreme ints and loads and saves that fail.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "foundation/inic/inic.h"
#include "render/scene/sky.h"
#include "testing/failing_save.h"
#include "testing/temp_folder.h"

namespace {

std::string group_text(const lvx_sky_c& sky, const char* name) {
    return captured_file_output([&](std::FILE* file) { EXPECT_TRUE(sky.save_group(file, name)); });
}

// Without a ditherDef line, find gives npos and substr returns the whole text.
std::string before_thumbnail(const std::string& text) { return text.substr(0, text.find("\tditherDef\n")); }

class SkyFile : public temp_folder_test {};

// Rows left at their defaults are not written, and whole blocks with no changed row are not
// written either.
TEST_F(SkyFile, ChangedRowsOnlyWithBlankLinesBetweenBlocks) {
    lvx_sky_c sky;
    sky.blocks[SKY_BLOCK_EARTH].set_int(SKY_LATDEG, 10);
    sky.blocks[SKY_BLOCK_GAS].set_int(SKY_TURBIDITY, 45);
    const std::string text = group_text(sky, "skyDef");
    EXPECT_EQ(before_thumbnail(text),
              "skyDef\n{\n\ttype sky\n\n"
              "\tearthDef\n\t{\n\t\tlatdeg 10\n\t}\n\n"
              "\tgasDef\n\t{\n\t\tturbidity 45\n\t}\n\n");
    // The thumbnail follows the blocks as a ditherDef group whose first row is pal.
    EXPECT_NE(text.find("\tditherDef\n\t{\n\t\tpal"), std::string::npos);
    EXPECT_TRUE(text.ends_with("\t}\n}\n\n"));
}

TEST_F(SkyFile, DefaultSkyWritesTheTypeAndTheThumbnailOnly) {
    lvx_sky_c sky;
    const std::string text = group_text(sky, "atmosphereDef");
    EXPECT_EQ(before_thumbnail(text), "atmosphereDef\n{\n\ttype sky\n\n");
}

// The camera block, written last here, closes with a lone tab brace line, while every earlier
// block is followed by a blank line.
TEST_F(SkyFile, TimestepIsWrittenWithFiveDecimalsAndTheLastBlockHasNoBlankLine) {
    lvx_sky_c sky;
    sky.blocks[SKY_BLOCK_ANIMATION].set_float(SKY_TIMESTEP, 7.5f);
    sky.blocks[SKY_BLOCK_CAMERA].set_int(SKY_ZOOM, 60);
    EXPECT_EQ(before_thumbnail(group_text(sky, "skyDef")),
              "skyDef\n{\n\ttype sky\n\n"
              "\tanimationDef\n\t{\n\t\ttimestep 7.50000\n\t}\n\n"
              "\tcameraDef\n\t{\n\t\tzoom 60\n\t}\n");
}

// save writes the banner, a blank line, the version line and another blank line before the group
// itself.
TEST_F(SkyFile, AtmosphereFileTextForTheExample) {
    lvx_sky_c sky;
    sky.blocks[SKY_BLOCK_EARTH].set_int(SKY_LATDEG, 10);
    sky.blocks[SKY_BLOCK_GAS].set_int(SKY_TURBIDITY, 45);
    ASSERT_TRUE(sky.save(at("example.sky").c_str()));
    const std::string text = without_cr(read("example.sky"));
    EXPECT_EQ(before_thumbnail(text),
              "/////////////////////////////\n"
              "//        LUMIVEXON        //\n"
              "//        Quorvane         //\n"
              "//-------------------------//\n"
              "//     www.example.com     //\n"
              "/////////////////////////////\n"
              "\n"
              "SKYVersion 256\n"
              "\n"
              "skyDef\n{\n\ttype sky\n\n"
              "\tearthDef\n\t{\n\t\tlatdeg 10\n\t}\n\n"
              "\tgasDef\n\t{\n\t\tturbidity 45\n\t}\n\n");
    EXPECT_TRUE(text.ends_with("\t}\n}\n\n"));
    // The banner is six lines of 29 characters plus a newline, so 6 * 30 characters span it and
    // each line's length is checked.
    for (size_t start = 0, end; start < 6 * 30; start = end + 1) {
        end = text.find('\n', start);
        EXPECT_EQ(end - start, 29u) << "banner line at " << start;
    }
}

TEST_F(SkyFile, RoundTripGivesTheSavedSky) {
    lvx_sky_c saved;
    // Each row is block, value index and int.
    const int32_t changes[][3] = {
        {SKY_BLOCK_EARTH, SKY_LATDEG, 51},   {SKY_BLOCK_EARTH, SKY_LNGMIN, 7},  {SKY_BLOCK_EARTH, SKY_HEADING, -30},
        {SKY_BLOCK_SUN, SKY_SUN_USE, 0},     {SKY_BLOCK_SUN, SKY_YEAR, 2031},   {SKY_BLOCK_SUN, SKY_GMT, -5},
        {SKY_BLOCK_SUN, SKY_BLENDING, 7},    {SKY_BLOCK_MOON, SKY_MOON_USE, 1}, {SKY_BLOCK_GAS, SKY_AEROSOL, 3},
        {SKY_BLOCK_PREVIEW, SKY_EXPOSURE, 350}, {SKY_BLOCK_ANIMATION, SKY_USE_TIMESTEP, 1},
        {SKY_BLOCK_CAMERA, SKY_TILT, 40},
    };
    for (const auto& c : changes) saved.blocks[c[0]].set_int(c[1], c[2]);
    saved.blocks[SKY_BLOCK_ANIMATION].set_float(SKY_TIMESTEP, 0.25f);
    // Four differently coloured quarters, split at x 100 and y 50, so a thumbnail that came back
    // blank or shifted would not compare equal.
    for (int y = 0; y < saved.preview.h(); ++y) {
        for (int x = 0; x < saved.preview.w(); ++x) {
            uint8_t* p = saved.preview.pixel_at(x, y);
            p[0] = uint8_t(x < 100 ? 200 : 20);
            p[1] = uint8_t(y < 50 ? 30 : 160);
            p[2] = 90;
        }
    }
    // Computes saved's outputs such as sun_azimuth, which the loaded copy only gets from set_frame
    // below.
    saved.update();
    ASSERT_TRUE(saved.save(at("round.sky").c_str()));

    lvx_sky_c loaded;
    ASSERT_TRUE(loaded.load(at("round.sky").c_str()));
    for (int b = 0; b < SKY_BLOCK_COUNT; ++b) {
        for (int i = 0; i < saved.blocks[b].value_count(); ++i) {
            // Compared through get_float, so int and float rows alike are checked; a failure names
            // the block and the row.
            EXPECT_EQ(loaded.blocks[b].get_float(i), saved.blocks[b].get_float(i))
                << saved.blocks[b].name << " " << saved.blocks[b].value(i)->name;
        }
    }
    EXPECT_EQ(loaded.preview.byte_size(0, 1), saved.preview.byte_size(0, 1));
    EXPECT_EQ(std::memcmp(loaded.preview.buf(), saved.preview.buf(), size_t(saved.preview.byte_size(0, 1))), 0);
    // Loading leaves the outputs to the caller's update.
    EXPECT_NE(loaded.sun_azimuth, saved.sun_azimuth);
    loaded.set_frame(0);
    EXPECT_EQ(loaded.sun_azimuth, saved.sun_azimuth);
}

// A group that is absent from the file keeps the sky's value, as does a missing thumbnail. Row
// names match regardless of case, unknown rows are ignored, and so are the leading comment and the
// type line.
TEST_F(SkyFile, MissingBlockGroupsAndThumbnailKeepWhatTheSkyHad) {
    lvx_sky_c sky;
    sky.blocks[SKY_BLOCK_CAMERA].set_int(SKY_PAN, 200);
    sky.blocks[SKY_BLOCK_SUN].set_int(SKY_HOUR, 9);  // present group, missing row: back to default
    sky.preview.pixel_at(3, 4)[1] = 77;
    const std::string path = write("plain.sky",
                                   "// a hand-written sky\n"
                                   "skyDef\n{\n"
                                   "\ttype clouds\n"
                                   "\tearthDef\n\t{\n\t\tLATDEG 12\n\t\tunknown_row 3\n\t}\n"
                                   "\tsunDef\n\t{\n\t\tday 2\n\t}\n"
                                   "\tweatherDef\n\t{\n\t\train 1\n\t}\n"
                                   "}\n");
    ASSERT_TRUE(sky.load(path.c_str()));
    EXPECT_EQ(sky.blocks[SKY_BLOCK_EARTH].get_int(SKY_LATDEG), 12);
    EXPECT_EQ(sky.blocks[SKY_BLOCK_SUN].get_int(SKY_DAY), 2);
    // 14 is the default hour that a row missing from a present group falls back to.
    EXPECT_EQ(sky.blocks[SKY_BLOCK_SUN].get_int(SKY_HOUR), 14);
    EXPECT_EQ(sky.blocks[SKY_BLOCK_CAMERA].get_int(SKY_PAN), 200);
    EXPECT_EQ(sky.preview.pixel_at(3, 4)[1], 77);
}

// load_group takes the group as given, without checking that its type line says sky.
TEST_F(SkyFile, SceneGroupLoadsWhateverItsTypeLine) {
    const std::string path = write("scene.lvx", "atmosphereDef\n{\n\ttype weather\n\tgasDef\n\t{\n\t\taerosol 5\n\t}\n}\n");
    inic_c text;
    ASSERT_TRUE(text.load(path.c_str()));
    lvx_sky_c sky;
    ASSERT_TRUE(sky.load_group(text.root.get_group("atmosphereDef", 0)));
    EXPECT_EQ(sky.blocks[SKY_BLOCK_GAS].get_int(SKY_AEROSOL), 5);
}

TEST_F(SkyFile, RowsFarOutsideTheirRangesGiveASky) {
    // Nothing clamps a file's ints: the place and the clock are formed in
    // wide arithmetic, and the sky is still complete.
    const std::string path = write("far.sky",
                                   "skyDef\n{\n\tearthDef\n\t{\n\t\tlatdeg 40000000\n\t\tlatmin 2147483647\n"
                                   "\t\tlngdeg -2147483647\n\t\tlngmin 2147483647\n\t\theading 2147483647\n\t}\n"
                                   "\tsunDef\n\t{\n\t\tyear 2147483647\n\t\tmonth -2147483647\n\t\tday 2147483647\n"
                                   "\t\tgmt -2147483647\n\t\thour 2147483647\n\t\tminute 2147483647\n\t}\n}\n");
    lvx_sky_c sky;
    ASSERT_TRUE(sky.load(path.c_str()));
    sky.update();
    EXPECT_EQ(sky.blocks[SKY_BLOCK_EARTH].get_int(SKY_LATDEG), 40000000);
    // Latitude counts minutes: 60 * 40000000 + 2147483647 = 2402147483647 minutes, beyond int32.
    // Multiplying by pi / 10800, which is one minute in radians, gives radians.
    EXPECT_FLOAT_EQ(sky.latitude(), float(2400000000.0 + 2147483647.0) * 3.1415927f / 10800.0f);
    // Degrees times 60 plus minutes: -60 * 2147483647 - 2147483647 = -61 * 2147483647 minutes.
    EXPECT_FLOAT_EQ(sky.longitude(), float(-60.0 * 2147483647.0 - 2147483647.0) * 3.1415927f / 10800.0f);
    EXPECT_TRUE(std::isfinite(sky.sun_zenith));
    EXPECT_TRUE(std::isfinite(sky.moon_zenith));
}

// Comments only, an unclosed group, a skyDef without braces and a missing file each make load
// return false while latdeg stays 33.
TEST_F(SkyFile, FailuresLeaveTheSkyAlone) {
    lvx_sky_c sky;
    sky.blocks[SKY_BLOCK_EARTH].set_int(SKY_LATDEG, 33);
    const std::string comments = write("comments.sky", "// nothing\n/* but comments */\n");
    const std::string broken = write("broken.sky", "skyDef\n{\n\tearthDef\n\t{\n\t\tlatdeg 1\n");
    const std::string bare = write("bare.sky", "skyDef 3\n");
    for (const std::string& path : {comments, broken, bare, at("missing.sky")}) {
        EXPECT_FALSE(sky.load(path.c_str())) << path;
        EXPECT_EQ(sky.blocks[SKY_BLOCK_EARTH].get_int(SKY_LATDEG), 33) << path;
    }
    EXPECT_FALSE(sky.save(at("no/such/folder/x.sky").c_str()));
}

// why receives save.reason() when the write or the commit fails. The size-limit check outside
// Windows compares the returned reason text.
TEST_F(SkyFile, AFailedSaveKeepsTheOldFile) {
    lvx_sky_c sky;
    const std::string path = at("sky.sky");
    str_c why;
    expect_failed_saves_keep_the_old_file(path, [&] { return sky.save(path.c_str(), &why); });
    EXPECT_EQ(std::string(why.c_str()), "the file could not be written (" + failing_write_words() + ")");
#ifndef _WIN32
    expect_a_file_size_limit_named([&] {
        str_c reason;
        return std::string(sky.save(path.c_str(), &reason) ? "saved" : reason.c_str());
    });
#endif
}

}  // namespace
