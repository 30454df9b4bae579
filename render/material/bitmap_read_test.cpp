// A picked bitmap file read off the window thread: the pick returns before
// the read, the submap keeps its picture until the file's arrives whole, a
// newer pick or the submap's end leaves an older read nothing to land on,
// and a refusal comes back with its reasons.

#include "render/material/bitmap_read.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "render/material/map.h"
#include "render/material/map_editor.h"
#include "render/material/map_places.h"
#include "render/material/procedural_testing.h"
#include "render/material/submap_bitmap.h"
#include "testing/hang_guard.h"
#include "testing/temp_folder.h"

namespace {

// The reader a window side installs, with its reads held on their threads
// until the test lets them go, and their arrivals run when the test says,
// on the test's thread (the window thread).
class held_reads_c {
public:
    struct arrival_t {
        lvx_submap_c* submap;
        std::string refused, reasons;
    };

    held_reads_c() {
        bitmap_set_reader({[this](std::function<void()> read, std::function<void()> arrive) {
                               reads.push_back({std::thread([this, read] {
                                                    {
                                                        std::unique_lock<std::mutex> lock(m);
                                                        opened.wait_for(lock, hang_guard_left(), [this] { return open; });
                                                    }
                                                    read();
                                                }),
                                                std::move(arrive)});
                               return true;
                           },
                           [this](lvx_submap_c& submap, const char* refused, const char* reasons) {
                               arrivals.push_back({&submap, refused ? refused : "", reasons});
                           }});
    }
    ~held_reads_c() {
        let_go();
        for (read_t& r : reads)
            if (r.thread.joinable()) r.thread.join();
        bitmap_set_reader({});
    }
    void let_go() {
        {
            std::lock_guard<std::mutex> lock(m);
            open = true;
        }
        opened.notify_all();
    }
    // The read's end, then its arrival here; reads count from 0 in pick order.
    void arrive(size_t read) {
        reads[read].thread.join();
        reads[read].arrive();
    }

    std::vector<arrival_t> arrivals;

private:
    struct read_t {
        std::thread thread;
        std::function<void()> arrive;
    };
    std::vector<read_t> reads;
    std::mutex m;
    std::condition_variable opened;
    bool open = false;
};

class counting_editor_c : public map_editor_c {
public:
    void update_preview() override { ++previews; }
    void refuse_image(const char* path, const char*) override { refused = path; }
    int previews = 0;
    std::string refused;
};

class BitmapRead : public temp_folder_test {
protected:
    // A 1 x 1 RGB8 file of one colour.
    std::string picture(const std::string& name, uint8_t r, uint8_t g, uint8_t b) {
        img_c image(1, 1, OZMSDK_IMG_FORMAT_RGB8, 1, 1, nullptr);
        const uint8_t pixel[3] = {r, g, b};
        std::memcpy(image.buffer, pixel, 3);
        EXPECT_TRUE(image.save(at(name).c_str(), 0));
        return at(name);
    }
    static void pick(lvx_submap_bitmap_c& bitmap, const std::string& path) {
        bitmap.blocks[SUBMAP_BLOCK_KIND].set_text(BITMAP_PATH, path.c_str());
        bitmap.notify(&bitmap.blocks[SUBMAP_BLOCK_KIND], BITMAP_PATH);
    }
    static void expect_placeholder(const lvx_submap_c& submap) {
        EXPECT_EQ(submap.get_width(), 64);
        expect_color(evaluate_at(submap, 0.1, 0.9), 243 / 255.0f, 151 / 255.0f, 28 / 255.0f);
    }

