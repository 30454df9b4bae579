#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "foundation/file_pack.h"
#include "foundation/files.h"
#include "foundation/os.h"
#include "rt/world/entity_kind.h"
#include "rt/world/entity_light.h"
#include "rt/world/entity_model.h"
#include "rt/world/entity_plain.h"
#include "rt/world/model_mesh.h"
#include "rt/world/scene.h"
#include "rt/world/scene_blocks.h"
#include "testing/failing_save.h"
#include "testing/temp_folder.h"
#include "testing/test_data_dir.h"
#include "testing/trace_lines.h"

#ifdef _WIN32
#include <windows.h>

#include "testing/child_process.h"
#include "testing/poll_until.h"
#else
#include <unistd.h>
#endif

namespace {

namespace fs = std::filesystem;

struct member_t {
    std::string name, data;
};

// The package read by hand: 23 bytes of magic, then name length, name,
// data length and data, lengths 32-bit little-endian; up to a member
// whose lengths run past the end.
std::vector<member_t> read_members(const fs::path& path, std::string* magic = nullptr) {
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<member_t> members;
    if (bytes.size() < 23) return members;
    if (magic) *magic = bytes.substr(0, 23);
    size_t at = 23;
    const auto u32 = [&](size_t p) {
        uint32_t v = 0;
        for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(bytes[p + i]);
        return static_cast<size_t>(v);
    };
    while (at + 4 <= bytes.size()) {
        const size_t nl = u32(at);
        if (nl > bytes.size() - at - 4 || bytes.size() - at - 4 - nl < 4) break;
        member_t m;
        m.name = bytes.substr(at + 4, nl);
        at += 4 + nl;
        const size_t dl = u32(at);
        m.data = bytes.substr(at + 4, dl);
        at += 4 + dl;
        members.push_back(std::move(m));
    }
    return members;
}

// A scene of every part a package holds: a model with a radiance map, a
// light, a camera, two tags (one moved), two shaders and a setting away
// from its default.
void make_fixture_scene(ozm_scene_c& scene) {
    scene.add_entity(OZMSDK_ENTITY_MODEL, "wall", ozmsdk_vec3_c(0, 0, 0));
    auto* model = static_cast<ozm_entity_model_c*>(scene.entity(OZMSDK_ENTITY_MODEL, 0));
    model->create(1);
    model->meshes[0]->create(3, 1);
    for (int32_t v = 0; v < 3; ++v) {
        model->meshes[0]->verts[v].p = ozmsdk_vec3_c(0.5f * v, 1, -2.0f * v);
        model->meshes[0]->verts[v].uv = {0.25f * v, 1 - 0.25f * v};
        model->meshes[0]->verts[v].n = {0, 0, 1};
    }
    model->meshes[0]->tris[0] = {{2, 0, 1}};
    model->meshes[0]->shader = 1;
    model->radmap = std::make_unique<img_c>();
    model->radmap->create(2, 2, OZMSDK_IMG_FORMAT_RGB32F);
    for (int32_t i = 0; i < 12; ++i) reinterpret_cast<float*>(model->radmap->buf())[i] = 0.125f * float(i);
    scene.add_entity(OZMSDK_ENTITY_LIGHT, "lamp", ozmsdk_vec3_c(0, 0, 80));
    scene.entity(OZMSDK_ENTITY_LIGHT, 0)->blocks[LIGHT_BLOCK_MAIN].set_float(LIGHT_POWER, 250);
    scene.add_entity(OZMSDK_ENTITY_CAMERA, "view", ozmsdk_vec3_c(-40, -40, 20));
    scene.add_entity(OZMSDK_ENTITY_TAG, "first tag", ozmsdk_vec3_c(0, 0, 0));
    scene.add_entity(OZMSDK_ENTITY_TAG, "second tag", ozmsdk_vec3_c(0, 0, 0));
    scene.entity(OZMSDK_ENTITY_TAG, 1)->set_O(ozmsdk_vec3_c(1.5f, -2, 3));
    for (const char* name : {"Brick", "Glass"}) {
        material_c m;
        m.blocks[MATERIAL_BLOCK_PARAMS].set_text(PARAMS_NAME, name);
        m.add_layer(LAYER_EMITTER);
        scene.add_shader(m);
    }
    scene.tonemapping.set_int(SCENE_BURN, 40);
}

class ScenePackage : public ::testing::Test {
protected:
    void SetUp() override {
        // A folder of its own, so runs at the same time never meet.
        dir = fs::temp_directory_path() / ("lvx_package_" + std::to_string(std::random_device{}()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        path = (dir / "scene.ozm").string();
    }
    void TearDown() override { fs::remove_all(dir); }

    std::vector<std::string> files() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
        return names;
    }

    fs::path dir;
    std::string path;
    trace_lines_c trace;
};

TEST_F(ScenePackage, EmptySceneIsTheMagicAndOneCrlfScript) {
    ozm_scene_c scene;
    ASSERT_TRUE(scene.save(&trace, path.c_str(), false));
    std::string magic;
    const std::vector<member_t> members = read_members(path, &magic);
    EXPECT_EQ(magic, std::string("Velnor Quask File Pack", 23));  // with its zero byte
    ASSERT_EQ(members.size(), 1u);
    EXPECT_EQ(members[0].name, "scene.wrl");
    const std::string& s = members[0].data;
    for (const char* text : {"OZMVersion 256\r\n", "sceneDef\r\n{\r\n", "\tlvxDef\r\n", "worldDef\r\n{\r\n",
                             "\tenvDef\r\n", "\tbkgDef\r\n", "// Scene materials\r\n"})
        EXPECT_NE(s.find(text), std::string::npos) << text;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\n') {
            ASSERT_TRUE(i > 0 && s[i - 1] == '\r') << "bare line feed at " << i;
        }
    }
    EXPECT_EQ(s.find("Def\r\n{\r\n\ttype"), std::string::npos);  // no entity groups
    EXPECT_EQ(files(), std::vector<std::string>{"scene.ozm"});   // no temporary left

