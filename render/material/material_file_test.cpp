/*
 * Tests writing and reading material files on disk: exact saved text, which block groups are
 * written, round trips, how layers come from the type word, failed loads and saves, bitmap path
 * expansion and reading the thumbnail alone. Each test works in the temp folder that
 * `temp_folder_test` provides, reaching files through `at`, `read` and `write`. Most checks save
 * through the fixture's `saved`, which also expects the save to return 1, and then compare the
 * text or load it back. Expected text uses LF, so it is stripped with `without_cr` or given CRs
 * with `with_crlf` wherever the platform's line endings could differ.
 */
#include "render/material/material.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/inic/inic.h"
#include "foundation/path.h"
#include "render/material/layer_basic.h"
#include "render/material/layer_emitter.h"
#include "render/material/map.h"
#include "render/material/material_testing.h"
#include "render/material/submap_bitmap.h"
#include "testing/failing_save.h"
#include "testing/temp_folder.h"
#include "testing/test_data_dir.h"

namespace {

// Puts a CR before every LF, so "a\nb" becomes "a\r\nb"; an existing CR is kept, so "\r\n" would
// become "\r\r\n".
std::string with_crlf(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

// Turns the map on or off through its factor block and stores the path in its submap's kind block;
// the submap must exist, since it is dereferenced.
void set_bitmap(lvx_map_c& map, const char* path, bool active) {
    map.factor_block.set_int(MAP_ACTIVE, active ? 1 : 0);
    map.submap->blocks[SUBMAP_BLOCK_KIND].set_text(BITMAP_PATH, path);
}

const char* name_of(const material_c& material) { return material.blocks[MATERIAL_BLOCK_PARAMS].text(PARAMS_NAME); }

// Type ids in layer order, so whole layer stacks can be compared with one EXPECT_EQ.
std::vector<int32_t> layer_types(const material_c& material) {
    std::vector<int32_t> types;
    for (int32_t i = 0; i < material.layer_count(); ++i) types.push_back(material.layer(i)->type_id());
    return types;
}

// A material file around the given lines of its group.
std::string material_text(const std::string& body) {
    // The version line is 14 characters before its newline, which is why the layer tests take
    // substr(14) to drop it and keep the blank lines.
    return "LXMVersion 256\n\nmaterialDef\n{\n\ttype layered\n\n" + body + "}\n";
}

class MaterialFile : public temp_folder_test {
protected:
    // Uses EXPECT rather than ASSERT, so a failed save is reported and the test still compares
    // whatever was read back.
    std::string saved(material_c& m, const char* name = "m.lxm") {
        EXPECT_EQ(m.save(at(name).c_str()), 1);
        return read(name);
    }

    material_c material;
};

TEST_F(MaterialFile, SavesADefaultMaterialWithOneBasicLayerExactly) {
    material.add_layer(LAYER_BASIC);
    // The reference file is kept with LF endings, and the check that it is not empty stops a
    // missing data file from passing as an empty save.
    const std::string expected = without_cr(read_file_bytes(std::string(lvx_test_data_dir) + "/material/basic_layer.lxm"));
    ASSERT_FALSE(expected.empty());
#ifdef _WIN32
    EXPECT_EQ(saved(material), with_crlf(expected));
#else
    EXPECT_EQ(saved(material), expected);
#endif
}

// Each case edits a fresh material, saves it and checks whether a group header appears. The
// leading tabs tell a material-level group (one tab) from one inside a layer (two tabs).
TEST_F(MaterialFile, BlocksAtTheirDefaultsAreLeftOut) {
    struct case_t {
        const char* what;
        void (*edit)(material_c&);
        const char* group;
        bool written;
    };
    const case_t cases[] = {
        {"defaults", [](material_c&) {}, "\tozmDef\n", false},
        {"defaults", [](material_c&) {}, "\tpreviewDef\n", false},
        {"ozm edited", [](material_c& m) { m.blocks[MATERIAL_BLOCK_OZM].set_int(OZM_ACCURACY, 40); },
         "\tozmDef\n\t{\n\t\taccuracy 40\n\t}\n", true},
        {"preview edited", [](material_c& m) { m.blocks[MATERIAL_BLOCK_PREVIEW].set_int(PREVIEW_PASSES, 50); },
         "\tpreviewDef\n\t{\n\t\tpasses 50\n\t}\n", true},
        {"emitter at default power", [](material_c& m) { m.add_layer(LAYER_EMITTER); }, "\t\temissionDef\n", false},
        {"emitter power edited",
         [](material_c& m) {
             m.layer(m.add_layer(LAYER_EMITTER))->blocks[EMITTER_BLOCK_EMISSION].set_float(EMISSION_INTENSITY, 250);
         },
         "\t\temissionDef\n\t\t{\n\t\t\tintensity 250.00000\n\t\t}\n", true},
    };
    for (const case_t& c : cases) {
        material_c m;
        // A new material per case keeps one case's edit from leaking into the next one's check.
        c.edit(m);
        const std::string text = without_cr(saved(m));
        EXPECT_EQ(text.find(c.group) != std::string::npos, c.written) << c.what << ": " << c.group;
        // Custom rows always give the first three blocks a group.
        EXPECT_NE(text.find("\tparamsDef\n"), std::string::npos);
        EXPECT_NE(text.find("\tdisplacementDef\n"), std::string::npos);
        EXPECT_NE(text.find("\ttoonDef\n"), std::string::npos);
    }
}

TEST_F(MaterialFile, TheGroupInsideOtherFilesIsTheFileWithoutItsHeader) {
    material.add_layer(LAYER_GROUP);
    material.add_layer(LAYER_EMITTER);
    const std::string file = without_cr(saved(material));
    // write_group writes to any open FILE, and captured_file_output collects what it wrote so it
    // can be compared with the saved file.
    const std::string group = without_cr(captured_file_output([&](std::FILE* f) {
        EXPECT_EQ(material.write_group(f, "shaderDef"), 1);
    }));
    const size_t start = file.find("materialDef\n");
    ASSERT_NE(start, std::string::npos);
    // Cuts the file just after "materialDef" and puts the given group name in front. The header
    // comment block and version line are therefore the only things a saved file adds.
    EXPECT_EQ("shaderDef" + file.substr(start + std::strlen("materialDef")), group);
    EXPECT_TRUE(file.starts_with("/////////////////////////////\n//        LUMIVEXON        //\n"));
    EXPECT_NE(file.find("/////////////////////////////\n\nLXMVersion 256\n\nmaterialDef\n{\n\ttype layered\n\n"),
              std::string::npos);
    // Two blank lines separate consecutive layer groups, and one separates the last layer from the
    // dither group, which follows the layers.
    EXPECT_NE(file.find("\t}\n\n\n\tlayerDef\n\t{\n\t\ttype group\n\n"), std::string::npos);
    EXPECT_NE(file.find("\t}\n\n\n\tlayerDef\n\t{\n\t\ttype emitter\n\n"), std::string::npos);
    EXPECT_NE(file.find("\t}\n\n\tditherDef\n\t{\n\t\tpal 0 "), std::string::npos);
    EXPECT_TRUE(file.ends_with("\t}\n}\n\n"));
}

// Sets values in each material block, in three layer types, in maps and in the preview, so that a
// second save shows anything load dropped or changed.
TEST_F(MaterialFile, SaveLoadSaveGivesTheSameFile) {
    pblock_c& params = material.blocks[MATERIAL_BLOCK_PARAMS];
    params.set_text(PARAMS_NAME, "Brick");
    params.set_text(PARAMS_ALIAS, "Old brick");
    material.blocks[MATERIAL_BLOCK_TOON].set_float(TOON_SHININESS, 12.5f);
    material.blocks[MATERIAL_BLOCK_DISPLACEMENT].set_int(DISPLACEMENT_REFINE, 512);
    material.blocks[MATERIAL_BLOCK_OZM].set_int(OZM_RADMAP, 0);
    set_bitmap(map_of(params, PARAMS_OPACITY), "C:\\maps\\cut.png", true);
    material.add_layer(LAYER_GROUP);
    layer_c& basic = *material.layer(material.add_layer(LAYER_BASIC));
    basic.blocks[BASIC_BLOCK_ROUGHNESS].set_float(ROUGHNESS_ROUGHNESS, 30);
    basic.blocks[LAYER_BLOCK_BLENDING].set_int(BLENDING_WEIGHT, 40);
    set_bitmap(map_of(basic.blocks[BASIC_BLOCK_REFLECTANCE], REFLECTANCE_MAP0), "D:\\wood.jpg", true);
    material.layer(material.add_layer(LAYER_EMITTER))->blocks[EMITTER_BLOCK_EMISSION].set_int(EMISSION_UNITS, 0);
    static constexpr rgb8_t red{200, 10, 10}, blue{10, 10, 200};
    material.preview.fill_checker(&red, &blue, 19);

    const std::string first = saved(material, "a.lxm");
    material_c copy;
    // Load keeps the material's own name (see LoadKeepsTheNameReadGroupTakesTheFiles), so the copy
    // is given the same name beforehand or the second save would differ in that row.
    copy.blocks[MATERIAL_BLOCK_PARAMS].set_text(PARAMS_NAME, "Brick");
    ASSERT_EQ(copy.load(at("a.lxm").c_str()), 1);
    EXPECT_EQ(layer_types(copy), (std::vector<int32_t>{LAYER_GROUP, LAYER_BASIC, LAYER_EMITTER}));
    EXPECT_EQ(saved(copy, "b.lxm"), first);
    // The preview's pixels must survive the file exactly, not just the parameter text.
    EXPECT_EQ(std::memcmp(copy.preview.buf(), material.preview.buf(), size_t(material.preview.byte_size(0, 1))), 0);
}

TEST_F(MaterialFile, LayersFollowTheTypeWord) {
    struct case_t {
        const char* what;
        std::string file;
        std::vector<int32_t> layers;
    };
    const std::string emitter = "\tlayerDef\n\t{\n\t\ttype emitter\n\t}\n";
    const case_t cases[] = {
        {"no type", material_text("\tlayerDef\n\t{\n\t}\n"), {LAYER_BASIC}},
        {"capital", material_text("\tlayerDef\n\t{\n\t\ttype Emitter\n\t}\n\tlayerDef\n\t{\n\t\ttype GROUP\n\t}\n"),
         {LAYER_EMITTER, LAYER_GROUP}},
        {"unknown kind", material_text("\tlayerDef\n\t{\n\t\ttype velvet\n\t}\n"), {LAYER_BASIC}},
        {"quoted word", material_text("\tlayerDef\n\t{\n\t\ttype \"emitter\"\n\t}\n"), {LAYER_BASIC}},
        {"no layers", material_text(""), {}},
        {"other version", "LXMVersion 7" + material_text(emitter).substr(14), {LAYER_EMITTER}},
        {"no version", material_text(emitter).substr(14), {LAYER_EMITTER}},
        {"CR LF", with_crlf(material_text(emitter)), {LAYER_EMITTER}},
    };
    // Two basic layers are added before each load, so the "no layers" case ending with none shows
    // that load replaces the layer list rather than adding to it.
    for (const case_t& c : cases) {
        material_c m;
        m.add_layer(LAYER_BASIC);
        m.add_layer(LAYER_BASIC);
        ASSERT_EQ(m.load(write("m.lxm", c.file).c_str()), 1) << c.what;
        EXPECT_EQ(layer_types(m), c.layers) << c.what;
    }
}

TEST_F(MaterialFile, LoadedLayersKeepTheirValuesAndFileOrder) {
    const std::string file = material_text(
        "\tlayerDef\n\t{\n\t\ttype emitter\n\t\tblendingDef\n\t\t{\n\t\t\talias \"Glow\"\n\t\t}\n"
        "\t\temissionDef\n\t\t{\n\t\t\tintensity 75.0\n\t\t}\n\t}\n"
        "\tlayerDef\n\t{\n\t\ttype basic\n\t\tblendingDef\n\t\t{\n\t\t\tweight 30\n\t\t}\n\t}\n");
    ASSERT_EQ(material.load(write("m.lxm", file).c_str()), 1);
    ASSERT_EQ(material.layer_count(), 2);
    EXPECT_STREQ(material.layer(0)->blocks[LAYER_BLOCK_BLENDING].text(BLENDING_ALIAS), "Glow");
    EXPECT_FLOAT_EQ(material.layer(0)->blocks[EMITTER_BLOCK_EMISSION].get_float(EMISSION_INTENSITY), 75);
    // The second layer's group sets only the weight, so every other row of that block must come
    // from its default.
    EXPECT_EQ(material.layer(1)->blocks[LAYER_BLOCK_BLENDING].get_int(BLENDING_WEIGHT), 30);
    // A present group without the row gives the row's default.
    EXPECT_STREQ(material.layer(1)->blocks[LAYER_BLOCK_BLENDING].text(BLENDING_ALIAS), "Layer");
}

TEST_F(MaterialFile, AMissingBlockGroupKeepsTheValuesAPresentOneResetsWhatItLacks) {
    pblock_c& toon = material.blocks[MATERIAL_BLOCK_TOON];
    toon.set_int(TOON_MODE, 2);
    toon.set_float(TOON_SHININESS, 10);
    // A file with no toon group leaves both toon values as they were.
    ASSERT_EQ(material.load(write("a.lxm", material_text("")).c_str()), 1);
    EXPECT_EQ(toon.get_int(TOON_MODE), 2);
    EXPECT_FLOAT_EQ(toon.get_float(TOON_SHININESS), 10);

    // Once a toon group is present, the shininess row it lacks goes back to its default of 50
    // instead of keeping 10.
    ASSERT_EQ(material.load(write("b.lxm", material_text("\ttoonDef\n\t{\n\t\tmode 1\n\t}\n")).c_str()), 1);
    EXPECT_EQ(toon.get_int(TOON_MODE), 1);
    EXPECT_FLOAT_EQ(toon.get_float(TOON_SHININESS), 50);
}

TEST_F(MaterialFile, LoadKeepsTheNameReadGroupTakesTheFiles) {
    const std::string file = material_text("\tparamsDef\n\t{\n\t\tname \"Marble\"\n\t\talias \"White\"\n\t}\n");
    material.blocks[MATERIAL_BLOCK_PARAMS].set_text(PARAMS_NAME, "Mine");
    // The name row in the file is ignored by load, while the alias row from the same group is
    // taken.
    ASSERT_EQ(material.load(write("m.lxm", file).c_str()), 1);
    EXPECT_STREQ(name_of(material), "Mine");
    EXPECT_STREQ(material.blocks[MATERIAL_BLOCK_PARAMS].text(PARAMS_ALIAS), "White");

    inic_c tree;
    ASSERT_TRUE(tree.load(at("m.lxm").c_str()));
    material_c other;
    // read_group works on an already parsed tree and, unlike load, takes the name from it; a null
    // group returns 0.
    ASSERT_EQ(other.read_group(tree.root.get_group("materialDef", 0)), 1);
    EXPECT_STREQ(name_of(other), "Marble");
    EXPECT_EQ(other.read_group(nullptr), 0);
}

TEST_F(MaterialFile, AFileThatCannotBeReadLeavesTheMaterialAlone) {
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"does not parse", "materialDef\n{\n\tlayerDef\n\t{\n"},
        {"no materialDef", "LXMVersion 256\nskyDef\n{\n\ttype sky\n}\n"},
        {"materialDef without a group", "materialDef 5\n"},
        {"empty", ""},
    };
    material.add_layer(LAYER_EMITTER);
    material.blocks[MATERIAL_BLOCK_TOON].set_float(TOON_SHININESS, 10);
    // The saved text serves as a snapshot of the whole material, so any partial change made by a
    // failed load would show up as a difference.
    const std::string before = saved(material, "before.lxm");
    for (const auto& c : cases) {
        bool changed = true;
        EXPECT_EQ(material.load(write("bad.lxm", c.text).c_str(), &changed), 0) << c.what;
        EXPECT_EQ(saved(material, "after.lxm"), before) << c.what;
    }
    // A path that does not exist fails the same way as an unreadable file.
    EXPECT_EQ(material.load(at("missing.lxm").c_str()), 0);
    EXPECT_EQ(saved(material, "after.lxm"), before);
}

