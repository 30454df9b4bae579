/*
 * Tests the bitmap submap through its "image" block (block 2): typing or setting "Path", loading,
 * reloading and refusing files, the 64 x 64 placeholder, sampling modes and interpolation, copies
 * that share pixels, and path rewriting for folders and archives. Each test runs in a fresh
 * temporary folder from temp_folder_test, where images are written with img_c::save and then read
 * by the submap. type_path acts like an edit of the control: it sets the text and then notifies
 * the submap. Where a test only calls set_text, it follows with load, expand_path or set_folder
 * when it needs the image.
 */
#include "render/material/submap_bitmap.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "render/material/bitmap_image.h"
#include "render/material/bitmap_path.h"
#include "render/material/map.h"
#include "render/material/map_editor.h"
#include "render/material/map_places.h"
#include "render/material/rgb_spectrum.h"
#include "render/material/procedural_testing.h"
#include "testing/temp_folder.h"
#include "testing/trace_lines.h"

namespace {

// Stands in for the editor so tests can count preview updates and see which file was refused and
// why; refused and reasons keep only the latest call.
class preview_counting_editor_c : public map_editor_c {
public:
    void update_preview() override { ++previews; }
    void refuse_image(const char* path, const char* why) override {
        refused = path;
        reasons = why;
    }
    int previews = 0;
    std::string refused, reasons;
};

#ifdef _WIN32
// Platform path separator, used to build the relative path rebase_path is expected to write.
constexpr char separator = '\\';
#else
constexpr char separator = '/';
#endif

class BitmapSubmap : public temp_folder_test {
protected:
    // A 2 x 1 RGB8 file: red then blue.
    std::string red_blue(const std::string& name) {
        img_c image(2, 1, OZMSDK_IMG_FORMAT_RGB8, 1, 1, nullptr);
        // Bytes in RGB order, one pixel after the other: (255, 0, 0) then (0, 0, 255).
        const uint8_t pixels[6] = {255, 0, 0, 0, 0, 255};
        std::memcpy(image.buffer, pixels, 6);
        EXPECT_TRUE(image.save(at(name).c_str(), 0));
        return at(name);
    }
    // Block 2 is the one named "image", holding "Path", the mode and the interpolation, as the
    // first test checks.
    pblock_c& image_block() { return bitmap.blocks[2]; }
    // "Path" typed into its control.
    void type_path(const std::string& path) {
        image_block().set_text(BITMAP_PATH, path.c_str());
        // The notify after the text is set makes the submap read the file, refuse it, or fall back
        // to the placeholder.
        bitmap.notify(&image_block(), BITMAP_PATH);
    }
    void expect_placeholder() {
        // Two samples at v 0.9 expect different colours, so a plain 64 x 64 RGB8 image would not
        // pass by chance.
        EXPECT_EQ(bitmap.get_width(), 64);
        EXPECT_EQ(bitmap.get_height(), 64);
        EXPECT_EQ(bitmap.get_format(), OZMSDK_IMG_FORMAT_RGB8);
        EXPECT_EQ(bitmap.get_max_luminance(), 1.0f);
        expect_color(evaluate_at(bitmap, 0.1, 0.9), 243 / 255.0f, 151 / 255.0f, 28 / 255.0f);
        expect_color(evaluate_at(bitmap, 0.4, 0.9), 16 / 255.0f, 16 / 255.0f, 16 / 255.0f);
    }

