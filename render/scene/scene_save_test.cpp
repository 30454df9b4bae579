// A scene on disk is one version: a save that fails or stops at any file
// leaves the old scene whole or the new one, and a reader refuses a text
// with another save's companion files, saying why.
#include "render/scene/scene_save.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/file_save.h"
#include "foundation/os.h"
#include "foundation/process_lock.h"
#include "foundation/progress.h"
#include "render/material/material.h"
#include "render/scene/camera.h"
#include "render/scene/companion_files_testing.h"
#include "render/scene/companion_writes.h"
#include "render/scene/frame.h"
#include "render/scene/mesh_testing.h"
#include "render/scene/object.h"
#include "render/scene/scene.h"
#include "testing/poll_until.h"
#include "testing/failing_save.h"
#include "testing/temp_folder.h"
#include "testing/trace_lines.h"

#ifdef _WIN32
#include <windows.h>

#include "testing/child_process.h"
#else
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

namespace fs = std::filesystem;

constexpr int32_t frame_count = 3, objects_per_frame = 2;

// Everything a version stores depends on it: each object's first vertex
// lies at x = 100 version + 10 frame + object, each camera at camx =
// version + frame.
double seed_of(int32_t version, int32_t frame, int32_t object) { return 100.0 * version + 10 * frame + object; }

// Each object of faces faces.
void build(lvx_scene_c& scene, int32_t version, int32_t faces = 3) {
    material_c* stone = scene.get_material("Stone");
    stone->add_layer_by_name("basic");
    for (int32_t i = 0; i < frame_count; ++i) {
        lvx_frame_c* frame = scene.add_frame();
        frame->add_camera("photographic")->blocks[CAMERA_BLOCK_POS].set_float(CAMERA_CAMX, float(version + i));
        for (int32_t j = 0; j < objects_per_frame; ++j) {
            auto* object = new lvx_object_c;
            frame->add_object(object);
            object->blocks[OBJECT_BLOCK_OBJECT].set_text(OBJECT_ALIAS, j ? "Box" : "Floor");
            add_seeded_mesh(*object, stone, 4, faces, seed_of(version, i, j));
        }
    }
}

// The scene at path as a reader finds it: "version N" when every frame's
// cameras and geometry are version N's, "mixed" when they are not one
// version's, else the reader's errors.
std::string found(const fs::path& path) {
    lvx_scene_c scene;
    trace_lines_c lines;
    if (!scene.load(path.string().c_str(), &lines)) return lines.text();
    int32_t version = -1;
    for (int32_t i = 0; i < scene.frames.cnt(); ++i) {
        scene.set_frame(i);
        const lvx_frame_c& frame = *scene.frames[i];
        if (!frame.error.empty()) return frame.error.c_str();
        if (version < 0) version = int32_t(frame.cameras[0]->blocks[CAMERA_BLOCK_POS].get_float(CAMERA_CAMX)) - i;
        bool same = frame.cameras[0]->blocks[CAMERA_BLOCK_POS].get_float(CAMERA_CAMX) == float(version + i);
        for (int32_t j = 0; j < frame.objects.cnt(); ++j)
            same = same && frame.objects[j]->mesh(0)->vertices[0].position[0] == seed_of(version, i, j);
        if (!same) return "mixed";
    }
    return "version " + std::to_string(version);
}

// Every file below the folder, by its name there, with its bytes.
std::map<std::string, std::string> folder_files(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            files[entry.path().lexically_relative(folder).generic_string()] = read_file_bytes(entry.path());
    return files;
}

class scene_save_test : public temp_folder_test {
protected:
    // Version 1 saved at path; version 2 is the one saved over it.
    void SetUp() override {
        temp_folder_test::SetUp();
        build(old_scene, 1);
        build(new_scene, 2);
        path = at("s/scene.lvx");
        ASSERT_TRUE(old_scene.save(path.c_str(), &trace, SAVE_GEOMETRY_ALL)) << trace.text();
    }

    lvx_scene_c old_scene, new_scene;
    std::string path;
    trace_lines_c trace;
};

// The hook fails the writes of one file, as a full disk would: the text,
// which is written first, or one of the three companion files after it.
TEST_F(scene_save_test, a_save_that_fails_at_any_file_leaves_the_old_scene_whole) {
    const std::map<std::string, std::string> before = folder_files(root / "s");
    const char* const files[] = {"scene.lvx", "frame_000_00.bin", "frame_001_00.bin", "frame_002_00.bin"};
    for (int32_t failing = 0; failing < 4; ++failing) {
        SCOPED_TRACE(files[failing]);
        trace_lines_c lines;
        {
            if (failing == 0) file_save_fail_writes_after(10);
            lvx_scene_save_c save(new_scene, path.c_str(), SAVE_GEOMETRY_ALL, &lines);
            // Companion file k follows the k-th step.
            int32_t steps = 0;
            save.after_step = [&] {
                if (++steps == failing - 1) file_save_fail_writes_after(10);
            };
            if (failing == 1) file_save_fail_writes_after(10);
            EXPECT_FALSE(save.finish());
        }
        ASSERT_EQ(lines.error_count, 1) << lines.text();
        // By the name readers know, not the one it was staged under, and why.
        EXPECT_NE(lines.text().find(std::string(files[failing]) + ": the file could not be written (" +
                                    failing_write_words() + ")"),
                  std::string::npos)
            << lines.text();
        // Byte for byte, and nothing beside.
        EXPECT_EQ(folder_files(root / "s"), before);
        EXPECT_EQ(found(path), "version 1");
    }
}

