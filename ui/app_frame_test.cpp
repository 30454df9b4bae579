// Builds an application frame the way a program of the toolkit does (main
// window, a toolbar of commands, a docked body, a status line), saves its
// picture into the build folder (app_frame_theme0.png, app_frame_theme1.png)
// for a person to look at, and checks its geometry and colours.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/image/img.h"
#include "foundation/vfile.h"
#include "ui/app.h"
#include "ui/assets.h"
#include "ui/cmd_ui.h"
#include "ui/gdi.h"
#include "ui/layout_docking.h"
#include "ui/layout_list.h"
#include "ui/theme.h"
#include "ui/theme_testing.h"
#include "ui/window_capture.h"
#include "ui/wnd_calls.h"
#include "ui/wnd_testing.h"

namespace {

// A 24-bit canvas in drawing order, filled from a plate cell by the
// nine-slice rule, with RGBA icons blended over it.
class canvas_c {
public:
    // stride is the row length in pixels, rounded up to a multiple of four, so each row's byte
    // length (stride times 3) is a multiple of four. A width of 81 gives a stride of 84, while 80
    // and 16 stay as they are.
    canvas_c(int32_t w, int32_t h) : width(w), height(h), stride((w + 3) & ~3), pixels(size_t(stride) * h * 3) {}

    // For each canvas pixel, gdi_frame_source picks a source column inside the cell and a source
    // row over the plate's full height, with 8-pixel borders. cell times cell_width moves to the
    // chosen cell, and the plate pixel's first three bytes are copied unchanged.
    void frame(const img_c& plate, int32_t cell, int32_t cell_width) {
        for (int32_t i = 0; i < height; ++i) {
            for (int32_t j = 0; j < width; ++j) {
                const uint8_t* p = plate.pixel_at(cell * cell_width + gdi_frame_source(j, width, 8, cell_width),
                                                  gdi_frame_source(i, height, 8, plate.height));
                std::memcpy(at(j, i), p, 3);
            }
        }
    }
    // Icons are read at four bytes per pixel with alpha last, and their colour bytes are taken in
    // reverse order (s[2 - k]) to match the canvas's blue, green, red layout. Greyed divides alpha
    // by 8, so 255 becomes 31. With alpha 128, a source of 255 over a destination of 0 gives 128.
    // Fully transparent pixels, and pixels past the right or bottom edge, are skipped.
    void blend(const img_c& icon, int32_t x, int32_t y, bool greyed) {
        for (int32_t r = 0; r < icon.height; ++r) {
            for (int32_t c = 0; c < icon.width; ++c) {
                const uint8_t* s = icon.buffer + (size_t(r) * icon.width + c) * 4;
                int32_t a = greyed ? s[3] / 8 : s[3];
                if (!a || x + c >= width || y + r >= height) continue;
                uint8_t* d = at(x + c, y + r);
                for (int32_t k = 0; k < 3; ++k) d[k] = uint8_t((s[2 - k] * a + d[k] * (255 - a)) / 255);
            }
        }
    }
    // Paints column x from top up to, but not including, bottom in theme colour n, written blue,
    // green, red like the rest of the canvas.
    void column(int32_t x, int32_t top, int32_t bottom, int32_t n) {
        for (int32_t y = top; y < bottom; ++y) {
            uint8_t* d = at(x, y);
            d[0] = theme_color_b(n), d[1] = theme_color_g(n), d[2] = theme_color_r(n);
        }
    }
    void draw(HDC dc, int32_t x, int32_t y) { gdi_draw_pixels(dc, pixels.data(), stride, height, x, y); }
    // Byte offset of pixel (x, y): rows are stride pixels long, at three bytes each.
    uint8_t* at(int32_t x, int32_t y) { return pixels.data() + (size_t(y) * stride + x) * 3; }

