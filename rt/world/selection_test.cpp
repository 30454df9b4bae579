#include "rt/world/selection.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

void expect_vec3_near(const ozmsdk_vec3_c& a, const ozmsdk_vec3_c& b, float tolerance, const char* what) {
    EXPECT_NEAR(a.x, b.x, tolerance) << what;
    EXPECT_NEAR(a.y, b.y, tolerance) << what;
    EXPECT_NEAR(a.z, b.z, tolerance) << what;
}

ozmsdk_vec3_c toward(const ozmsdk_vec3_c& from, const ozmsdk_vec3_c& to) { return (to - from).unit(); }

// A camera 100 units from the origin along -X, looking along +X.
ozm_camera_c camera_ahead() {
    ozm_camera_c c;
    c.set_O({-100, 0, 0});
    return c;
}

TEST(Selection, ItemsAreUniqueAndSetTheFlag) {
    ozm_sel_c sel;
    ozm_trackable_c a(0), b(0);
    a.set_O({2, 0, 0});
    b.set_O({0, 4, 6});
    EXPECT_TRUE(sel.sel_empty());
    sel.add(&a, 0, 8, 3);
    sel.add(&a, 0, 8, 3);
    EXPECT_EQ(sel.sel_cnt(), 1);
    EXPECT_TRUE(a.selected);
    int32_t kind, index;
    sel.sel_cur(kind, index);
    EXPECT_EQ(kind, 8);
    EXPECT_EQ(index, 3);
    sel.add(&b, 0, 9, 0);
    sel.sel_cur(kind, index);
    EXPECT_EQ(kind, -1);
    EXPECT_EQ(index, -1);
    ozmsdk_vec3_c c;
    sel.sel_center(c);
    expect_vec3_near(c, {1, 2, 3}, 0, "centre");

    ozm_sel_c bare;
    bare.add(&a, 1, 0, 0);
    bare.sel_cur(kind, index);
    EXPECT_EQ(kind, -1);  // a bare item is no entity
    ozm_sel_c none;
    none.sel_center(c);
    expect_vec3_near(c, {0, 0, 0}, 0, "no items");
}

TEST(Selection, TrackerSizeFollowsTheDepth) {
    ozm_sel_c sel;
    ozm_trackable_c t(0);
    sel.add(&t, 0, 9, 0);
    EXPECT_FLOAT_EQ(ozm_sel_c::tracker_size(sel.items[0], camera_ahead()), 18.431999f);
}

TEST(Selection, MoveTrackerHandles) {
    // s = 18.431999: the end balls sit 16.588799 from the origin with
    // radius 1.8431999, the plane balls at s / 3 along both axes, the
    // cylinders have radius 0.36864.
    ozm_sel_c sel;
    ozm_trackable_c t(0);
    sel.add(&t, 0, 9, 0);
    const ozm_camera_c cam = camera_ahead();
    const ozmsdk_vec3_c down(0, 0, -1);
    struct case_t {
        ozmsdk_vec3_c origin;
        bool hit;
        int32_t bits;
        float dist;
    };
    const float s = 18.431999f;
    const case_t cases[] = {
        {{0.9f * s, 0, 50}, true, TRACKER_BITS_X, 50 - 0.1f * s},             // X end ball, before its cylinder
        {{0, 0.9f * s, 50}, true, TRACKER_BITS_Y, 50 - 0.1f * s},             // Y end ball
        {{s / 3, s / 3, 50}, true, TRACKER_BITS_XY, 50 - 0.1f * s},           // XY plane ball
        {{500, 0, 50}, true, TRACKER_BITS_X, 50 - 0.02f * s},                 // the X cylinder is infinite
        {{500, 0.3f, 50}, true, TRACKER_BITS_X, 50 - std::sqrt(0.02f * s * 0.02f * s - 0.09f)},
        {{500, 0.4f, 50}, false, 0, 0},                                       // just outside it
        {{5, 10, 50}, false, 0, 0},
    };
    for (const case_t& c : cases) {
        SCOPED_TRACE(testing::Message() << c.origin.x << ", " << c.origin.y);
        ozmsdk_sel_hit_t hit;
        sel.hit_test_tracker(hit, c.origin, down, cam);
        EXPECT_EQ(hit.hit, c.hit);
        EXPECT_EQ(hit.bits, c.bits);
        EXPECT_NEAR(hit.dist, c.dist, 1e-4f);
        EXPECT_EQ(hit.item, 0);
    }
    // A ray from the side through the XZ plane ball.
    ozmsdk_sel_hit_t hit;
    sel.hit_test_tracker(hit, {s / 3, -50, s / 3}, {0, 1, 0}, cam);
    EXPECT_EQ(hit.bits, TRACKER_BITS_XZ);
}

