#include "app/viewport/viewport_object_views.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "app/viewport/viewport_view.h"
#include "render/scene/frame.h"
#include "render/scene/object.h"
#include "render/scene/sample_scenes_testing.h"
#include "render/scene/scene.h"
#include "testing/hang_guard.h"

namespace {

pblock_c& rows(lvx_scene_c& scene, int32_t i) { return scene.current()->objects[i]->blocks[OBJECT_BLOCK_OBJECT]; }

// The engine thread sees an object's view as it was handed over: an edit of
// its rows reaches it only with the next refresh; lengths are in engine
// units (8192 per 200 m); an object that was not handed over is hidden.
TEST(ViewportObjectViews, RowsReachTheReaderOnlyWhenHandedOver) {
    lvx_scene_c scene;
    build_room_scene(scene);  // objects Room, Box, Lamp
    const lvx_object_c* box = scene.current()->objects[1];
    viewport_object_views_c views;
    EXPECT_EQ(views.view(box).mode, 0);  // nothing handed over yet

    rows(scene, 1).set_int(OBJECT_VIEW_NORMALS, 1);
    rows(scene, 1).set_float(OBJECT_NLENGTH, 2.0);
    rows(scene, 1).set_int(OBJECT_VIEW_PIVOT, 0);
    EXPECT_TRUE(views.refresh(&scene));
    EXPECT_FALSE(views.refresh(&scene));  // nothing changed
    viewport_object_view_t view = views.view(box);
    EXPECT_EQ(view.mode, 2);  // "Solid mesh"
    EXPECT_FLOAT_EQ(view.normals_length, float(2.0 * 8192 / 20000));
    EXPECT_EQ(view.pivot_length, 0);

    rows(scene, 1).set_int(OBJECT_VIEWPORT, 0);
    EXPECT_EQ(views.view(box).mode, 2);
    EXPECT_TRUE(views.refresh(&scene));
    EXPECT_EQ(views.view(box).mode, 0);

    // The pivot's origin and axes, moved in place as the Objects page does.
    lvx_object_c& moved = *scene.current()->objects[1];
    rows(scene, 1).set_int(OBJECT_VIEW_PIVOT, 1);
    const double before[3][3] = {{moved.O[0], moved.O[1], moved.O[2]},
                                 {moved.X[0], moved.X[1], moved.X[2]},
                                 {moved.Y[0], moved.Y[1], moved.Y[2]}};
    EXPECT_TRUE(views.refresh(&scene));
    const double after[3][3] = {{1.5, -2, 3}, {0, 0, 1}, {0, -1, 0}};
    for (int i = 0; i < 3; ++i) {
        moved.O[i] = after[0][i];
        moved.X[i] = after[1][i];
        moved.Y[i] = after[2][i];
    }
    for (int a = 0; a < 3; ++a)
        for (int i = 0; i < 3; ++i) EXPECT_EQ(views.view(box).pivot[a][i], float(before[a][i])) << a << i;
    EXPECT_TRUE(views.refresh(&scene));
    for (int a = 0; a < 3; ++a)
        for (int i = 0; i < 3; ++i) EXPECT_EQ(views.view(box).pivot[a][i], float(after[a][i])) << a << i;

    const lvx_object_c stranger;
    EXPECT_EQ(views.view(&stranger).mode, 0);
    EXPECT_TRUE(views.refresh(nullptr));
    EXPECT_EQ(views.view(scene.current()->objects[0]).mode, 0);
}

// A reader on another thread, as the engine's frames are, while the GUI
// thread switches an object between Hide and Solid mesh with its helpers
// and hands the views over: each view read is one that was handed over.
TEST(ViewportObjectViews, AReaderThreadSeesOnlyHandedOverViewsWhileTheRowsAreEdited) {
    lvx_scene_c scene;
    build_room_scene(scene);
    const lvx_object_c* box = scene.current()->objects[1];
    rows(scene, 1).set_int(OBJECT_VIEWPORT, 0);
    viewport_object_views_c views;
    views.refresh(&scene);

    std::atomic<bool> done{false};
    std::atomic<int32_t> mixed{0};
    std::thread reader([&] {
        while (!done.load()) {
            const viewport_object_view_t view = views.view(box);
            const bool shown = view.mode == 2 && view.normals_length > 0 && view.pivot_length > 0;
            const bool hidden = view.mode == 0 && view.normals_length == 0 && view.pivot_length == 0;
            if (!shown && !hidden) ++mixed;
        }
    });
    for (int32_t i = 0; i < 500; ++i) {
        for (const int32_t value : {0, 1}) {
            rows(scene, 1).set_int(OBJECT_VIEWPORT, 2 * value);
            rows(scene, 1).set_int(OBJECT_VIEW_NORMALS, value);
            rows(scene, 1).set_int(OBJECT_VIEW_PIVOT, value);
            views.refresh(&scene);
        }
    }
    done = true;
    reader.join();
    EXPECT_EQ(mixed.load(), 0);
}

// The engine thread holds the frame lock for the whole of its draw: the
// GUI thread's refresh returns without waiting for that draw to end, keeps
// what it held, and hands the edit over at the first refresh after it.
TEST(ViewportObjectViews, RefreshDoesNotWaitForADrawHoldingTheFrame) {
    lvx_scene_c scene;
    build_room_scene(scene);
    const lvx_object_c* box = scene.current()->objects[1];
    viewport_object_views_c views;
    views.refresh(&scene);
    ASSERT_EQ(views.view(box).mode, 2);

    std::mutex m;
    std::condition_variable changed;
    bool drawing = false, refreshed = false, refreshed_while_drawing = false;
    std::thread draw([&] {
        std::lock_guard<std::mutex> frame(scene.frame_mutex);
        std::unique_lock<std::mutex> hold(m);
        drawing = true;
        changed.notify_all();
        // A draw that lasts until the refresh has returned; a refresh that
        // waits for it ends it only at the hang guard, and the test fails.
        refreshed_while_drawing = changed.wait_for(hold, hang_guard_left(), [&] { return refreshed; });
    });
    {
        std::unique_lock<std::mutex> hold(m);
        changed.wait(hold, [&] { return drawing; });
    }
    rows(scene, 1).set_int(OBJECT_VIEWPORT, 0);
    EXPECT_FALSE(views.refresh(&scene));
    {
        std::lock_guard<std::mutex> hold(m);
        refreshed = true;
    }
    changed.notify_all();
    draw.join();
    EXPECT_TRUE(refreshed_while_drawing);
    EXPECT_EQ(views.view(box).mode, 2);  // the set held
    EXPECT_TRUE(views.refresh(&scene));
    EXPECT_EQ(views.view(box).mode, 0);
}

}  // namespace
