// The side pages' labels, values and list rows show whole at the side
// tabs' page width, measured in each control's own font. Windows only.
#ifdef _WIN32

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/lx.h"
#include "app/render_page.h"
#include "app/scene_pages.h"
#include "render/editors/editors.h"
#include "render/scene/sample_scenes_testing.h"
#include "render/scene/scene.h"
#include "ui/pblock_binding.h"
#include "ui/theme.h"
#include "ui/wnd_calls.h"
#include "ui/wnd_testing.h"

namespace {

// The page area of the 256-pixel side tabs.
constexpr int32_t page_width = 248;

// Reads at most 255 characters into a zeroed buffer, so a window with no text yields an empty
// string and a longer one is cut.
std::string text_of(HWND window) {
    char text[256] = {};
    GetWindowTextA(window, text, sizeof text);
    return text;
}

// Carries the sought text into the enumeration callback through its LPARAM and gathers the
// matching windows.
struct text_search_t {
    std::string text;
    std::vector<HWND> found;
};

// Keeps only visible windows whose whole text equals the sought text exactly. It always returns
// TRUE, so the enumeration never stops early.
BOOL CALLBACK collect_window_showing(HWND window, LPARAM data) {
    auto* s = reinterpret_cast<text_search_t*>(data);
    if (IsWindowVisible(window) && text_of(window) == s->text) s->found.push_back(window);
    return TRUE;
}

// EnumChildWindows also visits children of children, so controls nested inside the page's panels
// are found under the top window.
std::vector<HWND> windows_showing(HWND top, const std::string& text) {
    text_search_t search{text, {}};
    EnumChildWindows(top, collect_window_showing, LPARAM(&search));
    return search.found;
}

// Measures the text in the font the control reports through WM_GETFONT. A control that reports
// none is measured in theme font 0. The old object is selected back before the DC is released.
int32_t measured(HWND window, const std::string& text) {
    HFONT font = reinterpret_cast<HFONT>(SendMessageA(window, WM_GETFONT, 0, 0));
    HDC dc = GetDC(window);
    HGDIOBJ old = SelectObject(dc, font ? font : theme_font(0));
    SIZE size{};
    GetTextExtentPoint32A(dc, text.c_str(), int(text.size()), &size);
    SelectObject(dc, old);
    ReleaseDC(window, dc);
    return size.cx;
}

// The text, drawn from left (client pixels) and right_room pixels kept
// clear at its end, lies inside the window and inside every window that
// holds it up to the top.
void expect_whole(HWND window, HWND top, const std::string& text, int32_t left, int32_t right_room) {
    // For an edit with margins 2 and 2 and text 30 px wide, end is 2 + 30 + 2 = 34, and the
    // client's right edge must be at least 34.
    const int32_t end = left + measured(window, text) + right_room;
    RECT client{};
    GetClientRect(window, &client);
    EXPECT_LE(end, client.right) << "\"" << text << "\" in its control";
    POINT edge{end, 0};
    ClientToScreen(window, &edge);
    // Walks up the parents and checks the top window last, since reaching top sets the next holder
    // to null. Each holder's client area is mapped to screen coordinates and compared with the
    // text's end, mapped the same way.
    for (HWND holder = GetParent(window); holder; holder = holder == top ? nullptr : GetParent(holder)) {
        RECT area{};
        GetClientRect(holder, &area);
        MapWindowPoints(holder, HWND_DESKTOP, reinterpret_cast<POINT*>(&area), 2);
        EXPECT_LE(edge.x, area.right) << "\"" << text << "\" within its panel";
    }
}

enum class page_t { render, cameras, objects };
enum class shown_t { label, check, edit, list_row };

// One expected text: the page it appears on, the kind of control that decides how it is checked,
// and the exact text.
struct side_text_t {
    page_t page;
    shown_t shown;
    const char* text;
};

TEST(SidePageTexts, labels_values_and_row_numbers_show_whole) {
    win32_pblock_binding_install();
    editors_install();
    lvx_scene_c scene;
    build_room_scene(scene);
    const side_text_t cases[] = {
        {page_t::render, shown_t::check, "Lock aspect ratio"},
        {page_t::render, shown_t::edit, "500.0"},  // a depth channel's far distance, beside "cm"
        {page_t::render, shown_t::label, "Norml"},
        {page_t::cameras, shown_t::label, " Focal length"},
        {page_t::cameras, shown_t::label, "mm"},
        {page_t::cameras, shown_t::edit, "35.0"},
        {page_t::cameras, shown_t::list_row, " [000]"},
        {page_t::objects, shown_t::label, "Moving object"},
        {page_t::objects, shown_t::label, "Reserved flag"},
        {page_t::objects, shown_t::edit, "5.0"},
        {page_t::objects, shown_t::list_row, " [0000]"},
    };
    // Each page kind gets a fresh parent 248 px wide, so only that page's controls can match a
    // case's text.
    for (page_t kind : {page_t::render, page_t::cameras, page_t::objects}) {
        win32_wnd_c parent;
        ASSERT_NE(parent.create_window(test_instance(), nullptr, "side", page_width, 1000, OZMSDK_WND_POPUP_PLAIN),
                  nullptr);
        // All three page objects are built on every pass, but only the chosen one is created as a
        // window.
        lx_page_ren_c render(nullptr, LX_UI_MODE_FULL, &scene);
        lx_page_cam_c cameras(nullptr, &scene);
        lx_page_obj_c objects(nullptr, &scene);
        lx_page_c& page = kind == page_t::render    ? static_cast<lx_page_c&>(render)
                          : kind == page_t::cameras ? static_cast<lx_page_c&>(cameras)
                                                    : static_cast<lx_page_c&>(objects);
        ASSERT_TRUE(page.create(test_instance(), parent.hwnd, page.name(), OZMSDK_WND_CHILD));
        page.create_layout();
        if (kind != page_t::render) page.reload();
        win32_show(page.hwnd, 1);
        win32_show(parent.hwnd, 1);
        pump_messages(50);
        for (const side_text_t& c : cases) {
            if (c.page != kind) continue;
            SCOPED_TRACE(c.text);
            // The first row's first text must equal the case, and its width must be below column
            // 0's width less 28. For example, a 60-px column leaves under 32 px.
            if (c.shown == shown_t::list_row) {
                // The list shortens a text not narrower than its column
                // less the row's icon (20) and 8 pixels.
                win32_listbox_c& list =
                    kind == page_t::cameras ? static_cast<win32_listbox_c&>(cameras.list) : objects.list;
                ASSERT_FALSE(list.rows.empty());
                EXPECT_EQ(list.rows[0]->texts[0], c.text);
                EXPECT_LT(measured(list.hwnd, c.text), list.columns[0].width - 20 - 8);
                continue;
            }
            // Every visible window showing the text is checked, and at least one must exist.
            const std::vector<HWND> found = windows_showing(parent.hwnd, c.text);
            ASSERT_FALSE(found.empty());
            for (HWND window : found) {
                if (c.shown == shown_t::edit) {
                    // EM_GETMARGINS packs the left margin in the low word and the right margin in
                    // the high word. They become the start offset and the room kept clear at the
                    // end.
                    const auto margins = DWORD(SendMessageA(window, EM_GETMARGINS, 0, 0));
                    expect_whole(window, parent.hwnd, c.text, LOWORD(margins), HIWORD(margins));
                } else {
                    // A check box's caption starts 7 pixels right of its 15-pixel box.
                    expect_whole(window, parent.hwnd, c.text, c.shown == shown_t::check ? 15 + 7 : 0, 0);
                }
            }
        }
    }
}

}  // namespace

#endif  // _WIN32