// What a kill after each step of a save leaves on the disk, copied aside
// as it is: the old scene until the new text is in place, the new one from
// then on, with its files under their staged names or moved.
TEST_F(scene_save_test, a_save_stopped_at_any_step_leaves_the_old_scene_or_the_new_one) {
    std::vector<fs::path> stops;
    const auto keep = [&] {
        stops.push_back(root / ("stop" + std::to_string(stops.size())));
        fs::copy(root / "s", stops.back(), fs::copy_options::recursive);
    };
    {
        lvx_scene_save_c save(new_scene, path.c_str(), SAVE_GEOMETRY_ALL, &trace);
        keep();  // the new text written beside the old
        save.after_step = keep;
        ASSERT_TRUE(save.finish()) << trace.text();
    }
    // Three files staged, the text in place, three files moved.
    ASSERT_EQ(stops.size(), 8u);
    for (size_t i = 0; i < stops.size(); ++i)
        EXPECT_EQ(found(stops[i] / "scene.lvx"), i < 4 ? "version 1" : "version 2") << "stop " << i;
    EXPECT_EQ(found(path), "version 2");
    const std::map<std::string, std::string> saved = folder_files(root / "s");
    std::vector<std::string> names;
    for (const auto& [name, bytes] : saved) names.push_back(name);
    EXPECT_EQ(names, (std::vector<std::string>{"frames/frame_000_00.bin", "frames/frame_001_00.bin",
                                               "frames/frame_002_00.bin", "scene.lvx"}));

    // The next save of such a scene, even of its text alone, finishes what
    // the stopped one left: its own stamp's files moved, others gone.
    for (const size_t i : {size_t(2), size_t(5)}) {
        SCOPED_TRACE("stop " + std::to_string(i));
        const std::string stopped = (stops[i] / "scene.lvx").string();
        lvx_scene_c scene;
        ASSERT_TRUE(scene.load(stopped.c_str(), &trace)) << trace.text();
        ASSERT_TRUE(scene.text_alone_fits(stopped.c_str()));
        ASSERT_TRUE(scene.save(stopped.c_str(), &trace, SAVE_GEOMETRY_NONE)) << trace.text();
        // (The text's temporaries are the file saves' own.)
        std::vector<std::string> left;
        for (const auto& [name, bytes] : folder_files(stops[i]))
            if (!name.ends_with(".tmp")) left.push_back(name);
        EXPECT_EQ(left, names);
        EXPECT_EQ(found(stopped), i < 4 ? "version 1" : "version 2");
    }

    // Where a stop left only staged files (as a first save would), a load
    // counts their bytes as it reads them.
    const fs::path staged = stops[4];
    for (const char* name : {"frame_000_00.bin", "frame_001_00.bin", "frame_002_00.bin"})
        ASSERT_TRUE(fs::remove(staged / "frames" / name));
    int64_t bytes = 0;
    for (const auto& entry : fs::directory_iterator(staged / "frames"))
        if (entry.path().filename().string().starts_with("frame_000_00.bin.~")) bytes += int64_t(entry.file_size());
    ASSERT_GT(bytes, 0);
    lvx_scene_c scene;
    progress_c progress;
    ASSERT_TRUE(scene.load((staged / "scene.lvx").string().c_str(), &trace, &progress)) << trace.text();
    EXPECT_EQ(progress.total(), bytes);
    EXPECT_EQ(progress.done(), bytes);
}