    lvx_submap_bitmap_c bitmap;
    trace_lines_c log;
};

TEST_F(BitmapSubmap, NewBitmapShowsThePlaceholder) {
    EXPECT_EQ(bitmap.type_id(), SUBMAP_BITMAP);
    EXPECT_EQ(bitmap.block_count(), 3);
    EXPECT_STREQ(image_block().name, "image");
    EXPECT_STREQ(image_block().description, "Bitmap resource");
    EXPECT_EQ(image_block().value(BITMAP_PATH)->ctrl, PBLOCK_CTRL_PICK_OPEN);
    EXPECT_STREQ(image_block().value(BITMAP_MODE_VALUE)->list_texts[3], "Local normal map");
    EXPECT_STREQ(image_block().value(BITMAP_INTERPOLATION)->list_texts[1], "No interpolation");
    EXPECT_STREQ(bitmap.get_display_name().c_str(), "Bitmap");
    EXPECT_FALSE(bitmap.is_normal_map());
    expect_placeholder();
    EXPECT_FALSE(bitmap.load()) << "nothing to load";
}

TEST_F(BitmapSubmap, TypedPathLoads) {
    preview_counting_editor_c editor;
    bitmap.editor = &editor;
    // Each newly read image takes a larger id, so the id shows whether a file was read.
    const int32_t id = bitmap.id;
    type_path(red_blue("Red Blue.png"));
    EXPECT_GT(bitmap.id, id) << "a new image, a new id";
    // One preview update per typed path: this one, then the emptied path below makes two.
    EXPECT_EQ(editor.previews, 1);
    EXPECT_EQ(bitmap.get_width(), 2);
    EXPECT_STREQ(bitmap.get_display_name().c_str(), "Red Blue.png");
    // Nearest sampling over a 2 x 1 image: u 0.25 lands in the red pixel and u 0.75 in the blue
    // one.
    image_block().set_int(BITMAP_INTERPOLATION, BITMAP_NEAREST);
    expect_color(evaluate_at(bitmap, 0.25, 0.5), 1, 0, 0);
    expect_color(evaluate_at(bitmap, 0.75, 0.5), 0, 0, 1);
    image_block().set_int(BITMAP_INTERPOLATION, BITMAP_BILINEAR);
    // Bilinear sampling at u 0.25 is expected to give an even blend of the two pixels: 0.5 red,
    // 0.5 blue.
    expect_color(evaluate_at(bitmap, 0.25, 0.5), 0.5f, 0, 0.5f);

    // Emptied by hand: the placeholder.
    type_path("");
    EXPECT_EQ(editor.previews, 2);
    expect_placeholder();
    EXPECT_STREQ(bitmap.get_display_name().c_str(), "Bitmap");
}

// A file that does not load leaves the path and the image that were there,
// and the editor and the log hear why.
TEST_F(BitmapSubmap, PickedFileThatDoesNotLoadKeepsWhatWasThere) {
    preview_counting_editor_c editor;
    bitmap.editor = &editor;
    const std::string good = red_blue("good.png");
    struct case_t {
        const char* what;
        std::string path;
    } cases[] = {
        {"missing", at("missing.png")},
        {"not an image", write("notes.png", "these are no pixels")},
    };
    for (const case_t& c : cases) {
        // Each case starts from the good file loaded, so what remains can be checked against a
        // known image and id.
        type_path(good);
        const int32_t id = bitmap.id;
        editor.refused.clear();
        log.warning_count = 0;
        // The default log is set only around the bad path, so the warnings counted come from that
        // load alone.
        bitmap_set_default_log(&log);
        type_path(c.path);
        bitmap_set_default_log(nullptr);
        // The text is back to the good path, not left as the refused one.
        EXPECT_EQ(std::string(image_block().text(BITMAP_PATH)), good) << c.what;
        EXPECT_EQ(bitmap.get_width(), 2) << c.what;
        EXPECT_TRUE(bitmap.loaded) << c.what;
        EXPECT_EQ(bitmap.id, id) << c.what << ": the same image";
        EXPECT_EQ(editor.refused, c.path) << c.what;
        EXPECT_FALSE(editor.reasons.empty()) << c.what;
        EXPECT_GE(log.warning_count, 1) << c.what;
    }
}

TEST_F(BitmapSubmap, ModesAndFloatImages) {
    img_c hdr(1, 1, OZMSDK_IMG_FORMAT_RGB32F, 1, 1, nullptr);
    const float sky[3] = {8, 4, 2};
    std::memcpy(hdr.buffer, sky, sizeof sky);
    ASSERT_TRUE(hdr.save(at("sky.hdr").c_str(), 0));
    ASSERT_TRUE(bitmap.load_image(at("sky.hdr").c_str()));
    // The maximum luminance here follows the brightest channel, 8, and samples come back scaled by
    // it: (8, 4, 2) / 8 = (1, 0.5, 0.25).
    EXPECT_NEAR(bitmap.get_max_luminance(), 8, 0.05);
    EXPECT_EQ(bitmap.get_format(), OZMSDK_IMG_FORMAT_RGB32F);
    expect_color(evaluate_at(bitmap, 0.5, 0.5), 1, 0.5f, 0.25f, 0.01f);
    expect_grey(evaluate_at(bitmap, 0.5, 0.5, nullptr, nullptr, nullptr, true), 0.5f, 0.01f);  // scalar: green
    image_block().set_int(BITMAP_MODE_VALUE, BITMAP_MODE_ALPHA);
    expect_grey(evaluate_at(bitmap, 0.5, 0.5), 0);  // no alpha channel: black
    image_block().set_int(BITMAP_MODE_VALUE, BITMAP_MODE_NORMAL_MAP);
    EXPECT_TRUE(bitmap.is_normal_map());
}

TEST_F(BitmapSubmap, ColourMapsScaleNormalisedImagesBackUp) {
    img_c hdr(1, 1, OZMSDK_IMG_FORMAT_RGB32F, 1, 1, nullptr);
    const float sky[3] = {8, 4, 2};
    std::memcpy(hdr.buffer, sky, sizeof sky);
    ASSERT_TRUE(hdr.save(at("sky.hdr").c_str(), 0));
    // The map's submap gets its path without a notify and is loaded explicitly.
    lvx_map_c map(MAP_KIND_COLOR);
    map.submap->blocks[2].set_text(BITMAP_PATH, at("sky.hdr").c_str());
    ASSERT_TRUE(map.submap->load());
    spectrum_t spectrum, expected;
    const double uv[2] = {0.5, 0.5};
    // The map scales the normalised sample (1, 0.5, 0.25) back up, so its spectrum matches the raw
    // (8, 4, 2).
    map.sample_spectrum(nullptr, nullptr, nullptr, uv, spectrum);
    color3_t bright{{8, 4, 2}};
    rgb_to_spectrum(expected, bright, true);
    for (int band = 0; band < spectrum_bands; ++band) EXPECT_NEAR(spectrum[band], expected[band], 0.05) << band;

    // An 8-bit grey of 128 is display-encoded: about 0.22 in every band.
    img_c grey(1, 1, OZMSDK_IMG_FORMAT_R8, 1, 1, nullptr);
    grey.buffer[0] = 128;
    ASSERT_TRUE(grey.save(at("grey.png").c_str(), 0));
    map.submap->blocks[2].set_text(BITMAP_PATH, at("grey.png").c_str());
    ASSERT_TRUE(map.submap->load());
    map.sample_spectrum(nullptr, nullptr, nullptr, uv, spectrum);
    // 128 / 255 decoded with the sRGB curve is about 0.216, within 0.005 of 0.22.
    for (int band = 0; band < spectrum_bands; ++band) EXPECT_NEAR(spectrum[band], 0.22, 0.005) << band;
}

TEST_F(BitmapSubmap, LoadReadsThePathAndReloadReadsItAgain) {
    const std::string path = red_blue("a.png");
    image_block().set_text(BITMAP_PATH, path.c_str());
    EXPECT_TRUE(bitmap.load());
    EXPECT_EQ(bitmap.get_width(), 2);

    img_c wider(4, 2, OZMSDK_IMG_FORMAT_RGB8, 1, 1, nullptr);
    // The same file is overwritten with a 4 x 2 image; reload reads the path again rather than
    // keeping the 2 x 1 image.
    ASSERT_TRUE(wider.save(path.c_str(), 0));
    bitmap.reload();
    EXPECT_EQ(bitmap.get_width(), 4);
    EXPECT_EQ(bitmap.get_height(), 2);
}

TEST_F(BitmapSubmap, CopyTakesTheImageTheLuminanceAndTheValues) {
    img_c hdr(1, 1, OZMSDK_IMG_FORMAT_RGB32F, 1, 1, nullptr);
    const float sky[3] = {2, 1, 0};
    std::memcpy(hdr.buffer, sky, sizeof sky);
    ASSERT_TRUE(hdr.save(at("sky.hdr").c_str(), 0));
    type_path(at("sky.hdr"));
    // Grayscale mode is set after loading, so the copy must carry the block values as well as the
    // image.
    image_block().set_int(BITMAP_MODE_VALUE, BITMAP_MODE_GRAYSCALE);

    lvx_submap_bitmap_c copy;
    const int32_t id = copy.id;
    // The copy gets a fresh id, above its own and different from the source's, while sharing the
    // source's pixel buffer.
    copy.copy_from(bitmap);
    EXPECT_GT(copy.id, id);
    EXPECT_NE(copy.id, bitmap.id);
    EXPECT_NEAR(copy.get_max_luminance(), 2, 0.02);
    EXPECT_EQ(copy.get_format(), OZMSDK_IMG_FORMAT_RGB32F);
    EXPECT_EQ(copy.image().buf(), bitmap.image().buf()) << "the pixels shared, not copied";
    EXPECT_STREQ(copy.blocks[2].text(BITMAP_PATH), at("sky.hdr").c_str());
    EXPECT_EQ(copy.blocks[2].get_int(BITMAP_MODE_VALUE), BITMAP_MODE_GRAYSCALE);
    const color3_t a = evaluate_at(copy, 0.5, 0.5), b = evaluate_at(bitmap, 0.5, 0.5);
    expect_color(a, b[0], b[1], b[2]);

    // The original taking another file, or going, leaves the copy's image whole.
    lvx_submap_bitmap_c outliving;
    {
        // outliving is copied from a copy that is destroyed at the end of this block; its image
        // must survive that.
        lvx_submap_bitmap_c source;
        source.copy_from(bitmap);
        outliving.copy_from(source);
    }
    // bitmap now holds a 2 x 1 file; both copies must still show the 1 x 1 float pixel they took.
    type_path(red_blue("other.png"));
    ASSERT_EQ(bitmap.get_width(), 2);
    for (const lvx_submap_bitmap_c* kept : {&copy, &outliving}) {
        EXPECT_EQ(kept->get_width(), 1);
        EXPECT_EQ(kept->get_format(), OZMSDK_IMG_FORMAT_RGB32F);
        expect_color(evaluate_at(*kept, 0.5, 0.5), a[0], a[1], a[2]);
    }
}

TEST_F(BitmapSubmap, ExpandPathPutsRelativePathsBelowTheFolder) {
    std::filesystem::create_directories(root / "maps");
    red_blue("maps/wood.png");
    // A relative path written with a backslash, which must resolve below root on every platform.
    image_block().set_text(BITMAP_PATH, "maps\\wood.png");
    EXPECT_TRUE(bitmap.expand_path(root.string().c_str()));
    EXPECT_EQ(bitmap.get_width(), 2) << "and loaded";
    str_c expected;
    // The expected text is whatever bitmap_expand_path makes of the same inputs, so the platform's
    // form is not spelled out here.
    ASSERT_TRUE(bitmap_expand_path("maps\\wood.png", root.string().c_str(), expected));
    EXPECT_STREQ(image_block().text(BITMAP_PATH), expected.c_str());

    // A drive path, a UNC path and an empty path are not expanded: expand_path returns false and
    // the text stays.
    for (const char* kept : {"D:\\wood.jpg", "\\\\server\\wood.jpg", ""}) {
        image_block().set_text(BITMAP_PATH, kept);
        EXPECT_FALSE(bitmap.expand_path("C:\\scenes")) << kept;
        EXPECT_STREQ(image_block().text(BITMAP_PATH), kept);
    }
}

TEST_F(BitmapSubmap, RelocatesForTheArchiveAndBack) {
    image_block().set_text(BITMAP_PATH, "C:\\My Maps\\Oak-Bark.Old.jpg");
    std::vector<str_c> paths;
    bitmap.gather_paths(paths);
    ASSERT_EQ(paths.size(), 1u);
    EXPECT_STREQ(paths[0].c_str(), "C:\\My Maps\\Oak-Bark.Old.jpg");

    int32_t position = 0;
    // With false the path is rewritten for the archive: a maps/ folder and a lower-case name with
    // "-" and the inner "." turned to "_"; position moves past the one entry used.
    bitmap.relocate_paths(paths, position, false);
    EXPECT_STREQ(image_block().text(BITMAP_PATH), "maps/oak_bark_old.jpg");
    EXPECT_EQ(position, 1);
    position = 0;
    // With true the path is restored from the list at position, which again moves on by one.
    bitmap.relocate_paths(paths, position, true);
    EXPECT_STREQ(image_block().text(BITMAP_PATH), "C:\\My Maps\\Oak-Bark.Old.jpg");
    EXPECT_EQ(position, 1);

    // Position 1 is past the one-entry list: the text stays, yet position still advances to 2.
    bitmap.relocate_paths(paths, position, true);
    EXPECT_STREQ(image_block().text(BITMAP_PATH), "C:\\My Maps\\Oak-Bark.Old.jpg") << "past the list: unchanged";
    EXPECT_EQ(position, 2);

    paths.emplace_back("a\"b.png");
    position = 1;
    // The second entry restored at position 1 still has its double quote turned to "_", so
    // restoring also cleans the name.
    bitmap.relocate_paths(paths, position, true);
    EXPECT_STREQ(image_block().text(BITMAP_PATH), "a_b.png");
}

// A relative path is read from the submap's folder and stays as written;
// copies and a map's new kind keep the folder. A rebase for another folder
// rewrites the path to reach the same file from there, reading nothing.
TEST_F(BitmapSubmap, ARelativePathIsReadFromTheFolderAndRebasedForAnother) {
    std::filesystem::create_directories(root / "scene/maps");
    std::filesystem::create_directories(root / "other/deep");
    red_blue("scene/maps/wood.png");
    image_block().set_text(BITMAP_PATH, "maps\\wood.png");
    // set_folder reads the relative path from that folder without rewriting the text.
    bitmap.set_folder(at("scene").c_str());
    EXPECT_EQ(bitmap.get_width(), 2) << "read from the folder";
    EXPECT_STREQ(image_block().text(BITMAP_PATH), "maps\\wood.png");

    lvx_map_c map(MAP_KIND_COLOR);
    // A copy into the map, and the map's change to a checker submap, both keep the folder.
    map.submap->copy_from(bitmap);
    EXPECT_STREQ(map.submap->folder.c_str(), at("scene").c_str());
    map.create_submap(SUBMAP_CHECKER);
    EXPECT_STREQ(map.submap->folder.c_str(), at("scene").c_str());

    const int32_t id = bitmap.id;
    // From other/deep the path climbs two levels and goes down to scene/maps; text and folder
    // change, while the image and id do not.
    bitmap.rebase_path(at("other/deep").c_str());
    str_c reached("..%c..%cscene%cmaps%cwood.png", separator, separator, separator, separator);
    EXPECT_STREQ(image_block().text(BITMAP_PATH), reached.c_str());
    EXPECT_STREQ(bitmap.folder.c_str(), at("other/deep").c_str());
    EXPECT_EQ(bitmap.id, id) << "nothing read";
    // A fresh submap given that text and folder reads the same 2 x 1 file, showing the path
    // reaches it.
    lvx_submap_bitmap_c there;
    there.blocks[SUBMAP_BLOCK_KIND].set_text(BITMAP_PATH, reached.c_str());
    there.set_folder(at("other/deep").c_str());
    EXPECT_EQ(there.get_width(), 2) << "the same file from there";
}

// A way from the new folder longer than "Path" holds writes the file whole;
// a file too long for that as well stays named from the old folder, and the
// save hears of it.
TEST_F(BitmapSubmap, APathTooLongToRebaseIsWrittenWholeOrLeftWithAWarning) {
    const std::string scene = at("scene"), sep(1, separator);
    std::string deep = scene;  // too far below to climb back within a path
    // 400 nested "d" folders would need 400 ".." parts to climb back, more than "Path" can hold,
    // so the file is written whole from scene.
    for (int i = 0; i < 400; ++i) deep += sep + "d";
    // 1015 x's plus ".png" is 1019 characters; with scene in front it cannot be written whole, so
    // it stays named from scene.
    const std::string long_name = std::string(1015, 'x') + ".png";
    const struct {
        const char* what;
        std::string path, to, written;
        bool rebased;
    } cases[] = {
        {"a way too long", "maps" + sep + "wood.png", deep, scene + sep + "maps" + sep + "wood.png", true},
        {"a file too long", long_name, at("other"), long_name, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        lvx_map_c map(MAP_KIND_COLOR);
        map.create_submap(SUBMAP_BITMAP);
        ASSERT_TRUE(map.submap->blocks[SUBMAP_BLOCK_KIND].set_text(BITMAP_PATH, c.path.c_str()));
        map.submap->folder.set(scene.c_str());
        trace_lines_c log;
        map_places_c places;
        // The rebase goes through map_places_c with its own log, so the warning text can be
        // searched.
        places.rebase(map, c.to.c_str(), &log);
        places.forget();
        EXPECT_STREQ(map.submap->blocks[SUBMAP_BLOCK_KIND].text(BITMAP_PATH), c.written.c_str());
        // The folder moves to the target only when the path was rewritten; otherwise it stays at
        // scene.
        EXPECT_STREQ(map.submap->folder.c_str(), (c.rebased ? c.to : scene).c_str());
        EXPECT_EQ(log.text().find("is too long to be written: the file names it from " + scene) != std::string::npos,
                  !c.rebased)
            << log.text();
    }
}

}  // namespace