TEST(Selection, RotateAndScaleTrackerHandles) {
    ozm_sel_c sel;
    ozm_trackable_c t(0);
    sel.add(&t, 0, 9, 0);
    const ozm_camera_c cam = camera_ahead();
    const float s = 18.431999f;
    ozmsdk_sel_hit_t hit;
    sel.tracker_set_mode(OZMSDK_TRACKER_ROTATE);
    sel.hit_test_tracker(hit, {s / 3, s / 3, 50}, {0, 0, -1}, cam);
    EXPECT_FALSE(hit.hit);  // no plane balls
    sel.hit_test_tracker(hit, {0, 0.9f * s, 50}, {0, 0, -1}, cam);
    EXPECT_EQ(hit.bits, TRACKER_BITS_Y);

    // The scale centre: the triangle through 0.45 s on each axis, seen
    // along (-1, -1, -1); its plane x + y + z = 0.45 s.
    sel.tracker_set_mode(OZMSDK_TRACKER_SCALE);
    const ozmsdk_vec3_c d = ozmsdk_vec3_c(-1, -1, -1).unit();
    sel.hit_test_tracker(hit, {20, 20, 20}, d, cam);
    EXPECT_EQ(hit.bits, TRACKER_BITS_ALL);
    EXPECT_NEAR(hit.dist, (60 - 0.45f * s) / std::sqrt(3.0f), 1e-4f);
    // A plane strip between 0.45 s and 0.65 s of X and Y, seen from above.
    sel.hit_test_tracker(hit, {0.3f * s, 0.25f * s, 50}, {0, 0, -1}, cam);
    EXPECT_EQ(hit.bits, TRACKER_BITS_XY);
    EXPECT_NEAR(hit.dist, 50, 1e-4f);
}

TEST(Selection, NearestItemWins) {
    ozm_sel_c sel;
    ozm_trackable_c far(0), near(0);
    far.set_O({0, 0, 0});
    near.set_O({0, 0, 10});
    sel.add(&far, 0, 9, 0);
    sel.add(&near, 0, 9, 1);
    ozmsdk_sel_hit_t hit;
    sel.hit_test_tracker(hit, {500, 0, 50}, {0, 0, -1}, camera_ahead());
    EXPECT_EQ(hit.item, 1);
    EXPECT_NEAR(hit.dist, 40 - 0.02f * 18.431999f, 1e-4f);
}

// Two items dragged by the first one's handle, seen by a camera at
// (0, -100, 0).
class TrackerDrag : public ::testing::Test {
protected:
    void SetUp() override {
        a.set_O({0, 0, 0});
        b.set_O({3, 4, 5});
        sel.add(&a, 0, 9, 0);
        sel.add(&b, 0, 9, 1);
    }
    void pick(int32_t bits, const ozmsdk_vec3_c& target) {
        ozmsdk_sel_hit_t hit{true, bits, 100, 0};
        sel.tracker_set_hit(hit, eye, toward(eye, target));
    }
    void drag(bool commit, const ozmsdk_vec3_c& target) { sel.tracker_set_end(commit, eye, toward(eye, target)); }

    ozm_sel_c sel;
    ozm_trackable_c a{0}, b{0};
    const ozmsdk_vec3_c eye{0, -100, 0};
};