TEST_F(scene_save_test, a_text_with_the_files_of_another_save_is_refused_with_a_reason) {
    ASSERT_TRUE(new_scene.save(at("t/scene.lvx").c_str(), &trace, SAVE_GEOMETRY_ALL)) << trace.text();
    const std::string text = read("s/scene.lvx"), other_text = read("t/scene.lvx");
    const std::string stamp = text_stamp_of(text), other_stamp = text_stamp_of(other_text);
    const std::string file = read("s/frames/frame_001_00.bin");
    ASSERT_EQ(companion_stamp_of(file), stamp);
    // One more record than the text names, before the stamp.
    std::string longer = without_companion_stamp(file);
    longer += longer.substr(0, 23) + "\xff\xff\xff\xff" + std::string(12, '\0') + "LVXstamp" + stamp;
    // A stamp that would lead the reader out of the folder.
    std::string outside = text;
    outside.replace(outside.find(stamp), stamp.size(), "../../x");
    // The file named: the first one read that does not go with the text.
    const struct {
        const char* what;
        std::string text, companion;
        const char* file;
        std::string why;
    } cases[] = {
        {"another save's file", text, read("t/frames/frame_001_00.bin"), "frame_001_00.bin",
         "belongs to another save than the scene text (the text names stamp " + stamp + ", the file holds stamp " +
             other_stamp + ")"},
        {"a text without stamp", without_text_stamp(text), file, "frame_000_00.bin",
         "belongs to another save than the scene text (the text names no stamp, the file holds stamp " + stamp + ")"},
        {"a file without stamp", text, without_companion_stamp(file), "frame_001_00.bin",
         "belongs to another save than the scene text (the text names stamp " + stamp + ", the file holds no stamp)"},
        {"more records than the text names", text, longer, "frame_001_00.bin", "does not fit the scene text"},
        {"a stamp that is none", outside, file, "scene.lvx",
         "names its companion files by \"../../x\", which is no save's stamp"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        write("u/scene.lvx", c.text);
        for (const char* name : {"frame_000_00.bin", "frame_002_00.bin"})
            write(std::string("u/frames/") + name, read(std::string("s/frames/") + name));
        write("u/frames/frame_001_00.bin", c.companion);
        const std::string why = found(root / "u" / "scene.lvx");
        EXPECT_NE(why.find(std::string(c.file) + " " + c.why), std::string::npos) << why;
    }
}

// A save in another process writes its staged files beside ours while it
// holds its lock: our save leaves them, and takes them away once that save
// has ended without its text.
TEST_F(scene_save_test, staged_files_of_a_save_that_still_runs_are_left_to_it) {
    const std::string other = "0123456789abcdef";
    const fs::path frames = root / "s" / "frames";
    const std::string staged = "frame_000_00.bin.~" + other, lock = ".~" + other + ".lock";
    write("s/frames/" + staged, "records of the other save");
    bool taken = false;
    std::FILE* held = os_create_held_file((frames / lock).string().c_str(), false, nullptr, taken);
    ASSERT_NE(held, nullptr);
    ASSERT_TRUE(new_scene.save(path.c_str(), &trace, SAVE_GEOMETRY_ALL)) << trace.text();
    EXPECT_TRUE(fs::exists(frames / staged));
    EXPECT_TRUE(fs::exists(frames / lock));

    std::fclose(held);  // as when its process is killed
    ASSERT_TRUE(old_scene.save(path.c_str(), &trace, SAVE_GEOMETRY_ALL)) << trace.text();
    EXPECT_FALSE(fs::exists(frames / staged));
    EXPECT_FALSE(fs::exists(frames / lock));
    EXPECT_EQ(found(path), "version 1");
}

// Only what a save made goes: files named nearly as a save's lock, and a
// pipe or a link at a staged file's name, are the user's.
TEST_F(scene_save_test, what_a_save_did_not_make_stays_in_the_frames_folder) {
    const fs::path frames = root / "s" / "frames";
    std::vector<std::string> kept = {".~notes.lock", ".~0123456789ABCDEF.lock", ".~0123456789abcde.lock",
                                     ".~0123456789abcdef0.lock", ".~0123456789abcdeg.lock"};
    for (const std::string& name : kept) write("s/frames/" + name, "the user's");
    write("s/frames/.~fedcba9876543210.lock", "");  // a killed save's
#ifndef _WIN32
    ASSERT_EQ(mkfifo((frames / "frame_000_00.bin.~fedcba9876543210").c_str(), 0600), 0);
    write("s/linked.txt", "the user's");
    fs::create_symlink("../linked.txt", frames / "frame_001_00.bin.~fedcba9876543210");
    kept.insert(kept.end(), {"frame_000_00.bin.~fedcba9876543210", "frame_001_00.bin.~fedcba9876543210"});
#endif
    ASSERT_TRUE(new_scene.save(path.c_str(), &trace, SAVE_GEOMETRY_ALL)) << trace.text();
    EXPECT_EQ(found(path), "version 2");
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(frames)) {
        const std::string name = entry.path().filename().string();
        if (!name.starts_with("frame_") || name.find('~') != std::string::npos) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(names, kept);
#ifndef _WIN32
    EXPECT_EQ(read("s/linked.txt"), "the user's");
#endif
}

// In an incremental animation a later frame's files hold the objects that
// moved when they were written. An object marked moving since is still read
// from frame 0's files; the text alone would no longer fit them, and a
// save with geometry writes the frames as the flags now say.
TEST_F(scene_save_test, an_object_marked_moving_since_its_files_were_written_moves_them_at_the_next_save) {
    lvx_scene_c original;
    build(original, 3);
    original.export_block.set_int(EXPORT_FLAG, EXPORT_FLAG_INCREMENTAL);
    original.frames[0]->objects[1]->blocks[OBJECT_BLOCK_FLAGS].set_int(OBJECT_MOVING, 1);
    original.frames[2]->objects[1]->blocks[OBJECT_BLOCK_FLAGS].set_int(OBJECT_MOVING, 1);
    const std::string incremental = at("i/scene.lvx");
    ASSERT_TRUE(original.save(incremental.c_str(), &trace, SAVE_GEOMETRY_ALL)) << trace.text();

    lvx_scene_c scene;
    ASSERT_TRUE(scene.load(incremental.c_str(), &trace)) << trace.text();
    EXPECT_TRUE(scene.text_alone_fits(incremental.c_str()));
    EXPECT_FALSE(scene.text_alone_fits(at("elsewhere/scene.lvx").c_str()));
    lvx_object_c& floor = *scene.frames[2]->objects[0];
    floor.blocks[OBJECT_BLOCK_FLAGS].set_int(OBJECT_MOVING, 1);
    EXPECT_FALSE(scene.text_alone_fits(incremental.c_str()));
    scene.set_frame(2);
    ASSERT_TRUE(scene.current()->error.empty()) << scene.current()->error.c_str();
    // The still floor of frame 2 is frame 0's.
    EXPECT_EQ(floor.mesh(0)->vertices[0].position[0], seed_of(3, 0, 0));

    ASSERT_TRUE(scene.save(incremental.c_str(), &trace, SAVE_GEOMETRY_ALL)) << trace.text();
    EXPECT_TRUE(scene.text_alone_fits(incremental.c_str()));
    // Frame 2's files now hold both objects, the floor as frame 0's.
    lvx_scene_c again;
    ASSERT_TRUE(again.load(incremental.c_str(), &trace)) << trace.text();
    again.set_frame(2);
    ASSERT_TRUE(again.current()->error.empty()) << again.current()->error.c_str();
    expect_same_geometry(*original.frames[0]->objects[0], *again.frames[2]->objects[0]);
    expect_same_geometry(*original.frames[2]->objects[1], *again.frames[2]->objects[1]);
    // The scene saved goes on reading its own, new, files.
    scene.set_frame(1);
    scene.set_frame(2);
    ASSERT_TRUE(scene.current()->error.empty()) << scene.current()->error.c_str();
    expect_same_geometry(*original.frames[0]->objects[0], floor);
}

// A later frame of an incremental animation may have fewer objects than
// frame 0: it reads only the first of frame 0's records, and still reads
// after its own save.
TEST_F(scene_save_test, a_later_frame_with_fewer_objects_reads_part_of_frame_0s_files) {
    lvx_scene_c original;
    material_c* stone = original.get_material("Stone");
    stone->add_layer_by_name("basic");
    original.export_block.set_int(EXPORT_FLAG, EXPORT_FLAG_INCREMENTAL);
    for (int32_t i = 0; i < 2; ++i) {
        lvx_frame_c* frame = original.add_frame();
        frame->add_camera("photographic");
        for (int32_t j = 0; j < 3 - i; ++j) {
            auto* object = new lvx_object_c;
            frame->add_object(object);
            add_seeded_mesh(*object, stone, 4, 3, seed_of(4, i, j));
        }
    }
    const std::string incremental = at("f/scene.lvx");
    ASSERT_TRUE(original.save(incremental.c_str(), &trace, SAVE_GEOMETRY_ALL)) << trace.text();

    lvx_scene_c scene;
    ASSERT_TRUE(scene.load(incremental.c_str(), &trace)) << trace.text();
    scene.set_frame(1);
    ASSERT_TRUE(scene.current()->error.empty()) << scene.current()->error.c_str();
    ASSERT_EQ(scene.current()->objects.cnt(), 2);
    for (int32_t j = 0; j < 2; ++j) expect_same_geometry(*original.frames[0]->objects[j], *scene.current()->objects[j]);
}

// What a process a test starts does (its role) in a scene folder, telling
// its parent how far it came by files it makes in signals. "hold": holds
// the folder's save lock until it is ended. "stop:step:K" and
// "stop:objects:K": saves version 2 and stops, until it is ended, after the
// save's K-th step or once it has written K objects (a companion file
// open). "late": saves version 2, waiting once its files are staged until
// its parent makes "late.go", and makes "late.waits" should it have to wait
// for the lock. "save": saves version 2. "rounds": saves version 2, of
// large objects, over and over, making "rounds.saved" after the first save,
// until its parent makes "rounds.end". True when its saves saved.
constexpr int32_t round_faces = 20000;  // 2.6 MB a record

bool run_role(const std::string& role, const fs::path& folder, const fs::path& signals) {
    const auto signal = [&](const char* name) { std::ofstream(signals / name) << name; };
    // Until the parent ends the process (or the hang guard runs out).
    const auto wait_to_be_ended = [] { poll_until([] { return false; }); };
    if (role == "hold") {
        process_lock_c lock;
        if (!lock.take(scene_save_lock_path(folder.string().c_str()).c_str(), 0)) return false;
        signal("held");
        wait_to_be_ended();
        return false;
    }
    if (role == "rounds") {
        lvx_scene_c scene;
        build(scene, 2, round_faces);
        bool saved = true;
        while (saved && !fs::exists(signals / "rounds.end")) {
            saved = scene.save((folder / "scene.lvx").string().c_str(), nullptr, SAVE_GEOMETRY_ALL);
            signal("rounds.saved");
        }
        return saved;
    }
    // Stops once it has written so many objects.
    class stopping_progress_c : public progress_c {
    public:
        explicit stopping_progress_c(std::function<void()> at_stop) : at_stop(std::move(at_stop)) {}
        int64_t stop = -1;

    protected:
        void moved() override {
            if (done() == stop) at_stop();
        }
        std::function<void()> at_stop;
    };
    const auto stop_here = [&] {
        signal("stopped");
        wait_to_be_ended();
    };
    lvx_scene_c scene;
    build(scene, 2);
    lvx_scene_save_c save(scene, (folder / "scene.lvx").string().c_str(), SAVE_GEOMETRY_ALL, nullptr);
    stopping_progress_c progress(stop_here);
    int32_t steps = 0;
    if (role.starts_with("stop:step:")) {
        const int32_t stop = std::stoi(role.substr(10));
        save.after_step = [&, stop] {
            if (++steps == stop) stop_here();
        };
    } else if (role.starts_with("stop:objects:")) {
        progress.stop = std::stoi(role.substr(13));
    } else if (role == "late") {
        save.after_step = [&] {
            if (++steps != frame_count) return;
            signal("late.ready");
            poll_until([&] { return fs::exists(signals / "late.go"); });
        };
        save.lock_busy = [&] { signal("late.waits"); };
    }
    return save.finish(&progress);
}

const char role_variable[] = "LVX_SCENE_SAVE_ROLE";

// Another process in a role: natively a fork, on Windows this program run
// again for the test below with the role in its environment.
class role_process_c {
public:
    role_process_c(const std::string& role, const fs::path& folder, const fs::path& signals) {
#ifdef _WIN32
        char program[MAX_PATH];
        GetModuleFileNameA(nullptr, program, MAX_PATH);
        child = std::make_unique<test_child_process_c>(
            "\"" + std::string(program) + "\" --gtest_filter=SceneSaveRole.*",
            std::vector<std::string>{std::string(role_variable) + "=" + role, "LVX_SCENE_SAVE_IN=" + folder.string(),
                                     "LVX_SCENE_SAVE_SIGNALS=" + signals.string()});
#else
        pid = fork();
        if (pid == 0) _exit(run_role(role, folder, signals) ? 0 : 1);
#endif
    }
    ~role_process_c() { end(); }
    role_process_c(const role_process_c&) = delete;
    role_process_c& operator=(const role_process_c&) = delete;

    bool started() const {
#ifdef _WIN32
        return child->started();
#else
        return pid > 0;
#endif
    }
    // Whether it has ended, without waiting.
    bool ended() {
#ifdef _WIN32
        return WaitForSingleObject(child->handle(), 0) == WAIT_OBJECT_0;
#else
        if (pid > 0 && !code && waitpid(pid, &status, WNOHANG) == pid)
            code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return code.has_value();
#endif
    }
    // Its exit code: 0 when its save saved; none when it has not ended
    // within the hang guard.
    std::optional<int> wait() {
        if (!poll_until([&] { return ended(); })) return std::nullopt;
#ifdef _WIN32
        return int(*child->wait());
#else
        return code;
#endif
    }
    // Ends it as a kill would, and waits until it has.
    void end() {
#ifdef _WIN32
        if (child->started() && !ended()) TerminateProcess(child->handle(), 9);
        (void)child->wait();
#else
        if (pid > 0 && !ended()) kill(pid, SIGKILL);
        (void)wait();
#endif
    }

private:
#ifdef _WIN32
    std::unique_ptr<test_child_process_c> child;
#else
    pid_t pid = -1;
    int status = 0;
    std::optional<int> code;
#endif
};

// The processes role_process_c starts on Windows.
TEST(SceneSaveRole, runs_the_role_its_parent_names) {
    const char* role = std::getenv(role_variable);
    if (!role) GTEST_SKIP() << "runs in the processes the scene_save_test tests start";
    EXPECT_TRUE(run_role(role, std::getenv("LVX_SCENE_SAVE_IN"), std::getenv("LVX_SCENE_SAVE_SIGNALS")));
}

// Two processes save the folder at once, the second staging its files
// while the first puts its text in place: the second waits for the first's
// files to be moved too, and then puts its own in place. Both saved, and
// the folder holds the second's scene whole.
TEST_F(scene_save_test, two_processes_saving_one_folder_at_once_both_leave_it_whole) {
    role_process_c late("late", root / "s", root);
    ASSERT_TRUE(late.started());
    ASSERT_TRUE(poll_until([&] { return fs::exists(root / "late.ready"); }));
    lvx_scene_c third;
    build(third, 3);
    lvx_scene_save_c save(third, path.c_str(), SAVE_GEOMETRY_ALL, &trace);
    int32_t steps = 0;
    save.after_step = [&] {
        // Once this text is in place the other goes on: it waits for the
        // lock, or (without one) puts its text and files in place before
        // these files are moved.
        if (++steps != frame_count + 1) return;
        std::ofstream(root / "late.go") << "go";
        ASSERT_TRUE(poll_until([&] { return fs::exists(root / "late.waits") || late.ended(); }));
    };
    EXPECT_TRUE(save.finish()) << trace.text();
    EXPECT_EQ(late.wait(), 0);
    EXPECT_EQ(found(path), "version 2");
}

// Two processes save one folder over and over, their files large enough
// that one writes while the other puts its files in place: every save
// saves, and each time neither puts files in place (a reader holding the
// save lock) the folder holds one of the two scenes whole.
TEST_F(scene_save_test, two_processes_saving_one_folder_over_and_over_leave_it_whole_each_time) {
    role_process_c other("rounds", root / "s", root);
    ASSERT_TRUE(other.started());
    ASSERT_TRUE(poll_until([&] { return fs::exists(root / "rounds.saved") || other.ended(); }));
    lvx_scene_c third;
    build(third, 3, round_faces);
    const std::string lock = scene_save_lock_path((root / "s").string().c_str()).c_str();
    for (int32_t round = 0; round < 8; ++round) {
        SCOPED_TRACE(round);
        EXPECT_TRUE(third.save(path.c_str(), &trace, SAVE_GEOMETRY_ALL)) << trace.text();
        process_lock_c reading;
        ASSERT_TRUE(reading.take(lock.c_str(), hang_guard_left_ms()));
        const std::string now = found(path);
        EXPECT_TRUE(now == "version 2" || now == "version 3") << now;
    }
    std::ofstream(root / "rounds.end") << "end";
    EXPECT_EQ(other.wait(), 0);
}

// A scene loaded before another process saved its folder with geometry: a
// text alone would name files no longer there. Whether the other save came
// before the save began, before it finished, or while it waited for the
// folder's lock after reading the files, the save fails saying why, and the
// other's scene stays whole.
TEST_F(scene_save_test, a_text_alone_is_not_put_over_the_files_of_another_processs_save) {
    enum when_t { before, begun, waiting };
    for (const when_t when : {before, begun, waiting}) {
        SCOPED_TRACE(when == before ? "saved before" : when == begun ? "saved once begun" : "saved while it waited");
        ASSERT_TRUE(old_scene.save(path.c_str(), &trace, SAVE_GEOMETRY_ALL)) << trace.text();
        lvx_scene_c scene;
        ASSERT_TRUE(scene.load(path.c_str(), &trace)) << trace.text();
        ASSERT_TRUE(scene.text_alone_fits(path.c_str()));
        const auto other_saves = [&] {
            role_process_c other("save", root / "s", root);
            ASSERT_TRUE(other.started());
            EXPECT_EQ(other.wait(), 0);
        };
        if (when == before) {
            ASSERT_NO_FATAL_FAILURE(other_saves());
        }
        EXPECT_EQ(scene.text_alone_fits(path.c_str()), when != before);
        trace_lines_c lines;
        lvx_scene_save_c save(scene, path.c_str(), SAVE_GEOMETRY_NEEDED, &lines);
        if (when == begun) {
            ASSERT_NO_FATAL_FAILURE(other_saves());
        }
        // Held here until the save waits for it: the other then saves.
        process_lock_c held;
        if (when == waiting) {
            ASSERT_TRUE(held.take(scene_save_lock_path((root / "s").string().c_str()).c_str(), 0));
            save.lock_busy = [&] {
                held.release();
                other_saves();
            };
        }
        EXPECT_FALSE(save.finish());
        ASSERT_EQ(lines.error_count, 1) << lines.text();
        // The frames the scene did not hold were to be read from the files
        // the other save replaced; a text alone would name them.
        const char* why = when != waiting ? "belongs to another save than the scene text"
                                          : "another save has replaced its geometry (companion file ";
        EXPECT_NE(lines.text().find(why), std::string::npos) << lines.text();
        EXPECT_EQ(found(path), "version 2");
    }
}

// The thread that owns the scene (the window's) never waits on the
// companion files: a save that may be a text alone reads them in finish
// only. Out of their place while the save begins, they are found there.
// Saved elsewhere the scene's files are written after all, the text naming
// their new stamp; so too for a scene without stamps (as exporters write
// them), whose text alone stays without.
TEST_F(scene_save_test, a_save_reads_the_companion_files_only_once_it_finishes) {
    write("u/scene.lvx", without_text_stamp(read("s/scene.lvx")));
    for (const char* name : {"frame_000_00.bin", "frame_001_00.bin", "frame_002_00.bin"})
        write(std::string("u/frames/") + name, without_companion_stamp(read(std::string("s/frames/") + name)));
    for (const std::string folder : {"s", "u"}) {
        SCOPED_TRACE(folder);
        const std::string text = at(folder + "/scene.lvx");
        lvx_scene_c scene;
        ASSERT_TRUE(scene.load(text.c_str(), &trace)) << trace.text();
        const fs::path frames = root / folder / "frames", away = root / "away";
        const std::map<std::string, std::string> before = folder_files(frames);
        fs::rename(frames, away);
        lvx_scene_save_c save(scene, text.c_str(), SAVE_GEOMETRY_NEEDED, &trace);
        fs::remove(frames);  // (made for the text, empty)
        fs::rename(away, frames);
        ASSERT_TRUE(save.finish()) << trace.text();
        EXPECT_FALSE(save.writes_geometry());
        EXPECT_STREQ(save.stamp(), scene.companion_stamp.c_str());
        EXPECT_EQ(text_stamp_of(read(folder + "/scene.lvx")), save.stamp());
        EXPECT_EQ(folder_files(frames), before);
        EXPECT_EQ(found(text), "version 1");

        const std::string copy = at(folder + "-copy/scene.lvx");
        lvx_scene_save_c elsewhere(scene, copy.c_str(), SAVE_GEOMETRY_NEEDED, &trace);
        ASSERT_TRUE(elsewhere.finish()) << trace.text();
        EXPECT_TRUE(elsewhere.writes_geometry());
        EXPECT_STRNE(elsewhere.stamp(), scene.companion_stamp.c_str());
        EXPECT_EQ(text_stamp_of(read(folder + "-copy/scene.lvx")), elsewhere.stamp());
        EXPECT_EQ(found(copy), "version 1");
        EXPECT_EQ(found(text), "version 1");
    }
}

// A file numbered past those a save wrote, which the clean-up could not
// remove: no reader of the text opens it, and the save says it saved.
TEST_F(scene_save_test, a_file_numbered_past_the_saves_own_does_not_fail_it) {
    const std::string leftover = read("s/frames/frame_000_00.bin");  // the old save's
    lvx_scene_save_c save(new_scene, path.c_str(), SAVE_GEOMETRY_ALL, &trace);
    int32_t steps = 0;
    save.after_step = [&] {
        if (++steps == frame_count + 1) write("s/frames/frame_000_01.bin", leftover);
    };
    EXPECT_TRUE(save.finish()) << trace.text();
    EXPECT_TRUE(trace.lines.empty()) << trace.text();
    EXPECT_EQ(read("s/frames/frame_000_01.bin"), leftover);
    EXPECT_EQ(found(path), "version 2");
}

// A program that takes no lock puts another text in place while a save
// moves its files: the save says so instead of that it saved.
TEST_F(scene_save_test, a_text_replaced_during_the_save_fails_it) {
    const std::string before = read("s/scene.lvx");
    lvx_scene_save_c save(new_scene, path.c_str(), SAVE_GEOMETRY_ALL, &trace);
    int32_t steps = 0;
    save.after_step = [&] {
        if (++steps == frame_count + 1) write("s/scene.lvx", before);
    };
    EXPECT_FALSE(save.finish());
    const std::string said = "error: Scene file " + path + " was changed by another program during the save: it names stamp " +
                             text_stamp_of(before) + ", the save wrote stamp " + save.stamp();
    EXPECT_EQ(trace.lines, std::vector<std::string>{said});
}

// Another process holds the folder's save lock: a save that may not wait
// fails saying so, and the scene stays as it was. Once that process is
// killed its lock is free, and a save takes it.
TEST_F(scene_save_test, a_save_that_cannot_have_the_lock_in_time_says_so_and_a_killed_holder_frees_it) {
    const std::map<std::string, std::string> before = folder_files(root / "s");
    role_process_c holder("hold", root / "s", root);
    ASSERT_TRUE(holder.started());
    ASSERT_TRUE(poll_until([&] { return fs::exists(root / "held"); }));
    {
        lvx_scene_save_c save(new_scene, path.c_str(), SAVE_GEOMETRY_ALL, &trace);
        save.lock_wait_ms = 0;
        EXPECT_FALSE(save.finish());
    }
    const std::string lock = scene_save_lock_path((root / "s").string().c_str()).c_str();
    EXPECT_EQ(trace.lines, std::vector<std::string>{"error: Could not save scene file " + path +
                                                    ": another save into its folder is still running (it holds " +
                                                    lock + ")"});
    std::map<std::string, std::string> after = folder_files(root / "s");
    EXPECT_EQ(after.erase("frames/.save.lock"), 1u);
    EXPECT_EQ(after, before);
    EXPECT_EQ(found(path), "version 1");

    holder.end();
    trace.lines.clear();
    ASSERT_TRUE(new_scene.save(path.c_str(), &trace, SAVE_GEOMETRY_ALL)) << trace.text();
    EXPECT_EQ(found(path), "version 2");
    EXPECT_FALSE(fs::exists(lock));
}

// Saves killed at many points, with a companion file open, with files
// staged and the lock held, with files moved, leave what the next save that
// ends removes: the folder then holds the scene's files alone.
TEST_F(scene_save_test, the_next_save_removes_what_killed_saves_left) {
    for (const char* role : {"stop:objects:1", "stop:objects:3", "stop:step:2", "stop:step:4", "stop:objects:5",
                             "stop:step:5"}) {
        SCOPED_TRACE(role);
        fs::remove(root / "stopped");
        role_process_c killed(role, root / "s", root);
        ASSERT_TRUE(killed.started());
        ASSERT_TRUE(poll_until([&] { return fs::exists(root / "stopped") || killed.ended(); }));
        ASSERT_TRUE(fs::exists(root / "stopped"));
        killed.end();
        const std::string left = found(path);
        EXPECT_TRUE(left == "version 1" || left == "version 2") << left;
    }
    ASSERT_GT(folder_files(root / "s").size(), 4u) << "the killed saves left nothing";
    ASSERT_TRUE(old_scene.save(path.c_str(), &trace, SAVE_GEOMETRY_ALL)) << trace.text();
    EXPECT_EQ(found(path), "version 1");
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(root / "s"))
        names.push_back(entry.path().lexically_relative(root / "s").generic_string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"frames", "frames/frame_000_00.bin", "frames/frame_001_00.bin",
                                               "frames/frame_002_00.bin", "scene.lvx"}));
}