TEST_F(MaterialFile, RelativeBitmapPathsArePutBelowTheFilesFolder) {
    set_bitmap(map_of(material.blocks[MATERIAL_BLOCK_PARAMS], PARAMS_OPACITY), "C:\\maps\\cut.png", true);
    // Switched off maps are expanded as well.
    set_bitmap(map_of(material.blocks[MATERIAL_BLOCK_TOON], TOON_MAP1), "textures\\specular.png", false);
    layer_c& basic = *material.layer(material.add_layer(LAYER_BASIC));
    set_bitmap(map_of(basic.blocks[LAYER_BLOCK_BLENDING], BLENDING_MAP), "weight.png", true);
    // The subfolder has to be made first because save does not create folders (see
    // SavingWhereNoFileCanBeMadeFails).
    std::filesystem::create_directories(root / "lib");
    saved(material, "lib/m.lxm");

    material_c loaded;
    bool changed = false;
    ASSERT_EQ(loaded.load(at("lib/m.lxm").c_str(), &changed), 1);
    // changed reports that load rewrote at least one path.
    EXPECT_TRUE(changed);
    // The expected result is the relative path joined to the file's folder, with separators
    // converted for the running OS, e.g. "textures\\specular.png" under "lib" becomes the temp
    // folder's "lib/textures/specular.png".
    const auto expected = [&](const char* relative) {
        str_c path("%s", at(relative).c_str());
        path_to_active_os(path.data());
        return std::string(path.c_str());
    };
    EXPECT_STREQ(bitmap_path(map_of(loaded.blocks[MATERIAL_BLOCK_PARAMS], PARAMS_OPACITY)), "C:\\maps\\cut.png");
    EXPECT_EQ(bitmap_path(map_of(loaded.blocks[MATERIAL_BLOCK_TOON], TOON_MAP1)), expected("lib/textures/specular.png"));
    EXPECT_EQ(bitmap_path(map_of(loaded.layer(0)->blocks[LAYER_BLOCK_BLENDING], BLENDING_MAP)),
              expected("lib/weight.png"));

    // Paths that carry a drive stay as they are.
    material_c absolute;
    set_bitmap(map_of(absolute.blocks[MATERIAL_BLOCK_PARAMS], PARAMS_OPACITY), "C:\\maps\\cut.png", true);
    saved(absolute, "lib/absolute.lxm");
    // With only a path that carries a drive, nothing is rewritten, so changed comes back false.
    ASSERT_EQ(loaded.load(at("lib/absolute.lxm").c_str(), &changed), 1);
    EXPECT_FALSE(changed);
    // The changed pointer may be left out.
    EXPECT_EQ(loaded.load(at("lib/absolute.lxm").c_str()), 1);
}

