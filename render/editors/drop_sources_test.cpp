/*
 * Tests dropped_address against one source window and a table of payloads, and tests that
 * live_set_c finds addresses only while it holds them.
 */
#include "render/editors/drop_sources.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "ui/wnd.h"
#include "ui/wnd_testing.h"

namespace {

TEST(dropped_address, one_address_from_this_process_and_nothing_else) {
    win32_wnd_c window;
    ASSERT_NE(window.create_window(test_instance(), nullptr, "Source", 40, 40, OZMSDK_WND_POPUP_PLAIN), nullptr);
    int32_t target = 0;
    const void* pointer = &target;
    // The address is widened to a 64-bit value so the function's int64_t branch has a payload to
    // read.
    const int64_t item_value = int64_t(intptr_t(&target));  // as a thumbnail list drags it
    const unsigned char longer[16] = {};
    // Each case names what it tries, so a failing comparison reports which payload broke.
    struct case_t {
        const char* what;
        HWND source;
        const void* data;
        int32_t size;
        const void* expected;
    } cases[] = {
        {"a pointer", window.hwnd, &pointer, int32_t(sizeof pointer), &target},
        {"a list item's value", window.hwnd, &item_value, int32_t(sizeof item_value), &target},
        {"another process", GetDesktopWindow(), &pointer, int32_t(sizeof pointer), nullptr},
        {"no data", window.hwnd, nullptr, int32_t(sizeof pointer), nullptr},
        {"too short", window.hwnd, &pointer, 2, nullptr},
        {"longer than an address", window.hwnd, longer, int32_t(sizeof longer), nullptr},
        {"empty", window.hwnd, &pointer, 0, nullptr},
    };
    for (const case_t& c : cases) EXPECT_EQ(dropped_address(c.source, c.data, c.size), c.expected) << c.what;
}

TEST(live_set, finds_only_what_it_holds_while_it_holds_it) {
    // The set holds const int32_t, so it can keep the addresses of the const locals below.
    live_set_c<const int32_t> numbers;
    const int32_t one = 1, two = 2;
    const double other = 0;
    numbers.add(&one);
    numbers.add(&two);
    EXPECT_EQ(numbers.find(&two), &two);
    // The address of a double that was never added is not found. find compares addresses only and
    // reads nothing through them.
    EXPECT_EQ(numbers.find(&other), nullptr);
    numbers.remove(&two);
    // Once removed, the address is no longer found, and one object stays in the set.
    EXPECT_EQ(numbers.find(&two), nullptr);
    EXPECT_EQ(numbers.all().size(), 1u);
}

}  // namespace