    // Loading replaces what the scene held, its selection too.
    ozm_scene_c loaded;
    loaded.add_entity(OZMSDK_ENTITY_TAG, "old", ozmsdk_vec3_c(0, 0, 0));
    loaded.sel_add(OZMSDK_ENTITY_TAG, 0);
    ASSERT_FALSE(loaded.sel.sel_empty());
    ASSERT_TRUE(loaded.load(&trace, path.c_str()));
    for (int32_t kind = 0; kind < entity_kind_count; ++kind) EXPECT_EQ(loaded.count(kind), 0);
    EXPECT_TRUE(loaded.sel.sel_empty());
    EXPECT_EQ(trace.error_count, 0);
}

TEST_F(ScenePackage, MembersPerEntityThenScriptAndRoundTrip) {
    ozm_scene_c scene;
    scene.add_entity(OZMSDK_ENTITY_TAG, "first tag", ozmsdk_vec3_c(0, 0, 0));
    scene.add_entity(OZMSDK_ENTITY_TAG, "second tag", ozmsdk_vec3_c(0, 0, 0));
    scene.add_entity(OZMSDK_ENTITY_MODEL, "a model", ozmsdk_vec3_c(0, 0, 0));
    auto* model = static_cast<ozm_entity_model_c*>(scene.entity(OZMSDK_ENTITY_MODEL, 0));
    model->create(1);
    model->meshes[0]->create(3, 1);
    for (int32_t v = 0; v < 3; ++v) model->meshes[0]->verts[v].p = ozmsdk_vec3_c(0.5f * v, 1, -2.0f * v);
    model->meshes[0]->tris[0] = {{2, 0, 1}};
    scene.entity(OZMSDK_ENTITY_TAG, 1)->set_O(ozmsdk_vec3_c(1.5f, -2, 3));
    scene.tonemapping.set_int(SCENE_BURN, 40);
    ASSERT_TRUE(scene.save(&trace, path.c_str(), false));
    const std::vector<member_t> members = read_members(path);
    std::vector<std::string> names;
    for (const member_t& m : members) names.push_back(m.name);
    EXPECT_EQ(names, (std::vector<std::string>{"models_000.bin", "tags_000.bin", "tags_001.bin", "scene.wrl"}));
    const std::string& s = members.back().data;
    EXPECT_LT(s.find("modelsDef"), s.find("tagsDef"));

    ozm_scene_c loaded;
    ASSERT_TRUE(loaded.load(&trace, path.c_str()));
    EXPECT_EQ(trace.error_count, 0);
    ASSERT_EQ(loaded.count(OZMSDK_ENTITY_TAG), 2);
    ASSERT_EQ(loaded.count(OZMSDK_ENTITY_MODEL), 1);
    EXPECT_STREQ(loaded.entity(OZMSDK_ENTITY_TAG, 0)->blocks[0].text(ENTITY_NAME), "first tag");
    EXPECT_STREQ(loaded.entity(OZMSDK_ENTITY_TAG, 1)->blocks[0].text(ENTITY_NAME), "second tag");
    EXPECT_STREQ(loaded.entity(OZMSDK_ENTITY_MODEL, 0)->blocks[0].text(ENTITY_NAME), "a model");
    const ozmsdk_vec3_c o = loaded.entity(OZMSDK_ENTITY_TAG, 1)->O;
    EXPECT_FLOAT_EQ(o.x, 1.5f);
    EXPECT_FLOAT_EQ(o.y, -2);
    EXPECT_FLOAT_EQ(o.z, 3);
    EXPECT_EQ(loaded.tonemapping.get_int(SCENE_BURN), 40);
    const auto* back = static_cast<const ozm_entity_model_c*>(loaded.entity(OZMSDK_ENTITY_MODEL, 0));
    ASSERT_EQ(back->meshes.size(), 1u);
    ASSERT_EQ(back->meshes[0]->verts.size(), 3u);
    for (int32_t v = 0; v < 3; ++v) {
        EXPECT_EQ(back->meshes[0]->verts[v].p.x, 0.5f * v);
        EXPECT_EQ(back->meshes[0]->verts[v].p.z, -2.0f * v);
    }
    ASSERT_EQ(back->meshes[0]->tris.size(), 1u);
    EXPECT_EQ(back->meshes[0]->tris[0].v[0], 2);
}