#ifdef _WIN32
const char save_folder_variable[] = "LVX_SCENE_SAVE_FOLDER";

// In the process a_process_killed_in_a_save... starts: saves version 2 in
// the folder it names and, after the step it names, holds the mutex it
// names until it is ended.
TEST(SceneSaveChild, saves_until_its_parent_ends_it) {
    const char* folder = std::getenv(save_folder_variable);
    if (!folder) GTEST_SKIP() << "runs in the processes a_process_killed_in_a_save... starts";
    const int32_t stop = std::atoi(std::getenv("LVX_SCENE_SAVE_STOP"));
    const std::string signal = std::getenv("LVX_SCENE_SAVE_SIGNAL");
    lvx_scene_c scene;
    build(scene, 2);
    lvx_scene_save_c save(scene, (fs::path(folder) / "scene.lvx").string().c_str(), SAVE_GEOMETRY_ALL, nullptr);
    int32_t steps = 0;
    save.after_step = [&] {
        if (++steps != stop) return;
        CreateMutexA(nullptr, TRUE, signal.c_str());
        Sleep(DWORD(hang_guard_left_ms()));
    };
    save.finish();
}

// A process ended for good in a save, its files open: after its first
// companion file the old scene is there, once its text is in place the new
// one, its files under their staged names.
TEST_F(scene_save_test, a_process_killed_in_a_save_leaves_the_old_scene_or_the_new_one) {
    char program[MAX_PATH];
    GetModuleFileNameA(nullptr, program, MAX_PATH);
    const struct {
        int32_t stop;
        const char* left;
    } cases[] = {{1, "version 1"}, {4, "version 2"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stop);
        const fs::path folder = root / ("killed" + std::to_string(c.stop));
        fs::copy(root / "s", folder, fs::copy_options::recursive);
        const std::string signal =
            "lvx_scene_save_" + std::to_string(GetCurrentProcessId()) + "_" + std::to_string(c.stop);
        test_child_process_c child(
            "\"" + std::string(program) + "\" --gtest_filter=SceneSaveChild.*",
            {std::string(save_folder_variable) + "=" + folder.string(), "LVX_SCENE_SAVE_STOP=" + std::to_string(c.stop),
             "LVX_SCENE_SAVE_SIGNAL=" + signal});
        ASSERT_TRUE(child.started());
        HANDLE held = nullptr;
        ASSERT_TRUE(poll_until([&] { return (held = OpenMutexA(SYNCHRONIZE, FALSE, signal.c_str())) != nullptr; }));
        CloseHandle(held);
        ASSERT_TRUE(TerminateProcess(child.handle(), 9));
        ASSERT_EQ(child.wait(), 9u);
        EXPECT_EQ(found(folder / "scene.lvx"), c.left);
    }
}
#endif

}  // namespace
