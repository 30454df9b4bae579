// The main window's content row. Windows only.
#ifdef _WIN32

#include "app/content_row.h"

#include <gtest/gtest.h>

#include "ui/wnd_calls.h"
#include "ui/wnd_testing.h"

// The side tab strip keeps its 256 pixels while the page tab has its least
// width beside it; below that it gives way, down to 242 pixels, and the
// page tab takes the rest.
TEST(content_row, the_side_tabs_give_way_only_where_the_pages_would_lose_their_least_width) {
    win32_wnd_c holder;
    ASSERT_NE(make_test_popup(holder), nullptr);
    const auto child = [&] {
        return CreateWindowExA(0, "STATIC", "", WS_CHILD, 0, 0, 1, 1, holder.hwnd, nullptr, test_instance(), nullptr);
    };
    const HWND side = child(), pages = child();
    lx_content_row_c row(side, pages);
    const struct {
        int32_t width, side;
    } cases[] = {{1600, 256}, {1022, 256}, {1015, 249}, {1008, 242}, {900, 242}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        row.arrange(c.width, 500);
        const RECT s = win32_window_rect(side), p = win32_window_rect(pages);
        EXPECT_EQ(s.right - s.left, c.side);
        EXPECT_EQ(p.left, s.right);
        EXPECT_EQ(p.right - p.left, c.width - c.side);
        EXPECT_EQ(p.bottom - p.top, 500);
    }
}

#endif