// testdata/packages/fixture.ozm holds the package of this scene as it has
// always been written (LVX_WRITE_REFERENCE_PACKAGE=1 writes it anew).
TEST_F(ScenePackage, AFixtureSceneWritesTheBytesItAlwaysHas) {
    ozm_scene_c scene;
    make_fixture_scene(scene);
    ASSERT_TRUE(scene.save(&trace, path.c_str(), true)) << trace.text();
    const std::string written = read_file_bytes(path);
    const fs::path reference = fs::path(lvx_test_data_dir) / "packages" / "fixture.ozm";
    if (std::getenv("LVX_WRITE_REFERENCE_PACKAGE")) std::ofstream(reference, std::ios::binary) << written;
    EXPECT_TRUE(written == read_file_bytes(reference)) << written.size() << " bytes";
}

TEST_F(ScenePackage, ShadersAreWrittenInOrderAndComeBackInOrder) {
    ozm_scene_c scene;
    const char* names[] = {"Brick", "Glass"};
    for (const char* name : names) {
        material_c m;
        m.blocks[MATERIAL_BLOCK_PARAMS].set_text(PARAMS_NAME, name);
        m.add_layer(LAYER_EMITTER);
        scene.add_shader(m);
    }
    ASSERT_TRUE(scene.save(&trace, path.c_str(), false));
    const std::string s = read_members(path).back().data;
    const size_t first = s.find("// Shader 000\r\nshaderDef\r\n{\r\n");
    const size_t second = s.find("// Shader 001\r\nshaderDef\r\n{\r\n");
    ASSERT_NE(first, std::string::npos);
    ASSERT_NE(second, std::string::npos);
    EXPECT_LT(s.find("// Scene materials"), first);
    EXPECT_LT(first, second);

    ozm_scene_c loaded;
    loaded.add_shader(material_c());  // gone with the reset that load makes
    ASSERT_TRUE(loaded.load(&trace, path.c_str()));
    EXPECT_EQ(trace.error_count, 0);
    ASSERT_EQ(loaded.shaders.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        const material_c& m = *loaded.shaders[i]->material;
        EXPECT_STREQ(m.blocks[MATERIAL_BLOCK_PARAMS].text(PARAMS_NAME), names[i]);
        ASSERT_EQ(m.layer_count(), 1);
        EXPECT_EQ(m.layer(0)->type_id(), LAYER_EMITTER);
    }
}

