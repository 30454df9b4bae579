/*
 * Tests of material_c::archive: each test writes picture files into its own folder, points bitmap
 * maps of a material at them, archives the material, then checks the log lines, the zip's entries
 * and what is left in the temporary folder. The fixture points the temporary-folder variables at
 * root/temp, so the script that archive writes there and then removes can be checked. The cases
 * are one file named in two cases, no bitmaps, equal file names from different folders, a missing
 * bitmap, a zip or script that cannot be written, a temporary folder named beyond ASCII, and
 * reading by an outside unzip.
 */
#include "render/material/material.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "foundation/os.h"
#include "render/material/layer_basic.h"
#include "render/material/map.h"
#include "render/material/material_testing.h"
#include "render/material/submap_bitmap.h"
#include "testing/temp_folder.h"
#include "testing/trace_lines.h"
#include "testing/zip_entries.h"

namespace {

// Every entry of an archive by name; all deflated, no name twice.
std::map<std::string, std::string> read_archive(const std::string& path) {
    // Keyed by name, so names() later yields the entries sorted, whatever order the zip stored
    // them in.
    std::map<std::string, std::string> entries;
    for (const zip_entry_t& entry : read_zip_entries(path)) {
        // Zip method 8 is deflate; a stored (method 0) entry would fail here.
        EXPECT_EQ(entry.method, 8) << entry.name;
        // Checked before the assignment below, which would otherwise silently overwrite a second
        // entry of the same name.
        EXPECT_EQ(entries.count(entry.name), 0u) << entry.name;
        entries[entry.name] = entry.data;
    }
    return entries;
}

// std::map order is byte order: "Old Oak.lxm" comes before "maps/..." because 'O' sorts before
// 'm', and "maps/stone.jpg" before "rock.lxm" because 'm' sorts before 'r'.
std::vector<std::string> names(const std::map<std::string, std::string>& entries) {
    std::vector<std::string> out;
    for (const auto& entry : entries) out.push_back(entry.first);
    return out;
}

// archive gathers only active maps, so MAP_ACTIVE must be set as well as the path.
void set_bitmap(lvx_map_c& map, const std::string& path) {
    map.factor_block.set_int(MAP_ACTIVE, 1);
    map.submap->blocks[SUBMAP_BLOCK_KIND].set_text(BITMAP_PATH, path.c_str());
}

// An empty value stands for a variable that was unset, so a restored empty value unsets it again
// rather than leaving it empty.
void set_environment(const char* name, const std::string& value) {
#ifdef _WIN32
    _putenv_s(name, value.c_str());
#else
    if (value.empty())
        unsetenv(name);
    else
        setenv(name, value.c_str(), 1);
#endif
}

// The system's temporary folder moved into the test's own, so what the
// archive leaves there is seen and parallel tests never meet.
class MaterialArchive : public temp_folder_test {
protected:
    void SetUp() override {
        temp_folder_test::SetUp();
        std::filesystem::create_directories(root / "temp");
        // All three names get the same folder, so the script lands in root/temp whichever of them
        // is read.
        for (const char* name : variables) {
            const char* old = std::getenv(name);
            saved.emplace_back(old ? old : "");
            set_environment(name, (root / "temp").string());
        }
    }
    void TearDown() override {
        // saved[i] pairs with variables[i]; SetUp pushed them in the same order.
        for (size_t i = 0; i < saved.size(); ++i) set_environment(variables[i], saved[i]);
        temp_folder_test::TearDown();
    }

    // The log from its " " after the banner on.
    std::vector<std::string> log_after_banner() const {
        // Index 5 is the " " that ends the banner; min keeps a log shorter than five lines from
        // running past its end.
        return std::vector<std::string>(log.lines.begin() + std::min<size_t>(5, log.lines.size()), log.lines.end());
    }
    // Empty means archive removed its temporary script on the way out.
    bool temp_is_empty() const { return std::filesystem::is_empty(root / "temp"); }

