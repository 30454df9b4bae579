/*
 * Tests of ozm_scene_c::save_obj, which writes the scene's models as Wavefront OBJ text. Each test
 * builds a scene with add_model, saves it into a folder of its own made by the fixture, reads the
 * file back whole and searches it for exact CR LF-framed lines. The tests cover a scene with no
 * model (no file), one group per mesh, one group per model, names holding control characters, and
 * an outside reader when one is installed. The fixture's trace records what the save reports.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "rt/world/entity_model.h"
#include "rt/world/entity_plain.h"
#include "rt/world/model_mesh.h"
#include "rt/world/scene.h"
#include "testing/trace_lines.h"

namespace {

namespace fs = std::filesystem;

// Binary mode keeps each CR byte as written, so the CR LF checks see the real line ends; a missing
// file reads as an empty string.
std::string read_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A model named name at the origin with one mesh per entry, each a single
// triangle (0, 1, 2) over three vertices starting at corner.
ozm_entity_model_c* add_model(ozm_scene_c& scene, const char* name, int32_t meshes,
                              ozmsdk_vec3_c corner = ozmsdk_vec3_c(1, 2, 3)) {
    const int32_t i = scene.add_entity(OZMSDK_ENTITY_MODEL, name, ozmsdk_vec3_c(0, 0, 0));
    auto* model = static_cast<ozm_entity_model_c*>(scene.entity(OZMSDK_ENTITY_MODEL, i));
    model->create(meshes);
    for (auto& mesh : model->meshes) {
        mesh->create(3, 1);
        for (int32_t v = 0; v < 3; ++v) {
            // With the default corner (1, 2, 3) the vertices lie at x = 1, 2, 3 with y = 2 and z =
            // 3, which later tests trace into the file's axes.
            mesh->verts[v].p = corner + ozmsdk_vec3_c(static_cast<float>(v), 0, 0);
            mesh->verts[v].n = ozmsdk_vec3_c(0, 0, 1);
            mesh->verts[v].uv = ozmsdk_vec2_c(0.25f * static_cast<float>(v), 0.5f);
        }
        mesh->tris[0] = {{0, 1, 2}};
    }
    return model;
}

class SceneObj : public ::testing::Test {
protected:
    void SetUp() override {
        // A folder of its own, so runs at the same time never meet.
        dir = fs::temp_directory_path() / ("lvx_obj_" + std::to_string(std::random_device{}()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Removing first clears anything an earlier run with the same random number and test name
        // left behind.
        fs::remove_all(dir);
        fs::create_directories(dir);
        path = (dir / "scene.obj").string();
    }
    void TearDown() override { fs::remove_all(dir); }

    fs::path dir;
    std::string path;
    trace_lines_c trace;
};

TEST_F(SceneObj, NoModelWritesNoFile) {
    ozm_scene_c scene;
    scene.add_entity(OZMSDK_ENTITY_TAG, "tag", ozmsdk_vec3_c(0, 0, 0));
    // A scene holding only a tag has nothing to export, so the save must report failure without
    // creating the file.
    EXPECT_FALSE(scene.save_obj(&trace, path.c_str(), 1, true, true));
    EXPECT_FALSE(fs::exists(path));
}

TEST_F(SceneObj, PerMeshGroupsNumberVerticesOverTheFile) {
    ozm_scene_c scene;
    add_model(scene, "Box", 1);
    add_model(scene, "Second", 1);
    // With 2 as the third argument, vertex 0 at (1, 2, 3) becomes (1, 3, -2) in the file's axes
    // (x, z, -y) and then (2, 6, -4). Normal (0, 0, 1) becomes (0, 1, 0). Second's triangle is
    // written as 4/4/4 because Box took indices 1 to 3, so numbering runs over the whole file.
    ASSERT_TRUE(scene.save_obj(&trace, path.c_str(), 2, true, true));
    const std::string s = read_text(path);
    for (const char* text :
         {"\r\ng Box_mesh_000\r\no Box_mesh_000\r\ns 1\r\n", "\r\n# Box_mesh_000 vertices to come\r\n",
          "\r\nv 2.000000 6.000000 -4.000000\r\n", "\r\nvn 0.000000 1.000000 0.000000\r\n",
          "\r\nvt 0.250000 0.500000 0.000000\r\n", "\r\nf 1/1/1 2/2/2 3/3/3\r\n", "\r\ng Second_mesh_000\r\n",
          "\r\ns 2\r\n", "\r\nf 4/4/4 5/5/5 6/6/6\r\n", "\r\n# 1 faces\r\n"})
        EXPECT_NE(s.find(text), std::string::npos) << text;
    // Every line feed must follow a CR; a bare LF anywhere fails the test at its offset.
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\n') {
            ASSERT_TRUE(i > 0 && s[i - 1] == '\r') << "bare line feed at " << i;
        }
    }
    EXPECT_NE(trace.text().find("Saving .OBJ scene...\n \nProcessing the geometry\n- 2 .OBJ object(s)\n"),
              std::string::npos)
        << trace.text();
}

TEST_F(SceneObj, WholeModelGroupCountsAllMeshes) {
    ozm_scene_c scene;
    ozm_entity_model_c* model = add_model(scene, "Pair", 2);
    model->set_O(ozmsdk_vec3_c(10, 0, 0));  // positions follow the model's frame
    // One group for the whole model: "# 6 vertices" is two meshes of three, and the second mesh's
    // triangle is numbered 4 to 6 within the same group. The model moved to (10, 0, 0) turns
    // vertex (1, 2, 3) into (11, 3, -2).
    ASSERT_TRUE(scene.save_obj(&trace, path.c_str(), 1, false, false));
    const std::string s = read_text(path);
    for (const char* text : {"\r\n# 6 vertices\r\n", "\r\n# 6 texture vertices\r\n", "\r\ng Pair\r\no Pair\r\ns 1\r\n",
                             "\r\nf 4/4/4 5/5/5 6/6/6\r\n# 2 faces\r\n", "\r\nv 11.000000 3.000000 -2.000000\r\n",
                             "\r\nvt 0.000000 0.000000 0.000000\r\n"})
        EXPECT_NE(s.find(text), std::string::npos) << text;
}

// Names may hold line breaks (scene scripts allow them); written as they
// are they would add lines of their own. Every line of the file must be one
// the exporter writes, in both layouts.
TEST_F(SceneObj, NamesWithControlCharactersStayOnOneLine) {
    ozm_scene_c scene;
    add_model(scene, "Box\r\nmtllib evil.mtl\nf 1/1/1 2/2/2 99/99/99\tx\x7f", 1);
    for (const bool per_mesh : {true, false}) {
        SCOPED_TRACE(per_mesh);
        ASSERT_TRUE(scene.save_obj(&trace, path.c_str(), 1, per_mesh, true));
        const std::string s = read_text(path);
        // Each CR, LF, tab and DEL in the name is expected as one underscore, so "Box\r\n" becomes
        // "Box__".
        const std::string name = "Box__mtllib evil.mtl_f 1/1/1 2/2/2 99/99/99_x_";
        const std::string group = per_mesh ? name + "_mesh_000" : name;
        EXPECT_NE(s.find("\r\ng " + group + "\r\no " + group + "\r\n"), std::string::npos) << s;
        EXPECT_NE(s.find("\r\n# " + group + " vertices to come\r\n"), std::string::npos) << s;
        // The face pattern admits only indices 1 to 3, so the "99/99/99" text inside the name can
        // never pass as a face line.
        const std::regex allowed("|g|g .*|o .*|s [0-9]+|#.*|v( -?[0-9]+\\.[0-9]{6}){3}|vt( -?[0-9]+\\.[0-9]{6}){3}|"
                                 "vn( -?[0-9]+\\.[0-9]{6}){3}|f [1-3]/[1-3]/[1-3] [1-3]/[1-3]/[1-3] [1-3]/[1-3]/[1-3]");
        size_t start = 0;
        for (size_t end; (end = s.find("\r\n", start)) != std::string::npos; start = end + 2) {
            const std::string line = s.substr(start, end - start);
            EXPECT_TRUE(std::regex_match(line, allowed)) << line;
            EXPECT_EQ(line.find_first_of(std::string("\r\n\t\x7f", 4)), std::string::npos) << line;
        }
        // Start must reach the end exactly, so the file ends with CR LF and leaves no unterminated
        // tail.
        EXPECT_EQ(start, s.size());
    }
}

// An outside reader: assimp's command-line tool, when the machine has it.
TEST_F(SceneObj, OutsideReaderCountsTheGeometry) {
#ifdef _WIN32
    GTEST_SKIP() << "assimp is checked natively (tools/setup.sh installs assimp-utils)";
#else
    // A nonzero status means the tool could not be run, so the test is skipped rather than failed.
    if (std::system("assimp version > /dev/null 2>&1") != 0) GTEST_SKIP() << "assimp is not installed";
#endif
    ozm_scene_c scene;
    add_model(scene, "Box", 2);
    add_model(scene, "Other", 1);
    ASSERT_TRUE(scene.save_obj(&trace, path.c_str(), 1, true, true));
    const std::string report = (dir / "info.txt").string();
    // Raw: without post-processing, which would fold the equal meshes
    // into one instanced mesh.
    ASSERT_EQ(std::system(("assimp info \"" + path + "\" -r > \"" + report + "\" 2>&1").c_str()), 0);
    const std::string info = read_text(report);
    const auto count = [&](const char* label) {
        std::smatch m;
        // A label that is missing yields -1, which fails the expectation and prints the whole
        // report.
        return std::regex_search(info, m, std::regex(std::string(label) + R"(:\s*(\d+))")) ? std::stoi(m[1]) : -1;
    };
    // Three meshes (two in Box, one in Other) of one triangle and three vertices each give 3 faces
    // and 9 vertices.
    EXPECT_EQ(count("Meshes"), 3) << info;
    EXPECT_EQ(count("Faces"), 3) << info;
    EXPECT_EQ(count("Vertices"), 9) << info;
    // World (1 .. 3, 2, 3) in the file's axes (x, z, -y).
    EXPECT_NE(info.find("Minimum point      (1.000000 3.000000 -2.000000)"), std::string::npos) << info;
    EXPECT_NE(info.find("Maximum point      (3.000000 3.000000 -2.000000)"), std::string::npos) << info;
}

}  // namespace