TEST_F(MaterialFile, SavingWhereNoFileCanBeMadeFails) {
    EXPECT_EQ(material.save(at("no folder/m.lxm").c_str()), 0);
    // The failed save must not create the missing folder as a side effect.
    EXPECT_FALSE(std::filesystem::exists(root / "no folder"));
}

TEST_F(MaterialFile, ReadsTheThumbnailAlone) {
    static constexpr rgb8_t green{20, 180, 40};
    material.preview.fill(&green);
    saved(material);
    img_c thumbnail;
    ASSERT_EQ(read_material_thumbnail(at("m.lxm").c_str(), &thumbnail), 1);
    EXPECT_EQ(thumbnail.w(), material_preview_size);
    EXPECT_EQ(thumbnail.h(), material_preview_size);
    EXPECT_EQ(thumbnail.format, OZMSDK_IMG_FORMAT_RGB8);
    // The corners and the middle of the 152 by 152 preview, so a shifted or cropped thumbnail
    // would fail.
    for (auto [x, y] : {std::pair{0, 0}, {151, 0}, {70, 90}, {151, 151}}) {
        const uint8_t* p = thumbnail.pixel_at(x, y);
        EXPECT_EQ(p[0], 20);
        EXPECT_EQ(p[1], 180);
        EXPECT_EQ(p[2], 40);
    }

    EXPECT_EQ(read_material_thumbnail(at("missing.lxm").c_str(), &thumbnail), 0);
    EXPECT_EQ(read_material_thumbnail(write("bad.lxm", "materialDef\n{\n").c_str(), &thumbnail), 0);
    EXPECT_EQ(read_material_thumbnail(write("sky.lxm", "skyDef\n{\n}\n").c_str(), &thumbnail), 0);
    // Every failure returns 0: a missing file, text that does not parse, a file with no
    // materialDef, and a materialDef that holds no thumbnail group.
    EXPECT_EQ(read_material_thumbnail(write("plain.lxm", "materialDef\n{\n}\n").c_str(), &thumbnail), 0)
        << "no thumbnail group";
}

TEST_F(MaterialFile, AFailedSaveKeepsTheOldFile) {
    material.add_layer(LAYER_BASIC);
    const std::string path = at("m.lxm");
    str_c why;
    // The helper makes saves fail and checks that the file already at the path survives. The
    // reason is then the one sentence the save stores in why.
    expect_failed_saves_keep_the_old_file(path, [&] { return material.save(path.c_str(), &why) == 1; });
    EXPECT_EQ(std::string(why.c_str()), "the file could not be written (" + failing_write_words() + ")");
#ifndef _WIN32
    // Only outside Windows, the file size limit case must name its cause in the reason text.
    expect_a_file_size_limit_named([&] {
        str_c reason;
        return std::string(material.save(path.c_str(), &reason) == 1 ? "saved" : reason.c_str());
    });
#endif
}

}  // namespace