    static constexpr const char* variables[] = {"TMPDIR", "TMP", "TEMP"};
    std::vector<std::string> saved;
    material_c material;
    trace_lines_c log;
};

// One file named in two cases goes in once, taken from the path met first;
// each map keeps its path as the user wrote it, capitals and all (on a file
// system that tells case apart, a lower-cased path names no file).
TEST_F(MaterialArchive, BitmapsDifferingInCaseAreStoredOnceAndKeepTheirPaths) {
    write("Tex/Wood Grain.png", "wood pixels");
    // The log counts gathered paths (2) but deflates one unique bitmap, because the two paths
    // differ only in case.
    layer_c& layer = *material.layer(material.add_layer(LAYER_BASIC));
    lvx_map_c& colour = map_of(layer.blocks[BASIC_BLOCK_REFLECTANCE], REFLECTANCE_MAP0);
    lvx_map_c& bump = map_of(layer.blocks[BASIC_BLOCK_ROUGHNESS], ROUGHNESS_BUMP);
    set_bitmap(colour, at("Tex/Wood Grain.png"));
    set_bitmap(bump, at("TEX/wood grain.PNG"));

    // Only the file name of the material path, "Old Oak.lxm", names the script's entry, whatever
    // separator the path uses.
    material.archive("C:\\library\\Old Oak.lxm", at("oak.zip").c_str(), &log);

    const std::vector<std::string> expected = {
        " ", "Archiving LUMIVEXON material", " ",
        "Gathering resources...", " - 2 bitmaps", " ", "Saving material script...",
        " ", "Deflating material script...",
        "Deflating 1 unique bitmaps...", " - wood_grain.png",
        " ", "Done! - 0 error(s), 0 warning(s)",
    };
    EXPECT_EQ(log_after_banner(), expected) << log.text();
    const auto entries = read_archive(at("oak.zip"));
    EXPECT_EQ(names(entries), (std::vector<std::string>{"Old Oak.lxm", "maps/wood_grain.png"}));
    EXPECT_EQ(entries.at("maps/wood_grain.png"), "wood pixels");

    // After archiving, both maps hold their paths exactly as written, since archive restores every
    // map it relocated.
    EXPECT_STREQ(bitmap_path(colour), at("Tex/Wood Grain.png").c_str());
    EXPECT_STREQ(bitmap_path(bump), at("TEX/wood grain.PNG").c_str());
    // The script is the material file with the archive's names in it.
    set_bitmap(colour, "maps/wood_grain.png");
    set_bitmap(bump, "maps/wood_grain.png");
    ASSERT_EQ(material.save(at("expected.lxm").c_str()), 1);
    EXPECT_EQ(entries.at("Old Oak.lxm"), read("expected.lxm"));
    EXPECT_TRUE(temp_is_empty());
}

// With no bitmaps, no "Deflating ... unique bitmaps" line appears at all.
TEST_F(MaterialArchive, AMaterialWithoutBitmapsGivesTheScriptAlone) {
    material.add_layer(LAYER_BASIC);
    material.archive(at("plain.lxm").c_str(), at("plain.zip").c_str(), &log);
    const std::vector<std::string> expected = {
        " ", "Archiving LUMIVEXON material", " ",
        "Gathering resources...", " - 0 bitmaps", " ", "Saving material script...",
        " ", "Deflating material script...",
        " ", "Done! - 0 error(s), 0 warning(s)",
    };
    EXPECT_EQ(log_after_banner(), expected) << log.text();
    const auto entries = read_archive(at("plain.zip"));
    EXPECT_EQ(names(entries), std::vector<std::string>{"plain.lxm"});
    ASSERT_EQ(material.save(at("expected.lxm").c_str()), 1);
    EXPECT_EQ(entries.at("plain.lxm"), read("expected.lxm"));
    EXPECT_TRUE(temp_is_empty());
}

// Names are taken in archive order (Opacity, Displace, toon Map0): A/Wood.png gives wood.png;
// b/wood.png clashes and gives wood_2.png; c/wood_2.png then clashes with that name and gives
// wood_2_2.png.
TEST_F(MaterialArchive, SameFileNamesFromTwoFoldersKeepBothImages) {
    write("A/Wood.png", "first");
    write("b/wood.png", "second");
    write("c/wood_2.png", "third");
    set_bitmap(map_of(material.blocks[MATERIAL_BLOCK_PARAMS], PARAMS_OPACITY), at("A/Wood.png"));
    set_bitmap(map_of(material.blocks[MATERIAL_BLOCK_DISPLACEMENT], DISPLACEMENT_MAP), at("b/wood.png"));
    set_bitmap(map_of(material.blocks[MATERIAL_BLOCK_TOON], TOON_MAP0), at("c/wood_2.png"));

    material.archive(at("m.lxm").c_str(), at("m.zip").c_str(), &log);

    EXPECT_EQ(log.error_count + log.warning_count, 0) << log.text();
    const auto entries = read_archive(at("m.zip"));
    EXPECT_EQ(names(entries),
              (std::vector<std::string>{"m.lxm", "maps/wood.png", "maps/wood_2.png", "maps/wood_2_2.png"}));
    EXPECT_EQ(entries.at("maps/wood.png"), "first");
    EXPECT_EQ(entries.at("maps/wood_2.png"), "second");
    EXPECT_EQ(entries.at("maps/wood_2_2.png"), "third");
    const std::string& script = entries.at("m.lxm");
    // Each map's path row must hold its own entry name, in archive order within the script.
    const size_t opacity = script.find("path \"maps/wood.png\"");
    const size_t displace = script.find("path \"maps/wood_2.png\"");
    const size_t toon = script.find("path \"maps/wood_2_2.png\"");
    EXPECT_LT(opacity, displace);
    EXPECT_LT(displace, toon);
    // A missing name would be npos, the largest value; the two LT checks catch a missing opacity
    // or displacement name, and this check catches a missing toon one.
    EXPECT_NE(toon, std::string::npos);
}

// A missing file is only a warning: the zip is completed with the other bitmaps, and the warning
// shows both the lower-cased entry name and the path as the material gives it.
TEST_F(MaterialArchive, AMissingBitmapIsAWarningAndTheRestIsStored) {
    write("Tex/a.png", "a");
    write("Tex/c.png", "c");
    set_bitmap(map_of(material.blocks[MATERIAL_BLOCK_PARAMS], PARAMS_OPACITY), at("Tex/a.png"));
    set_bitmap(map_of(material.blocks[MATERIAL_BLOCK_DISPLACEMENT], DISPLACEMENT_MAP), at("Tex/Gone.png"));
    set_bitmap(map_of(material.blocks[MATERIAL_BLOCK_TOON], TOON_MAP1), at("Tex/c.png"));
    material.archive(at("m.lxm").c_str(), at("m.zip").c_str(), &log);
    // The last six lines: the deflate heading, one line per bitmap, the blank line and the
    // summary.
    const std::vector<std::string> tail(log.lines.end() - 6, log.lines.end());
    // Named by its path as the material gives it.
    const std::string missing =
        "warning: Could not add gone.png (" + at("Tex/Gone.png") + ") to the .ZIP file: the file does not exist";
    EXPECT_EQ(tail, (std::vector<std::string>{"Deflating 3 unique bitmaps...", " - a.png", missing, " - c.png", " ",
                                               "Done! - 0 error(s), 1 warning(s)"}));
    EXPECT_EQ(names(read_archive(at("m.zip"))), (std::vector<std::string>{"m.lxm", "maps/a.png", "maps/c.png"}));
}

// The zip's folder does not exist, so archive stops before gathering: no script is written, no
// folder is made and the map keeps its path.
TEST_F(MaterialArchive, AZipThatCannotBeCreatedEndsTheArchive) {
    write("tex/a.png", "a");
    set_bitmap(map_of(material.blocks[MATERIAL_BLOCK_PARAMS], PARAMS_OPACITY), at("tex/a.png"));
    material.archive(at("m.lxm").c_str(), at("no folder/m.zip").c_str(), &log);
    std::vector<std::string> said = log_after_banner();
    // The system's reason after the words.
    ASSERT_EQ(said.size(), 6u);
    const std::string error =
        "error: Could not create .ZIP file... " + at("no folder/m.zip") + ": the file could not be created (";
    // The system's reason differs between platforms, so only the fixed prefix is compared, then
    // the line is cut to that prefix for the full comparison.
    EXPECT_EQ(said[3].substr(0, error.size()), error);
    said[3] = said[3].substr(0, error.size());
    EXPECT_EQ(said, (std::vector<std::string>{" ", "Archiving LUMIVEXON material", " ", error, " ",
                                              "Done! - 1 error(s), 0 warning(s)"}));
    EXPECT_FALSE(std::filesystem::exists(root / "no folder"));
    EXPECT_TRUE(temp_is_empty());
    EXPECT_STREQ(bitmap_path(map_of(material.blocks[MATERIAL_BLOCK_PARAMS], PARAMS_OPACITY)), at("tex/a.png").c_str());
}

TEST_F(MaterialArchive, AScriptThatCannotBeWrittenIsAnError) {
    // A plain file where the temporary folder was makes the script unwritable; the zip is then
    // abandoned, so no m.zip is left.
    std::filesystem::remove(root / "temp");
    write("temp", "a file where the folder was");
    material.archive(at("m.lxm").c_str(), at("m.zip").c_str(), &log);
    std::vector<std::string> tail(log.lines.end() - 5, log.lines.end());
    // The script it could not write, and why.
    const std::string said = "error: Could not write the material script... \"" + at("temp");
    // The error quotes the script path, which starts with the temporary folder, followed by the
    // reason the file could not be created.
    EXPECT_EQ(tail[2].substr(0, said.size()), said);
    EXPECT_NE(tail[2].find("\": the file could not be created ("), std::string::npos) << tail[2];
    tail[2] = said;
    EXPECT_EQ(tail, (std::vector<std::string>{" ", "Deflating material script...", said, " ",
                                               "Done! - 1 error(s), 0 warning(s)"}));
    // No archive without its material.
    EXPECT_FALSE(std::filesystem::exists(root / "m.zip"));
}

// A temporary folder named beyond ASCII (a user called Jörg) takes the
// script, spelt as the program spells paths, and is left as it was. Where
// the script cannot be written the error names it and says why.
TEST_F(MaterialArchive, AScriptInATemporaryFolderNamedBeyondAsciiOrWhereItCouldNotBe) {
    std::string jorg;  // "Jörg" as the system's paths spell it
    if (!os_utf8_to_ansi("J\xC3\xB6rg", jorg)) GTEST_SKIP() << "the system's code page has no o-umlaut";
    const std::filesystem::path temp = root / std::filesystem::path(u8"J\u00f6rg");
    std::filesystem::create_directories(temp);
    // The variables hold the folder in the system's own spelling, while the folder itself was
    // created through a UTF-8 path.
    for (const char* name : variables) set_environment(name, at("") + jorg);
    write("Tex/Stone.jpg", "stone pixels");
    set_bitmap(map_of(material.blocks[MATERIAL_BLOCK_PARAMS], PARAMS_OPACITY), at("Tex/Stone.jpg"));
    material.archive(at("rock.lxm").c_str(), at("rock.zip").c_str(), &log);
    EXPECT_EQ(log.lines.back(), "Done! - 0 error(s), 0 warning(s)") << log.text();
    // The script was written there and removed afterwards.
    EXPECT_TRUE(std::filesystem::is_empty(temp));
    const auto entries = read_archive(at("rock.zip"));
    EXPECT_EQ(names(entries), (std::vector<std::string>{"maps/stone.jpg", "rock.lxm"}));
    EXPECT_EQ(entries.at("maps/stone.jpg"), "stone pixels");
    EXPECT_NE(entries.at("rock.lxm").find("path \"maps/stone.jpg\""), std::string::npos);

    // The separator follows at("")'s last character; this folder does not exist, so the script
    // cannot be saved.
    const std::string gone = at("") + jorg + (at("").back() == '/' ? "/gone" : "\\gone");
    for (const char* name : variables) set_environment(name, gone);
    // Cleared so the search below sees only the second run's lines.
    log.lines.clear();
    material.archive(at("rock.lxm").c_str(), at("rock2.zip").c_str(), &log);
    const std::string said = "error: Could not write the material script... \"" + gone;
    const auto line = std::find_if(log.lines.begin(), log.lines.end(),
                                   [&](const std::string& l) { return l.starts_with(said); });
    ASSERT_NE(line, log.lines.end()) << log.text();
    EXPECT_NE(line->find("\": the file could not be created ("), std::string::npos) << *line;
    EXPECT_FALSE(std::filesystem::exists(root / "rock2.zip"));
}

// An outside tool must read what is written here. Native only.
TEST_F(MaterialArchive, OutsideUnzipListsTheArchive) {
#ifdef _WIN32
    GTEST_SKIP() << "unzip is run by the native build";
#else
    // unzip -v exits nonzero, or the shell fails to find the command, when the tool is absent.
    if (std::system("unzip -v > /dev/null 2>&1") != 0) GTEST_SKIP() << "unzip is absent";
    write("Tex/Stone.jpg", "stone pixels");
    set_bitmap(map_of(material.blocks[MATERIAL_BLOCK_PARAMS], PARAMS_OPACITY), at("Tex/Stone.jpg"));
    material.archive(at("rock.lxm").c_str(), at("rock.zip").c_str(), &log);
    // The archive is extracted into root/out, so both entries can be read back as files.
    const std::string command = "cd '" + root.string() + "' && unzip -q -d out rock.zip";
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_EQ(read("out/maps/stone.jpg"), "stone pixels");
    EXPECT_NE(read("out/rock.lxm").find("path \"maps/stone.jpg\""), std::string::npos);
#endif
}

}  // namespace
