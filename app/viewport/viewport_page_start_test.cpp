// The Viewport page as a user sees it while its engine starts: the page is
// read from the screen, as it shows, without asking any window to paint,
// from Start until the scene's picture shows. Windows only.
#ifdef _WIN32

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/doc.h"
#include "app/lx.h"
#include "app/scene_pages.h"
#include "app/viewport/os_main.h"
#include "app/viewport/viewport_page.h"
#include "foundation/image/img.h"
#include "testing/held_lock.h"
#include "testing/program_driving.h"
#include "ui/tab.h"
#include "ui/theme.h"
#include "ui/window_capture.h"

namespace {

// What a shot of the page shows.
enum class page_shows_t { note, picture, empty };

// The starting note as the note window itself painted it, and where it
// lies in the page's content window.
struct note_pixels_t {
    img_c pixels;
    POINT at{};
};

uint32_t colour(const img_c& image, int32_t x, int32_t y) {
    const uint8_t* p = image.buffer + (int64_t(y) * image.width + x) * 3;
    return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
}

// The image's most common colour, and how many pixels are off it.
std::pair<uint32_t, int64_t> most_common_colour(const img_c& image) {
    std::map<uint32_t, int64_t> counts;
    for (int32_t y = 0; y < image.height; ++y)
        for (int32_t x = 0; x < image.width; ++x) ++counts[colour(image, x, y)];
    std::pair<uint32_t, int64_t> most{0, 0};
    for (const auto& [c, n] : counts)
        if (n > most.second) most = {c, n};
    return {most.first, int64_t(image.width) * image.height - most.second};
}

// The note shows where its text's pixels (those off its own background)
// show where it lies, every one of them; the 3D window's border around it
// may have come.
bool note_shows(const img_c& shot, const note_pixels_t& note) {
    const uint32_t background = most_common_colour(note.pixels).first;
    bool shows = note.at.x >= 0 && note.at.y >= 0 && note.at.x + note.pixels.width <= shot.width &&
                 note.at.y + note.pixels.height <= shot.height;
    for (int32_t y = 0; shows && y < note.pixels.height; ++y)
        for (int32_t x = 0; shows && x < note.pixels.width; ++x) {
            const uint32_t own = colour(note.pixels, x, y);
            shows = own == background || colour(shot, note.at.x + x, note.at.y + y) == own;
        }
    return shows;
}

// The note with one of the texts it has had, or the scene's picture, which
// has far more than a few pixels off its most common colour. Anything else
// (one colour alone, a window's border, the text gone) is an empty page.
page_shows_t page_shows(const img_c& shot, const std::vector<note_pixels_t>& notes) {
    for (const note_pixels_t& note : notes)
        if (note_shows(shot, note)) return page_shows_t::note;
    const int64_t pixels = int64_t(shot.width) * shot.height;
    return double(most_common_colour(shot).second) / double(pixels) > 0.05 ? page_shows_t::picture
                                                                          : page_shows_t::empty;
}

class ViewportPageStart : public ::testing::Test {
protected:
    void SetUp() override {
        lx_install_viewport_maker(lx_make_viewport_page);
        app = std::make_unique<lx_c>(GetModuleHandleA(nullptr), nullptr, LX_UI_MODE_FULL);
        app->command_line.parse("lumivexon.exe");
        ASSERT_TRUE(app->create_dialog(GetModuleHandleA(nullptr), nullptr, app->title.c_str(), 700, 500,
                                       OZMSDK_DLG_STYLE_RESIZABLE));
        ShowWindow(app->hwnd, SW_SHOWNORMAL);
        SetWindowPos(app->hwnd, HWND_TOP, 0, 0, 1000, 700, 0);
        const std::string folder =
            std::string("viewport_start_scenes/") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
        const auto scene = copy_sample_scene(LVX_SAMPLE_SCENE_DIR, folder.c_str(), "viewport");
        ASSERT_TRUE(app->document->open(windows_path(scene / "scene.lvx").c_str()));
        app->rebuild_ui();
        page = lx_viewport_page(app.get());
        ASSERT_NE(page, nullptr);
        app->page_tab->select(2);
        pump(100);
    }
    void TearDown() override {
        if (page) {
            page->stop();
            EXPECT_TRUE(pump_until([&] { return !page->stopping; }));
        }
        app.reset();
        lx_install_viewport_maker(nullptr);
    }