    int32_t width, height, stride;
    std::vector<uint8_t> pixels;
};

img_c plate(int32_t style) {
    img_c image;
    image.load_plate(style);
    return image;
}

img_c icon(int32_t id) {
    img_c image;
    image.create_icon(id);
    return image;
}

img_c picture(const embedded_file_t& file) {
    vfile_c memory;
    memory.create("picture.tga", file.size, const_cast<uint8_t*>(file.data), 0);
    // Cleared right after create, because the embedded data belongs to the program and is only
    // read from here.
    memory.owns_buffer = false;
    img_c image;
    image.load_memory(memory, 0, -1);
    image.swap(0, 2);
    return image;
}

// A command with fixed answers.
class test_cmd_c : public cmd_ui_c {
public:
    // create runs in the constructor, so the command is ready to register. is_enabled and
    // is_checked then return the values passed here.
    test_cmd_c(int32_t id, const char* caption, const char* tip, bool enabled = true, bool checked = false)
        : enabled_answer(enabled), checked_answer(checked) {
        create(id, caption, tip);
    }
    bool is_enabled() override { return enabled_answer; }
    bool is_checked() override { return checked_answer; }
    bool enabled_answer, checked_answer;
};

// Icon buttons of 80 x 36 in runs between separators, drawn as the
// toolkit's toolbar draws them: plate style 1, joined runs with dividers,
// the icon at the left and the caption in the small font.
class toolbar_c : public win32_wnd_c {
public:
    static constexpr int32_t button_width = 80, button_height = 36;

    // Buttons are laid out left to right from x 14: each button adds 80, each separator 8. The
    // test's four runs place Load at 14, Save at 94, Start at 182 after the first separator, and
    // About at 758.
    void add(cmd_ui_c* command) {
        slots.push_back({command, next});
        next += button_width;
    }
    // A separator is a slot with no command. It draws nothing but ends the run, so the buttons on
    // either side of it are not joined.
    void add_separator() {
        slots.push_back({nullptr, next});
        next += 8;
    }

    void wm_paint(HDC dc) override {
        RECT client;
        GetClientRect(hwnd, &client);
        gdi_fill(dc, client, 1);
        // The grips are rows of 3 pixels fitted into the height less 10, centred by half of the
        // leftover. A client height of 44 gives 11 rows and a top of (1 + 10) / 2 = 5.
        int32_t rows = (client.bottom - 10) / 3;
        int32_t top = ((client.bottom - 10) % 3 + 10) / 2;
        gdi_draw_grip(dc, 3, top, 2, rows);
        gdi_draw_grip(dc, client.right - 9, top, 2, rows);
        img_c buttons = plate(1);
        // Buttons are centred vertically: (44 - 36) / 2 = 4 in the test's toolbar.
        int32_t y = (client.bottom - button_height) / 2;
        for (size_t i = 0; i < slots.size(); ++i) {
            cmd_ui_c* command = slots[i].command;
            if (!command) continue;
            // A button joins a neighbour only when that neighbouring slot exists and holds a
            // command. The first and last buttons, and those next to a separator, keep their
            // border on that side.
            bool joined_left = i > 0 && slots[i - 1].command;
            bool joined_right = i + 1 < slots.size() && slots[i + 1].command;
            bool disabled = !command->is_enabled();
            // A disabled command is never highlighted, even when checked. Highlighting selects
            // plate cell 1 instead of 0.
            bool highlighted = command->is_checked() && !disabled;
            canvas_c canvas(button_width, button_height);
            canvas.frame(buttons, highlighted ? 1 : 0, 32);
            // Joined edges repeat the plate's inner column instead of its border.
            canvas_c inner(button_width, button_height);
            inner.frame(buttons, highlighted ? 1 : 0, 32);
            // Column 8, the first column past the 8-pixel border, is copied row by row over all 8
            // border columns on each joined side.
            for (int32_t r = 0; r < button_height; ++r) {
                for (int32_t c = 0; c < 8; ++c) {
                    const uint8_t* middle = inner.at(8, r);
                    if (joined_left) std::memcpy(canvas.at(c, r), middle, 3);
                    if (joined_right) std::memcpy(canvas.at(button_width - 1 - c, r), middle, 3);
                }
            }
            // On a joined left side, a divider in theme colour 7 runs down column 0, leaving out
            // the top and bottom rows.
            if (joined_left) canvas.column(0, 1, button_height - 1, 7);
            // The 32-pixel icon sits 3 pixels in and (36 - 32) / 2 = 2 down. A disabled command's
            // icon is drawn faint through blend's greyed alpha.
            if (command->icon) canvas.blend(*command->icon, 3, (button_height - 32) / 2, disabled);
            canvas.draw(dc, slots[i].x, y);
            char caption[GDI_FIT_TEXT_SIZE];
            // The caption gets 80 - 36 - 4 = 40 pixels and starts at x + 39, right of the icon
            // square, with its baseline 22 pixels below the button's top.
            gdi_fit_text(command->caption.c_str(), button_width - button_height - 4, caption);
            uint32_t flags = GDI_TEXT_SMALL | GDI_TEXT_BASELINE;
            if (disabled) flags |= GDI_TEXT_EMBOSSED;
            if (highlighted) flags |= GDI_TEXT_BLACK;
            gdi_text_out(dc, slots[i].x + button_height + 3, y + button_height / 2 + 4, caption, flags);
        }
    }

