#include "app/viewport/viewport_link.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

struct document_t {
    int value = 7;
};

// Cut while no one reads: the target is given to no later use.
TEST(ViewportLink, ACutWithoutAReaderLetsTheTargetGoAtOnce) {
    document_t document;
    viewport_link_c<document_t> link(&document);
    {
        const auto use = link.use();
        ASSERT_EQ(use.get(), &document);
        EXPECT_FALSE(use.was_cut());
        const auto again = link.use();  // the same thread, within a use
        EXPECT_EQ(again.get(), &document);
        EXPECT_TRUE(link.in_use());
    }
    EXPECT_FALSE(link.in_use());
    EXPECT_TRUE(link.cut(0));
    const auto use = link.use();
    EXPECT_EQ(use.get(), nullptr);
    EXPECT_TRUE(use.was_cut());
}

// A reader on another thread, as the engine's frame is, holds its use
// across the cut: the cut says the target must stay; the reader keeps the
// target it had, and its next use has none.
TEST(ViewportLink, ACutDuringAUseSaysTheTargetMustStay) {
    document_t document;
    viewport_link_c<document_t> link(&document);
    std::mutex m;
    std::condition_variable changed;
    bool reading = false, cut_done = false;
    int read_after_cut = 0;
    document_t* next = &document;
    std::thread reader([&] {
        {
            const auto use = link.use();
            std::unique_lock<std::mutex> hold(m);
            reading = true;
            changed.notify_all();
            changed.wait(hold, [&] { return cut_done; });
            read_after_cut = use.get()->value;
        }
        next = link.use().get();
    });
    {
        std::unique_lock<std::mutex> hold(m);
        changed.wait(hold, [&] { return reading; });
    }
    EXPECT_TRUE(link.in_use());
    EXPECT_FALSE(link.cut(20));
    EXPECT_TRUE(link.in_use());  // cut, the read begun goes on
    {
        std::lock_guard<std::mutex> hold(m);
        cut_done = true;
    }
    changed.notify_all();
    reader.join();
    EXPECT_EQ(read_after_cut, 7);
    EXPECT_EQ(next, nullptr);
    EXPECT_FALSE(link.in_use());
    EXPECT_TRUE(link.cut(0));
}

}  // namespace