    held_reads_c reads;
};

TEST_F(BitmapRead, the_pick_returns_first_and_its_picture_arrives_whole) {
    lvx_submap_bitmap_c bitmap;
    counting_editor_c editor;
    bitmap.editor = &editor;
    const std::string red = picture("red.png", 255, 0, 0);
    pick(bitmap, red);
    // Returned with the read still held: the placeholder stays, the editor
    // shows that the file is being read, Start waits.
    EXPECT_TRUE(bitmap.reading());
    EXPECT_EQ(bitmap_reads_pending(), 1);
    EXPECT_EQ(editor.previews, 1);
    expect_placeholder(bitmap);
    EXPECT_STREQ(bitmap.blocks[SUBMAP_BLOCK_KIND].text(BITMAP_PATH), red.c_str());
    // A copy now (a preview's, a render's) holds the picture it shows and
    // that picture's path.
    lvx_submap_bitmap_c copy;
    copy.copy_from(bitmap);
    EXPECT_FALSE(copy.reading());
    EXPECT_STREQ(copy.blocks[SUBMAP_BLOCK_KIND].text(BITMAP_PATH), "");

    reads.let_go();
    reads.arrive(0);
    EXPECT_FALSE(bitmap.reading());
    EXPECT_EQ(bitmap_reads_pending(), 0);
    EXPECT_EQ(bitmap.get_width(), 1);
    expect_color(evaluate_at(bitmap, 0.5, 0.5), 1.0f, 0.0f, 0.0f);
    EXPECT_EQ(editor.previews, 2) << "the editor shows it";
    ASSERT_EQ(reads.arrivals.size(), 1u);
    EXPECT_EQ(reads.arrivals[0].submap, &bitmap);
    EXPECT_EQ(reads.arrivals[0].refused, "");
    expect_placeholder(copy);
}

TEST_F(BitmapRead, a_newer_pick_or_the_submaps_end_leaves_an_older_read_nothing_to_land_on) {
    const std::string red = picture("red.png", 255, 0, 0), blue = picture("blue.png", 0, 0, 255);
    lvx_submap_bitmap_c bitmap;
    pick(bitmap, red);
    pick(bitmap, blue);
    auto gone = std::make_unique<lvx_submap_bitmap_c>();
    pick(*gone, red);
    gone.reset();
    EXPECT_EQ(bitmap_reads_pending(), 3);

    reads.let_go();
    reads.arrive(1);  // blue, the newer, first
    reads.arrive(0);
    reads.arrive(2);
    EXPECT_EQ(bitmap_reads_pending(), 0);
    expect_color(evaluate_at(bitmap, 0.5, 0.5), 0.0f, 0.0f, 1.0f);
    EXPECT_STREQ(bitmap.blocks[SUBMAP_BLOCK_KIND].text(BITMAP_PATH), blue.c_str());
    ASSERT_EQ(reads.arrivals.size(), 1u) << "only the newest pick's read arrives";
}

TEST_F(BitmapRead, a_refused_file_comes_back_with_its_reasons_and_the_path_before_it) {
    const std::string red = picture("red.png", 255, 0, 0);
    write("no_image.png", "no pixels here");
    lvx_submap_bitmap_c bitmap;
    pick(bitmap, red);
    reads.let_go();
    reads.arrive(0);

    // Without an editor the windows that show the map hear of the refusal;
    // with one, the editor tells it.
    counting_editor_c editor;
    for (counting_editor_c* shown : {static_cast<counting_editor_c*>(nullptr), &editor}) {
        bitmap.editor = shown;
        reads.arrivals.clear();
        pick(bitmap, at("no_image.png"));
        reads.arrive(shown ? 2 : 1);
        EXPECT_STREQ(bitmap.blocks[SUBMAP_BLOCK_KIND].text(BITMAP_PATH), red.c_str());
        expect_color(evaluate_at(bitmap, 0.5, 0.5), 1.0f, 0.0f, 0.0f);
        ASSERT_EQ(reads.arrivals.size(), 1u);
        EXPECT_EQ(reads.arrivals[0].refused, shown ? "" : at("no_image.png"));
        EXPECT_FALSE(reads.arrivals[0].reasons.empty());
    }
    EXPECT_EQ(editor.refused, at("no_image.png"));
}

// A save while a picked file is read keeps "Path" and the path before the
// pick apart, rewritten for the file's folder or put back after: a refused
// pick returns to the path before it either way.
TEST_F(BitmapRead, a_save_while_a_pick_is_read_leaves_the_refusal_the_path_before_it) {
#ifdef _WIN32
    constexpr char separator = '\\';
#else
    constexpr char separator = '/';
#endif
    std::filesystem::create_directories(root / "scene");
    std::filesystem::create_directories(root / "other");
    picture("scene/red.png", 255, 0, 0);
    write("scene/no_image.png", "no pixels here");
    for (const bool saved : {false, true}) {
        SCOPED_TRACE(saved ? "saved" : "not saved");
        lvx_map_c map(MAP_KIND_COLOR);
        map.create_submap(SUBMAP_BITMAP);
        auto& bitmap = static_cast<lvx_submap_bitmap_c&>(*map.submap);
        bitmap.set_folder(at("scene").c_str());
        const size_t first = saved ? 2 : 0;  // two picks each
        pick(bitmap, "red.png");
        reads.let_go();
        reads.arrive(first);
        pick(bitmap, "no_image.png");
        {
            map_places_c places;
            places.rebase(map, at("other").c_str(), nullptr);
            if (saved) places.forget();
        }
        reads.arrive(first + 1);
        const str_c before = saved ? str_c("..%cscene%cred.png", separator, separator) : str_c("red.png");
        EXPECT_STREQ(bitmap.blocks[SUBMAP_BLOCK_KIND].text(BITMAP_PATH), before.c_str());
        expect_color(evaluate_at(bitmap, 0.5, 0.5), 1.0f, 0.0f, 0.0f);
    }
}

}  // namespace
