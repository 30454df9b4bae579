/*
 * Saves scenes from four threads at once, eight per thread, into one fresh temporary folder, then
 * loads each package back on the main thread and checks its single tag entity's name. Last, it
 * checks that the folder holds exactly the saved packages and nothing else. Failures are counted
 * in one vector slot per thread, and those slots are read only after every worker has joined.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "foundation/trace.h"
#include "rt/world/entity_kind.h"
#include "rt/world/entity_plain.h"
#include "rt/world/scene.h"

namespace {

namespace fs = std::filesystem;

// Scenes saved from several threads at once into one folder: each save
// makes its temporaries beside its package, so they draw names at the
// same time. Every package must come back whole and no temporary stay.
TEST(ScenePackageThreads, SavesAtOnceInOneFolder) {
    // A random suffix keeps separate runs from sharing a folder, and remove_all clears any
    // leftover folder with the same name before it is made.
    const fs::path dir = fs::temp_directory_path() / ("lvx_package_threads_" + std::to_string(std::random_device{}()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    constexpr int32_t threads = 4, saves = 8;
    // Each worker writes only its own slot, failures[t], so no lock is needed.
    std::vector<int32_t> failures(threads, 0);
    std::vector<std::thread> workers;
    // Names are distinct across threads and saves, e.g. t = 2, i = 5 gives "scene 2.5", saved as
    // "scene 2.5.ozm".
    const auto name_of = [](int32_t t, int32_t i) { return "scene " + std::to_string(t) + "." + std::to_string(i); };
    for (int32_t t = 0; t < threads; ++t) {
        // t is captured by value so each worker keeps its own index; everything else is shared by
        // reference.
        workers.emplace_back([&, t] {
            trace_null_c trace;
            for (int32_t i = 0; i < saves; ++i) {
                const std::string name = name_of(t, i);
                ozm_scene_c scene;
                scene.add_entity(OZMSDK_ENTITY_TAG, name.c_str(), ozmsdk_vec3_c(0, 0, 0));
                if (!scene.save(&trace, (dir / (name + ".ozm")).string().c_str(), false)) ++failures[t];
            }
        });
    }
    // Joining first makes every failure count and every written file visible to the checks below.
    for (std::thread& w : workers) w.join();
    for (int32_t t = 0; t < threads; ++t) {
        EXPECT_EQ(failures[t], 0) << t;
        for (int32_t i = 0; i < saves; ++i) {
            const std::string name = name_of(t, i);
            trace_null_c trace;
            ozm_scene_c loaded;
            ASSERT_TRUE(loaded.load(&trace, (dir / (name + ".ozm")).string().c_str())) << name;
            ASSERT_EQ(loaded.count(OZMSDK_ENTITY_TAG), 1) << name;
            EXPECT_EQ(loaded.entity(OZMSDK_ENTITY_TAG, 0)->blocks[0].text(ENTITY_NAME), name);
        }
    }
    int32_t files = 0;
    for (const auto& e : fs::directory_iterator(dir)) {
        // Any other extension is a temporary left behind by a save.
        EXPECT_EQ(e.path().extension(), ".ozm") << e.path();
        ++files;
    }
    // 4 threads times 8 saves gives 32 packages.
    EXPECT_EQ(files, threads * saves);
    fs::remove_all(dir);
}

}  // namespace