TEST_F(ScenePackage, IndexAboveThreeDigitsKeepsAllDigits) {
    ozm_scene_c scene;
    for (int32_t i = 0; i <= 1000; ++i) scene.add_entity(OZMSDK_ENTITY_MODEL, "m", ozmsdk_vec3_c(0, 0, 0));
    ASSERT_TRUE(scene.save(&trace, path.c_str(), false));
    const std::vector<member_t> members = read_members(path);
    ASSERT_EQ(members.size(), 1002u);
    EXPECT_EQ(members[999].name, "models_999.bin");
    EXPECT_EQ(members[1000].name, "models_1000.bin");
}

// A script that does not parse, and one that would read a file from
// outside the package (which stands on its own), both fail the load before
// the scene is touched.
TEST_F(ScenePackage, ScriptThatDoesNotParseLeavesTheSceneUntouched) {
    const std::string outside = (dir / "outside.inic").string();
    std::ofstream(outside, std::ios::binary) << "tagsDef\r\n{\r\n}\r\n";
    const struct {
        std::string script;
        const char* problem;
    } cases[] = {
        {"sceneDef\r\n{\r\n\ttonemappingDef\r\n", "syntax error"},
        {"#include \"" + outside + "\"\r\n", "may not include other files"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        const std::string script = (dir / "script.wrl").string();
        std::ofstream(script, std::ios::binary) << c.script;
        {
            file_pack_c pack;
            ASSERT_TRUE(pack.open(path.c_str(), FILE_PACK_CREATE));
            ASSERT_TRUE(pack.add("scene.wrl", script.c_str()));
        }
        ozm_scene_c scene;
        scene.add_entity(OZMSDK_ENTITY_TAG, "kept", ozmsdk_vec3_c(0, 0, 0));
        trace_lines_c log;
        EXPECT_FALSE(scene.load(&log, path.c_str()));
        EXPECT_GE(log.error_count, 1);
        EXPECT_NE(log.text().find(c.problem), std::string::npos) << log.text();
        EXPECT_NE(log.text().find("error: Could not parse the .WRL script"), std::string::npos) << log.text();
        ASSERT_EQ(scene.count(OZMSDK_ENTITY_TAG), 1);
        EXPECT_STREQ(scene.entity(OZMSDK_ENTITY_TAG, 0)->blocks[0].text(ENTITY_NAME), "kept");
    }
}

// A member whose record does not read fails the whole load, names the
// member, and leaves the scene with what it held before.
TEST_F(ScenePackage, DamagedMemberFailsTheLoadAndChangesNothing) {
    ozm_scene_c source;
    source.add_entity(OZMSDK_ENTITY_TAG, "tag", ozmsdk_vec3_c(0, 0, 0));
    source.add_entity(OZMSDK_ENTITY_MODEL, "model", ozmsdk_vec3_c(0, 0, 0));
    auto* model = static_cast<ozm_entity_model_c*>(source.entity(OZMSDK_ENTITY_MODEL, 0));
    model->create(1);
    model->meshes[0]->create(3, 1);
    model->meshes[0]->tris[0] = {{0, 1, 2}};
    ASSERT_TRUE(source.save(&trace, path.c_str(), false));
    const std::vector<member_t> good = read_members(path);

    const struct {
        const char* member;
        std::string (*damage)(std::string);
    } cases[] = {
        // The last field of the model record is the triangle's third corner.
        {"models_000.bin", [](std::string d) { d[d.size() - 4] = 7; return d; }},
        {"models_000.bin", [](std::string d) { return d.substr(0, d.size() - 1); }},
        {"tags_000.bin", [](std::string d) { return d.substr(0, d.size() - 1); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.member);
        {
            file_pack_c pack;
            ASSERT_TRUE(pack.open(path.c_str(), FILE_PACK_CREATE));
            for (const member_t& m : good) {
                const std::string file = (dir / "member.bin").string();
                std::ofstream(file, std::ios::binary) << (m.name == c.member ? c.damage(m.data) : m.data);
                ASSERT_TRUE(pack.add(m.name.c_str(), file.c_str()));
            }
        }
        ozm_scene_c scene;
        scene.add_entity(OZMSDK_ENTITY_CAMERA, "kept", ozmsdk_vec3_c(0, 0, 0));
        scene.add_shader(material_c());
        scene.tonemapping.set_int(SCENE_BURN, 40);
        trace_lines_c log;
        EXPECT_FALSE(scene.load(&log, path.c_str()));
        EXPECT_EQ(log.error_count, 1);
        EXPECT_NE(log.text().find(std::string("error: ") + "Could not read the damaged member " + c.member),
                  std::string::npos)
            << log.text();
        ASSERT_EQ(scene.count(OZMSDK_ENTITY_CAMERA), 1);
        EXPECT_STREQ(scene.entity(OZMSDK_ENTITY_CAMERA, 0)->blocks[0].text(ENTITY_NAME), "kept");
        EXPECT_EQ(scene.count(OZMSDK_ENTITY_MODEL), 0);
        EXPECT_EQ(scene.count(OZMSDK_ENTITY_TAG), 0);
        EXPECT_EQ(scene.shaders.size(), 1u);
        EXPECT_EQ(scene.tonemapping.get_int(SCENE_BURN), 40);
    }
}

// Paths are 8-bit texts in the active code page, as everywhere else in the
// system: a folder and a package whose names are not ASCII (a Windows-1252
// name, and the bytes of a UTF-8 one) take the package and nothing else.
TEST_F(ScenePackage, NonAsciiNamesRoundTrip) {
    for (const char* folder : {"caf\xe9", "caf\xc3\xa9 \xe6\x97\xa5"}) {
        SCOPED_TRACE(folder);
        const std::string sub = dir.string() + "/" + folder;
        ASSERT_TRUE(path_mkdir(sub.c_str()));
        const std::string package = sub + "/" + folder + ".ozm";
        ozm_scene_c scene;
        scene.add_entity(OZMSDK_ENTITY_TAG, "tag", ozmsdk_vec3_c(0, 0, 0));
        trace_lines_c log;
        ASSERT_TRUE(scene.save(&log, package.c_str(), false)) << log.text();
        EXPECT_EQ(log.error_count, 0);
        int32_t files = 0;
        for (const os_dir_entry_t& e : os_find_files((sub + "/*").c_str())) files += e.directory ? 0 : 1;
        EXPECT_EQ(files, 1);
        ozm_scene_c loaded;
        ASSERT_TRUE(loaded.load(&log, package.c_str())) << log.text();
        ASSERT_EQ(loaded.count(OZMSDK_ENTITY_TAG), 1);
        EXPECT_STREQ(loaded.entity(OZMSDK_ENTITY_TAG, 0)->blocks[0].text(ENTITY_NAME), "tag");
        // Saved again over itself: the package is replaced in place.
        ASSERT_TRUE(loaded.save(&log, package.c_str(), false)) << log.text();
        EXPECT_TRUE(file_exists(package.c_str()));
    }
}

// A trace that runs what it is given as the save adds each member (with
// how many it added).
class member_hook_trace_c : public trace_lines_c {
public:
    std::function<void(int32_t)> at_member;
    void step() override {
        trace_lines_c::step();
        if (at_member) at_member(++members);
    }

private:
    int32_t members = 0;
};

// Each way a save can fail before its writes do keeps the old package and
// leaves nothing beside it, and the error names the package and the
// system's reason.
TEST_F(ScenePackage, AFailedSaveKeepsTheOldPackageAndSaysWhy) {
    ozm_scene_c old_scene;
    old_scene.add_entity(OZMSDK_ENTITY_CAMERA, "old", ozmsdk_vec3_c(0, 0, 0));
    ozm_scene_c scene;
    make_fixture_scene(scene);
    const std::string missing = (dir / "no" / "scene.ozm").string();
    const std::string folder = (dir / "folder.ozm").string();
    const struct {
        const char* what;
        std::string package;
        std::function<void(int32_t)> at_member;
        std::string error;  // the message up to the system's words, if any
    } cases[] = {
        {"a missing folder", missing, {}, "Could not create the .OZM file " + missing + ": the file could not be created ("},
        {"a folder at the path", folder, {}, "Could not create the .OZM file " + folder + ": it is a folder"},
        {"a failed sync", path, [](int32_t) { os_break_next_sync(); },
         "Could not write the .OZM file " + path + ": the file could not be written ("},
        // The package's place taken by a folder while the save runs.
        {"a failed move", path,
         [this](int32_t members) {
             if (members > 1) return;
             fs::remove(path);
             fs::create_directories(fs::path(path) / "inside");
         },
         "Could not write the .OZM file " + path + ": the file could not be replaced ("},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(path);
        ASSERT_TRUE(old_scene.save(&trace, path.c_str(), false));
        fs::create_directories(folder);
        const std::map<std::string, std::string> before = folder_contents(dir);
        member_hook_trace_c log;
        log.at_member = c.at_member;
        EXPECT_FALSE(scene.save(&log, c.package.c_str(), true));
        EXPECT_EQ(log.error_count, 1);
        EXPECT_NE(log.text().find("error: " + c.error), std::string::npos) << log.text();
        if (c.error.ends_with("(")) {
            EXPECT_NE(log.text().find(")\n", log.text().find(c.error)), std::string::npos);
        }
        if (c.at_member) continue;  // the folder in the way is the test's own
        EXPECT_EQ(folder_contents(dir), before);
    }
    EXPECT_TRUE(fs::is_directory(fs::path(path) / "inside"));
    EXPECT_EQ(files().size(), 2u) << "the folders alone";
}

// Writes failing at each point of a package save, as on a full disk: in
// its magic, a member, the script as first written, the script written
// again with CR LF, at its last byte; each keeps the old package byte for
// byte with nothing beside it, and the error names the package and the
// system's reason. With room for all of it (but on Windows, whose failing
// writes fail at any seek) it saves.
TEST_F(ScenePackage, AFailedWriteAnywhereKeepsTheOldPackageAndSaysWhy) {
    ozm_scene_c scene;
    make_fixture_scene(scene);
    ASSERT_TRUE(scene.save(&trace, path.c_str(), true));
    const std::string whole = read_file_bytes(path);
    const auto size = int64_t(whole.size());
    const auto script_at = int64_t(whole.rfind("scene.wrl") + 13);
    const int64_t script_lf_size = size - script_at - int64_t(std::count(whole.begin() + script_at, whole.end(), '\r'));
    ozm_scene_c old_scene;
    old_scene.add_entity(OZMSDK_ENTITY_CAMERA, "old", ozmsdk_vec3_c(0, 0, 0));
    ASSERT_TRUE(old_scene.save(&trace, path.c_str(), false));
    const std::map<std::string, std::string> before = folder_contents(dir);
    const std::string words = failing_write_words();
    std::vector<int64_t> goods = {0, 10, 100, script_at - 1, script_at + 100, script_at + script_lf_size + 10, size - 1};
#ifndef _WIN32
    goods.push_back(size);
#endif
    for (const int64_t good : goods) {
        SCOPED_TRACE("failing after " + std::to_string(good) + " of " + std::to_string(size) + " bytes");
        file_save_fail_writes_after(good);
        trace_lines_c log;
        if (good == size) {
            EXPECT_TRUE(scene.save(&log, path.c_str(), true)) << log.text();
            EXPECT_TRUE(read_file_bytes(path) == whole);
            continue;
        }
        EXPECT_FALSE(scene.save(&log, path.c_str(), true));
        EXPECT_EQ(log.error_count, 1);
        EXPECT_NE(log.text().find("error: Could not write the .OZM file " + path + ": the file could not be written (" +
                                  words + ")"),
                  std::string::npos)
            << log.text();
        EXPECT_EQ(folder_contents(dir), before);
    }
}

#ifdef _WIN32
// Run only as the child of the test below (LVX_PACKAGE_CHILD names the
// package and the member): saves the fixture scene, says by a file beside
// the package when it added that member, and waits there to be ended.
TEST(ScenePackageChild, SavesUntilAMemberAndWaits) {
    const char* task = std::getenv("LVX_PACKAGE_CHILD");
    if (!task) GTEST_SKIP() << "the child of ScenePackage.AKilledSave...";
    const std::string text = task;
    const std::string package = text.substr(0, text.find('|'));
    const int32_t stop = std::stoi(text.substr(text.find('|') + 1));
    ozm_scene_c scene;
    make_fixture_scene(scene);
    member_hook_trace_c trace;
    trace.at_member = [&](int32_t members) {
        if (members < stop) return;
        std::ofstream(package + ".ready") << "ready";
        for (;;) Sleep(1000);
    };
    scene.save(&trace, package.c_str(), true);
}

// Saves the fixture scene at package in another process, ended once the
// save added the member.
void kill_a_save_at_member(const std::string& package, int32_t member) {
    char program[MAX_PATH];
    GetModuleFileNameA(nullptr, program, MAX_PATH);
    {
        const test_child_process_c child(
            "\"" + std::string(program) + "\" --gtest_filter=ScenePackageChild.SavesUntilAMemberAndWaits",
            {"LVX_PACKAGE_CHILD=" + package + "|" + std::to_string(member)});
        ASSERT_TRUE(child.started());
        ASSERT_TRUE(poll_until([&] { return fs::exists(package + ".ready"); }));
        TerminateProcess(child.handle(), 1);
        ASSERT_TRUE(child.wait().has_value());
    }
    fs::remove(package + ".ready");
}
#else
void kill_a_save_at_member(const std::string& package, int32_t member) {
    kill_child_once_ready([&](const std::function<void()>& ready) {
        ozm_scene_c scene;
        make_fixture_scene(scene);
        member_hook_trace_c trace;
        trace.at_member = [&](int32_t members) {
            if (members < member) return;
            ready();
            for (;;) pause();
        };
        scene.save(&trace, package.c_str(), true);
    });
}
#endif

// A process killed in a package save, at its first member or its last,
// leaves the old package whole; the next save of the package removes what
// the killed one left.
TEST_F(ScenePackage, AKilledSaveLeavesTheOldPackageAndTheNextSaveCleansUp) {
    ozm_scene_c old_scene;
    old_scene.add_entity(OZMSDK_ENTITY_CAMERA, "old", ozmsdk_vec3_c(0, 0, 0));
    ozm_scene_c scene;
    make_fixture_scene(scene);
    for (const int32_t member : {1, 5}) {
        SCOPED_TRACE(member);
        ASSERT_TRUE(old_scene.save(&trace, path.c_str(), false));
        const std::string old_bytes = read_file_bytes(path);
        ASSERT_NO_FATAL_FAILURE(kill_a_save_at_member(path, member));
        EXPECT_TRUE(read_file_bytes(path) == old_bytes);
        EXPECT_EQ(files().size(), 2u) << "the package and what the killed save left";
        ASSERT_TRUE(scene.save(&trace, path.c_str(), true)) << trace.text();
        EXPECT_EQ(files(), std::vector<std::string>{"scene.ozm"});
        EXPECT_EQ(read_members(path).size(), 6u);
    }
}

}  // namespace