    win32_theme_c theme{nullptr};
    std::unique_ptr<lx_c> app;
    lx_viewport_page_c* page = nullptr;
};

// From Start until the scene's picture shows, the page shows the note or
// the picture and never an empty page: read from the screen right after
// Start, between the page's messages, and while the engine thread, whose
// frames may take seconds, is held from the moment the page hears that the
// engine shows the scene. The page takes the window over without waiting
// for that thread (a thread of the test reads the screen meanwhile).
TEST_F(ViewportPageStart, the_page_shows_the_note_until_the_picture_and_never_an_empty_page) {
    // Read by this thread and the reader below.
    std::mutex empty_lock;
    std::vector<std::string> empty_at;
    const HWND host = page->host.hwnd;
    // Under empty_lock once the reader runs: the note as painted with each
    // text it has had. Its text follows the start's stages; a new text
    // repaints the note all the same, so the window thread takes its pixels
    // afresh then. The screen may show a text a moment after the note has
    // painted the next one.
    std::vector<note_pixels_t> notes;
    std::string note_text;
    const std::thread::id window_thread = std::this_thread::get_id();
    const auto follow_note = [&] {
        char text[256] = "";
        if (!IsWindowVisible(page->note.hwnd) || !GetWindowTextA(page->note.hwnd, text, int(sizeof text)) ||
            note_text == text)
            return;
        note_pixels_t now;
        if (!win32_capture_window(page->note.hwnd, now.pixels, true)) return;
        MapWindowPoints(page->note.hwnd, host, &now.at, 1);
        std::lock_guard<std::mutex> hold(empty_lock);
        notes.push_back(std::move(now));
        note_text = text;
    };
    const auto look = [&](const char* when) {
        if (std::this_thread::get_id() == window_thread) follow_note();
        img_c shot;
        if (!win32_capture_screen(host, shot)) return page_shows_t::empty;
        std::lock_guard<std::mutex> hold(empty_lock);
        const page_shows_t shows = page_shows(shot, notes);
        if (shows == page_shows_t::empty && empty_at.size() < 4) {
            empty_at.push_back(when);
            shot.save(("viewport_start_empty_" + std::to_string(empty_at.size()) + ".png").c_str(), 100);
        }
        return shows;
    };
    lx_viewport_command(LX_CMD_VPT_ON).execute();
    lx_viewport_c* window = page->viewport;
    ASSERT_NE(window, nullptr);
    // The screen takes what was painted once the thread looks at its
    // messages.
    pump(0);
    ASSERT_TRUE(IsWindowVisible(page->note.hwnd));
    follow_note();
    ASSERT_FALSE(note_text.empty());
    EXPECT_GE(most_common_colour(notes.front().pixels).second, 40) << "the note's text";
    EXPECT_EQ(look("right after Start"), page_shows_t::note);

    // The page's messages one by one, the screen read after each, until the
    // engine hands its window over; its news is held back until the engine
    // thread is held too.
    std::unique_ptr<held_lock_c<std::recursive_mutex>> held;
    std::atomic<bool> handed_over{false};
    bool page_waited = false;  // written by the reader, read once it has ended
    std::thread reader;
    while (!page->window_shown && hang_guard_left_ms() > 0) {
        MSG message;
        if (!PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
            look("while starting");
            continue;
        }
        if (message.message == LX_WM_VIEWPORT_STATE && message.hwnd == window->hwnd && window->running_section()) {
            held = std::make_unique<held_lock_c<std::recursive_mutex>>(window->running_section()->player_lock);
            reader = std::thread([&] {
                // The page handles the news without the engine thread; one
                // that waits for it is let go once the test's hang guard has
                // passed. Then the engine goes on.
                while (!handed_over.load() && hang_guard_left_ms() > 0) look("while the page hands over");
                page_waited = !handed_over.load();
                held->release();
            });
        }
        TranslateMessage(&message);
        DispatchMessageA(&message);
        if (held) handed_over.store(true);
        look("after a message");
    }
    ASSERT_TRUE(held) << "the page never heard of the hand-over";
    reader.join();
    EXPECT_FALSE(page_waited) << "the page waited for the engine thread to take its window over";
    EXPECT_TRUE(page->window_shown);
    EXPECT_TRUE(IsWindowVisible(window->hwnd));
    EXPECT_FALSE(IsWindowVisible(page->note.hwnd));
    // The engine held, its window unpainted since it showed.
    held = std::make_unique<held_lock_c<std::recursive_mutex>>(window->running_section()->player_lock);
    for (int32_t k = 0; k < 5; ++k) {
        pump(20);
        look("the engine held");
    }
    held.reset();
    EXPECT_TRUE(pump_until([&] { return look("after the hand-over") == page_shows_t::picture; }));
    EXPECT_TRUE(empty_at.empty()) << "an empty page " << empty_at.front() << " (viewport_start_empty_*.png)";
}

}  // namespace

#endif