    struct slot_t {
        cmd_ui_c* command;
        int32_t x;
    };
    std::vector<slot_t> slots;
    int32_t next = 14;
};

// A section title with its rule, as the toolkit's labels draw one.
void draw_title(HDC dc, int32_t y, int32_t width, const char* text) {
    // m is the rule's lower row. The rule is two lines, colour 2 above colour 3, running from 0 to
    // 16 and from 3 pixels past the text (which starts at x 20) to the given width.
    int32_t m = y + 8;
    gdi_draw_hline(dc, 0, m - 1, 16, 2);
    gdi_draw_hline(dc, 0, m, 16, 3);
    int32_t right = 20 + gdi_text_extent(text).cx + 3;
    gdi_draw_hline(dc, right, m - 1, width, 2);
    gdi_draw_hline(dc, right, m, width, 3);
    gdi_text_out(dc, 20, y + 1, text, 0);
}

// The scene list: a header from plate style 2 and rows with list icons.
class scene_list_c : public win32_wnd_c {
public:
    void wm_paint(HDC dc) override {
        RECT client;
        GetClientRect(hwnd, &client);
        gdi_fill(dc, client, 1);
        draw_title(dc, 4, client.right, "Scene");
        img_c header = plate(2);
        // The header is 20 pixels high from y 26. Its two cells come from plate columns 0 and 20
        // and split at x 120, with the rows' name and type texts lined up under them.
        int32_t top = 26;
        gdi_draw_image_frame(dc, header, 0, 8, 20, RECT{0, top, 120, top + 20});
        gdi_draw_image_frame(dc, header, 20, 8, 20, RECT{120, top, client.right, top + 20});
        gdi_text_out(dc, 5, top + 14, "Name", GDI_TEXT_BASELINE);
        gdi_text_out(dc, 125, top + 14, "Type", GDI_TEXT_BASELINE);
        const struct {
            int32_t icon;
            const char* name;
            const char* type;
        } rows[] = {
            {86, "Main camera", "camera"}, {0, "Kitchen table", "mesh"}, {4, "Ceiling lamp", "emitter"},
            {5, "Brushed steel", "material"}, {6, "Oak planks", "bitmap"}, {7, "maps", "folder"},
            {1, "Render finished", "log"},
        };
        int32_t y = top + 20;
        for (size_t i = 0; i < std::size(rows); ++i, y += 18) {
            // Row 1 is shown selected: fill 15 and accent text instead of fill 5.
            bool selected = i == 1;
            RECT row = {1, y, client.right, y + 18};
            gdi_fill(dc, row, selected ? 15 : 5);
            gdi_draw_hline(dc, 1, y + 17, client.right, 7);
            canvas_c cell(16, 16);
            // The zero-filled cell is painted in the row's colour first, one column per value of
            // r, so the icon blends over the row background rather than over black.
            for (int32_t r = 0; r < 16; ++r) cell.column(r, 0, 16, selected ? 15 : 5);
            cell.blend(icon(rows[i].icon), 0, 0, false);
            cell.draw(dc, 5, y + 1);
            uint32_t color = selected ? uint32_t(GDI_TEXT_ACCENT) : 0u;
            gdi_text_out(dc, 25, y + 13, rows[i].name, GDI_TEXT_BASELINE | color);
            gdi_text_out(dc, 125, y + 13, rows[i].type, GDI_TEXT_BASELINE | color);
        }
        // After the loop, y is 46 + 7 * 18 = 172, the bottom of the rows. The left line closes the
        // rows, and the rest of the client area is filled with colour 4.
        gdi_draw_vline(dc, 0, top + 20, y, 7);
        gdi_fill(dc, RECT{0, y, client.right, client.bottom}, 4);
    }
};

// The picture view: a framed image on theme brush 2.
class view_c : public win32_wnd_c {
public:
    view_c() : image(picture(embedded_about)) {}
    void wm_paint(HDC dc) override {
        RECT client;
        GetClientRect(hwnd, &client);
        gdi_fill(dc, client, 2);
        // Centres the image; the raised frame lies one pixel outside it on every side.
        int32_t x = (client.right - image.width) / 2, y = (client.bottom - image.height) / 2;
        gdi_draw_image(dc, image, x, y);
        gdi_draw_raised(dc, RECT{x - 1, y - 1, x + image.width + 1, y + image.height + 1});
        gdi_draw_sunken(dc, client);
    }
    img_c image;
};

// A settings panel: tabs, check boxes, value fields and a scroll bar.
class settings_c : public win32_wnd_c {
public:
    void wm_paint(HDC dc) override {
        RECT client;
        GetClientRect(hwnd, &client);
        int32_t w = client.right;
        gdi_fill(dc, client, 1);
        // Tabs: the current one from the left half of the skin.
        img_c tabs = plate(0);
        gdi_fill(dc, RECT{0, 0, w, 19}, 0);
        // Each tab is 80 wide. The second starts where the first ends, at x 82, and takes its
        // picture from plate column 32.
        gdi_draw_image_frame(dc, tabs, 0, 8, 32, RECT{2, 0, 82, 19});
        gdi_draw_image_frame(dc, tabs, 32, 8, 32, RECT{82, 0, 162, 19});
        gdi_text_out(dc, 42, 14, "Camera", GDI_TEXT_CENTER_BASELINE | GDI_TEXT_ACCENT);
        gdi_text_out(dc, 122, 14, "Render", GDI_TEXT_CENTER_BASELINE);
        gdi_draw_sunken(dc, RECT{0, 19, w, client.bottom});

        draw_title(dc, 26, w - 1, "Lens");
        img_c fields = plate(1);
        const char* labels[] = {"Focal length", "F-number", "Focus"};
        const char* values[] = {"35.0", "8.0", "2.40"};
        for (int32_t i = 0; i < 3; ++i) {
            // Fields stand 24 pixels apart from y 50. Each value is right-aligned 8 pixels inside
            // its field's right edge, over a fill inset 5 pixels horizontally and 2 vertically.
            int32_t y = 50 + i * 24;
            gdi_text_out(dc, 12, y + 3, labels[i], 0);
            RECT field = {100, y, w - 12, y + 18};
            gdi_draw_image_frame(dc, fields, 0, 8, 32, field);
            gdi_fill(dc, RECT{field.left + 5, field.top + 2, field.right - 5, field.bottom - 2}, 9);
            gdi_text_out(dc, field.right - 8 - gdi_text_extent(values[i]).cx, y + 3, values[i], 0);
        }
        draw_title(dc, 130, w - 1, "Options");
        img_c boxes = plate(3);
        const struct {
            int32_t cell;
            const char* text;
            bool disabled;
        } checks[] = {{1, "Depth of field", false}, {0, "Motion blur", false}, {3, "Lens flare", true}};
        for (int32_t i = 0; i < 3; ++i) {
            int32_t y = 154 + i * 20;
            // cell times 15 picks the box picture in plate 3. The third box's text is embossed
            // because it is marked disabled.
            gdi_draw_image_frame(dc, boxes, checks[i].cell * 15, 8, 15, RECT{12, y, 27, y + 15});
            gdi_text_out(dc, 34, y + 11, checks[i].text,
                         GDI_TEXT_BASELINE | (checks[i].disabled ? uint32_t(GDI_TEXT_EMBOSSED) : 0u));
        }
        draw_title(dc, 222, w - 1, "Exposure");
        img_c bars = plate(4);
        RECT track = {12, 246, w - 12, 261};
        gdi_draw_image_frame(dc, bars, 0, 8, 20, track);
        RECT thumb = {70, 246, 130, 261};
        // The thumb takes its picture from plate column 40, and its knob is centred on it at x (70
        // + 130) / 2 = 100, y 246 + 7 = 253.
        gdi_draw_image_frame(dc, bars, 40, 8, 20, thumb);
        gdi_draw_knob(dc, (thumb.left + thumb.right) / 2, thumb.top + 7);
        gdi_text_out(dc, 12, 268, "ISO 200    1/60 s", GDI_TEXT_SMALL);
        char fitted[GDI_FIT_TEXT_SIZE];
        // A path too long for the panel's width less 24 is fitted to that width by gdi_fit_text
        // before it is drawn.
        gdi_fit_text("Saved to d:\\renders\\kitchen\\final_frame_0001.png", w - 24, fitted);
        gdi_text_out(dc, 12, 290, fitted, GDI_TEXT_SMALL | GDI_TEXT_GREEN);
    }
};

// The status line: sunken, with a progress fill in the accent colour.
class status_c : public win32_wnd_c {
public:
    void wm_paint(HDC dc) override {
        RECT client;
        GetClientRect(hwnd, &client);
        gdi_fill(dc, client, 1);
        gdi_draw_sunken(dc, client);
        gdi_text_out(dc, 6, 4, "Rendering:  pass 12 of 32", 0);
        RECT bar = {client.right - 212, 5, client.right - 8, client.bottom - 5};
        gdi_draw_raised(dc, bar);
        // The bar is 204 wide, 202 inside its edge. 12 of 32 passes fill 202 * 12 / 32 = 75
        // pixels, since integer division drops the .75; the rest is filled with colour 1.
        int32_t filled = (bar.right - bar.left - 2) * 12 / 32;
        gdi_fill(dc, RECT{bar.left + 1, bar.top + 1, bar.left + 1 + filled, bar.bottom - 1}, 13);
        gdi_fill(dc, RECT{bar.left + 1 + filled, bar.top + 1, bar.right - 1, bar.bottom - 1}, 1);
    }
};

class frame_app_c : public win32_app_wnd_c {
public:
    frame_app_c() : win32_app_wnd_c(test_instance(), "Lumivexon", nullptr) {}
    // Destroys the window part's window before the object is torn down.
    ~frame_app_c() override { destroy_window(); }
};

RECT child_rect(HWND parent, HWND child) {
    // win32_window_rect gives screen coordinates. MapWindowPoints turns its two corners into the
    // parent's client coordinates, which the layout checks compare.
    RECT r = win32_window_rect(child);
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

void build_and_capture(const char* theme_value, const char* png) {
    registry_theme_c theme("LvxTest.AppFrame", theme_value);
    // Theme index 0 is treated as dark here: it checks Dark UI, and any other index checks Light
    // UI.
    bool dark = theme_index() == 0;
    // Stop is disabled and Select is checked, so the picture shows each button state.
    test_cmd_c load(160, "Load", "Load .LVX scene"), save(161, "Save", "Save .LVX scene"),
        start(221, "Start", "Start render"), stop(225, "Stop", "Stop render", false),
        select(176, "Select", "Select object", true, true), pan(178, "Pan", "Pan & Zoom"),
        sky(210, "Sky", "View skydome"), dark_ui(315, "Dark UI", "Dark UI", true, dark),
        light_ui(316, "Light UI", "Light UI", true, !dark), about(256, "About", "About LUMIVEXON");

    frame_app_c app;
    ASSERT_TRUE(app.create_dialog(test_instance(), nullptr, app.title.c_str(), 400, 300, OZMSDK_DLG_STYLE_RESIZABLE));
    app.set_title(R"(d:\scenes\kitchen.lvx)");
    const int32_t client_width = 1000, client_height = 560;
    RECT outer = {0, 0, client_width, client_height};
    // Turns the wanted 1000 x 560 client area into the outer size for the window's own styles, so
    // the client size check below holds.
    AdjustWindowRectEx(&outer, DWORD(GetWindowLongPtrA(app.hwnd, GWL_STYLE)), FALSE,
                       DWORD(GetWindowLongPtrA(app.hwnd, GWL_EXSTYLE)));
    win32_move(app.hwnd, 20, 20, outer.right - outer.left, outer.bottom - outer.top);

    toolbar_c toolbar;
    win32_wnd_c body;
    scene_list_c list;
    view_c view;
    settings_c settings;
    status_c status;
    ASSERT_TRUE(toolbar.create(test_instance(), app.hwnd, "", OZMSDK_WND_CHILD));
    ASSERT_TRUE(body.create(test_instance(), app.hwnd, "", OZMSDK_WND_CHILD));
    ASSERT_TRUE(status.create(test_instance(), app.hwnd, "", OZMSDK_WND_CHILD));
    for (win32_wnd_c* panel : {static_cast<win32_wnd_c*>(&list), static_cast<win32_wnd_c*>(&view),
                               static_cast<win32_wnd_c*>(&settings)}) {
        ASSERT_TRUE(panel->create(test_instance(), body.hwnd, "", OZMSDK_WND_CHILD));
    }
    // Each command is registered with the application and placed on the toolbar in one step. The
    // separators split the commands into runs of 2, 2, 3 and 3.
    for (cmd_ui_c* c : {&load, &save}) app.register_cmd(c), toolbar.add(c);
    toolbar.add_separator();
    for (cmd_ui_c* c : {&start, &stop}) app.register_cmd(c), toolbar.add(c);
    toolbar.add_separator();
    for (cmd_ui_c* c : {&select, &pan, &sky}) app.register_cmd(c), toolbar.add(c);
    toolbar.add_separator();
    for (cmd_ui_c* c : {&dark_ui, &light_ui, &about}) app.register_cmd(c), toolbar.add(c);
    EXPECT_EQ(app.commands.count, 10);

    auto* docking = new win32_docking_c;
    // The list and settings keep fixed widths of 230 and 250. The view takes what is left, with a
    // margin of 2 on each side, as the checks below expect (left 232, right 748).
    docking->add(list.hwnd, WIN32_LAYOUT_FIXED_WIDTH, 3, 230, 0, 50, 0, 0);
    docking->add(view.hwnd, 0, 4, 0, 0, 50, 2, 2);
    docking->add(settings.hwnd, WIN32_LAYOUT_FIXED_WIDTH, 5, 250, 0, 50, 0, 0);
    body.attach(docking);
    auto* column = new win32_vlist_c;
    column->add(toolbar.hwnd, WIN32_LAYOUT_FIXED_HEIGHT, 0, 0, 44, 50, 0, 0);
    column->add(body.hwnd, 0, 0, 0, 0, 50, 0, 0);
    column->add(status.hwnd, WIN32_LAYOUT_FIXED_HEIGHT, 0, 0, 22, 50, 0, 0);
    app.attach(column);
    for (HWND w : {toolbar.hwnd, body.hwnd, status.hwnd, list.hwnd, view.hwnd, settings.hwnd}) win32_show(w, 1);
    // The buttons take their state from the commands' answers before anything is captured.
    app.update_cmd_ui();

    // Docked: fixed side columns, the view takes the rest less its margins.
    uint64_t size = win32_client_size(app.hwnd);
    // win32_client_size packs the width into the low 32 bits and the height into the high 32.
    ASSERT_EQ(int32_t(size & 0xFFFFFFFF), client_width);
    ASSERT_EQ(int32_t(size >> 32), client_height);
    RECT r = child_rect(app.hwnd, toolbar.hwnd);
    EXPECT_EQ(r.bottom - r.top, 44);
    r = child_rect(app.hwnd, status.hwnd);
    EXPECT_EQ(r.top, client_height - 22);
    r = child_rect(body.hwnd, list.hwnd);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.right, 230);
    EXPECT_EQ(r.bottom, client_height - 44 - 22);
    r = child_rect(body.hwnd, view.hwnd);
    EXPECT_EQ(r.left, 232);
    EXPECT_EQ(r.right, client_width - 250 - 2);
    r = child_rect(body.hwnd, settings.hwnd);
    EXPECT_EQ(r.left, client_width - 250);

    img_c shot;
    ASSERT_TRUE(win32_capture_window(app.hwnd, shot, true));
    ASSERT_EQ(shot.width, client_width);
    auto color_at = [&](int32_t x, int32_t y) {
        const uint8_t* p = shot.pixel_at(x, y);
        return RGB(p[0], p[1], p[2]);
    };
    // x 12 lies left of the first button at 14, and y 40 is below the buttons, which end at 4 +
    // 36.
    EXPECT_EQ(color_at(12, 40), theme_color(1));                        // toolbar background
    EXPECT_EQ(color_at(client_width / 2, 44 + 10), theme_color(2));     // view background
    EXPECT_EQ(color_at(client_width - 5, client_height - 1), theme_color(2));  // status line: sunken edge
    // The picture is written for a person to inspect; only the fact that it saves is checked.
    EXPECT_TRUE(win32_save_window_png(app.hwnd, png));
    for (cmd_ui_c* c : {static_cast<cmd_ui_c*>(&load), static_cast<cmd_ui_c*>(&save), static_cast<cmd_ui_c*>(&start),
                        static_cast<cmd_ui_c*>(&stop), static_cast<cmd_ui_c*>(&select), static_cast<cmd_ui_c*>(&pan),
                        static_cast<cmd_ui_c*>(&sky), static_cast<cmd_ui_c*>(&dark_ui),
                        static_cast<cmd_ui_c*>(&light_ui), static_cast<cmd_ui_c*>(&about)}) {
        // Each command was registered once, so one unregistration each empties the list.
        app.unregister_cmd(c);
    }
    EXPECT_EQ(app.commands.count, 0);
    for (win32_wnd_c* w : {static_cast<win32_wnd_c*>(&list), static_cast<win32_wnd_c*>(&view),
                           static_cast<win32_wnd_c*>(&settings), static_cast<win32_wnd_c*>(&body),
                           static_cast<win32_wnd_c*>(&toolbar), static_cast<win32_wnd_c*>(&status)}) {
        // Panels go before their parent body, and all children before the application window,
        // which frame_app_c destroys as it goes.
        w->destroy_window();
    }
}

}  // namespace

// One picture per theme value, each in its own file.
TEST(app_frame, dark_theme_picture) { build_and_capture("0", "app_frame_theme0.png"); }

TEST(app_frame, light_theme_picture) { build_and_capture("1", "app_frame_theme1.png"); }