TEST_F(TrackerDrag, XHandleMovesAlongXOnly) {
    sel.tracker_set_mode(OZMSDK_TRACKER_MOVE);
    pick(TRACKER_BITS_X, {2, 0, 0});
    drag(false, {7, 0, 5});
    // The drag plane holds the X axis and faces the latest ray, normal
    // along (0, 100, 5): the ray toward (7, 0, 5) meets it at 10000 / 10025
    // of the way, at x = 7 x 10000 / 10025.
    const float dx = 7 * 10000.0f / 10025.0f - 2;
    expect_vec3_near(a.O, {dx, 0, 0}, 1e-4f, "a");
    expect_vec3_near(b.O, {3 + dx, 4, 5}, 1e-4f, "b");
    expect_vec3_near(a.X, {1, 0, 0}, 0, "a keeps its axes");
    // Without commit every step starts from the snapshots.
    drag(false, {2, 0, 0});
    expect_vec3_near(a.O, {0, 0, 0}, 1e-5f, "back");
    EXPECT_EQ(sel.move.x, 0.0f);
}

TEST_F(TrackerDrag, PlaneHandleMovesInItsPlane) {
    sel.tracker_set_mode(0);  // the pivot tracker moves like MOVE
    pick(TRACKER_BITS_XZ, {1, 0, 1});
    drag(false, {4, 0, -2});
    expect_vec3_near(a.O, {3, 0, -3}, 1e-4f, "a");
    expect_vec3_near(b.O, {6, 4, 2}, 1e-4f, "b");
}

TEST_F(TrackerDrag, CommitMovesTheSnapshots) {
    sel.tracker_set_mode(OZMSDK_TRACKER_MOVE);
    pick(TRACKER_BITS_X, {1, 0, 0});
    drag(true, {4, 0, 0});
    expect_vec3_near(a.O, {3, 0, 0}, 1e-4f, "first");
    expect_vec3_near(sel.items[1].O0, {6, 4, 5}, 1e-4f, "snapshot");
    // The same ray again, without a new pick: the start ray did not move.
    drag(false, {4, 0, 0});
    expect_vec3_near(a.O, {6, 0, 0}, 1e-4f, "twice");
    expect_vec3_near(b.O, {9, 4, 5}, 1e-4f, "twice");
    sel.tracker_clr_hit();
    EXPECT_FALSE(sel.picked.hit);
    expect_vec3_near(a.O, {6, 0, 0}, 1e-4f, "kept");
}

TEST_F(TrackerDrag, RotateHandleTurnsEachItemAboutItsOrigin) {
    sel.tracker_set_mode(OZMSDK_TRACKER_ROTATE);
    pick(TRACKER_BITS_Z, {0, 0, 1});
    drag(false, {0, 0, 3});
    // Two units along -Z of the start: +0.2 radian about world Z.
    const float c = std::cos(0.2f), s = std::sin(0.2f);
    expect_vec3_near(a.X, {c, s, 0}, 1e-5f, "a X");
    expect_vec3_near(b.Y, {-s, c, 0}, 1e-5f, "b Y");
    expect_vec3_near(b.O, {3, 4, 5}, 0, "b stays");
}

TEST_F(TrackerDrag, ScaleTrackerChangesNothing) {
    sel.tracker_set_mode(OZMSDK_TRACKER_SCALE);
    for (int32_t bits : {1, 2, 4, 3, 5, 6, 255}) {
        pick(bits, {1, 0, 1});
        drag(true, {9, 0, -7});
        expect_vec3_near(a.O, {0, 0, 0}, 0, "a");
        expect_vec3_near(b.O, {3, 4, 5}, 0, "b");
        expect_vec3_near(b.X, {1, 0, 0}, 0, "b X");
    }
}

TEST(TrackerDragEmpty, WithoutItemsNothingMoves) {
    ozm_sel_c sel;
    sel.tracker_set_hit({true, 1, 1, 3}, {0, 0, 0}, {1, 0, 0});
    sel.tracker_set_end(true, {0, 0, 0}, {0, 1, 0});
    EXPECT_TRUE(sel.sel_empty());
}

}  // namespace
