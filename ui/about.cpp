/*
 * The constructor decodes the caller's picture into an RGB8 image and copies the five text lines,
 * modal sizes the dialog by how many credit pairs count, and wm_initdialog then builds the child
 * windows from that stored state. The windows are laid out as a vertical list inside the inner
 * panel, which a horizontal list centres inside the outer panel filling the dialog. Credit rows
 * and their labels are kept in the object's vectors, so they live as long as the box.
 */
#include "ui/about.h"

#include "foundation/vfile.h"
#include "ui/layout_list.h"
#include "ui/wnd_calls.h"

namespace {

constexpr int32_t inner_width = 374;
constexpr int32_t line_height = 16;

// A spacer with no window, fixed to the given pixels in both directions.
void gap(win32_layout_c& layout, int32_t pixels) {
    layout.add(nullptr, WIN32_LAYOUT_FIXED_HEIGHT | WIN32_LAYOUT_FIXED_WIDTH, 0, pixels, pixels, 0, 0, 0);
}

// A window fixed to the given height in the column.
void item(win32_vlist_c& column, HWND window, int32_t height) {
    column.add(window, WIN32_LAYOUT_FIXED_HEIGHT, 0, 0, height, 0, 0, 0);
}

}  // namespace

win32_about_c::win32_about_c(int32_t image_size, const uint8_t* image_data,
                             const char* const texts[WIN32_ABOUT_LINES], const char* const* credit_pairs)
    : pairs(credit_pairs) {
    // With no data the image stays empty, and wm_initdialog then leaves the bitmap view without a
    // picture, as it does when decoding or conversion fails.
    if (image_data && image_size > 0) {
        vfile_c file;
        file.create("about.tga", image_size, const_cast<uint8_t*>(image_data), 0);
        // The bytes stay the caller's; the file only reads them.
        file.owns_buffer = false;
        if (!image.load_memory(file, 0, -1) ||
            (image.format != OZMSDK_IMG_FORMAT_RGB8 && !image.convert(OZMSDK_IMG_FORMAT_RGB8))) {
            image.destroy();
        }
    }
    // A null texts array or a null entry gives an empty line.
    for (int32_t i = 0; i < WIN32_ABOUT_LINES; ++i) lines[i].set(texts && texts[i] ? texts[i] : "");
}

int32_t win32_about_c::pair_count() const {
    // Counting stops at a null list, at five pairs, or at the first pair missing its label or
    // text: {"a","1","b",nullptr} counts 1.
    int32_t n = 0;
    while (pairs && n < WIN32_ABOUT_MAX_PAIRS && pairs[2 * n] && pairs[2 * n + 1]) ++n;
    return n;
}

int32_t win32_about_c::modal(HINSTANCE new_instance, HWND parent, const char* title) {
    int32_t n = pair_count();
    // One pair gives 308, two give 324, and any other count, none included, gives 340.
    int32_t height = n == 1 ? 308 : n == 2 ? 324 : 340;
    return win32_common_c::modal(new_instance, parent, title, 270, height, OZMSDK_DLG_STYLE_FIXED);
}

int32_t win32_about_c::wm_initdialog() {
    // If either panel cannot be made, nothing else is built.
    if (!outer.create(instance, hwnd, "", OZMSDK_WND_CHILD) || !inner.create(instance, outer.hwnd, "", OZMSDK_WND_CHILD))
        return 0;
    image_view.create(instance, inner.hwnd, WIN32_BITMAP_FRAMED);
    if (image.buf()) image_view.set_image(image, true);
    for (int32_t i = 0; i < WIN32_ABOUT_LINES; ++i)
        line_labels[i].create(instance, inner.hwnd, lines[i].c_str(), WIN32_STATIC_PLAIN | WIN32_STATIC_CENTER);

    win32_vlist_c* column = new win32_vlist_c;
    gap(*column, 1);
    item(*column, image_view.hwnd, 236);
    gap(*column, 16);
    // The first four lines sit 4 pixels apart; the fifth is set off by 22 above it.
    for (int32_t i = 0; i < 4; ++i) {
        item(*column, line_labels[i].hwnd, line_height);
        if (i < 3) gap(*column, 4);
    }
    gap(*column, 22);
    item(*column, line_labels[4].hwnd, line_height);
    gap(*column, 4);
    for (int32_t p = 0; p < pair_count(); ++p) {
        auto row = std::make_unique<win32_wnd_c>();
        // A row that cannot be made is skipped, and its pair gets no labels.
        if (!row->create(instance, inner.hwnd, "", OZMSDK_WND_CHILD)) continue;
        win32_hlist_c* cells = new win32_hlist_c;
        // Equal stretching spacers on both sides centre the 128-pixel label and the 90-pixel text.
        cells->add(nullptr, 0, 0, 0, 0, 50, 0, 0);
        for (int32_t k = 0; k < 2; ++k) {
            auto label = std::make_unique<win32_static_c>();
            if (label->create(instance, row->hwnd, pairs[2 * p + k], WIN32_STATIC_PLAIN)) {
                cells->add(label->hwnd, WIN32_LAYOUT_FIXED_WIDTH, 0, k == 0 ? 128 : 90, 0, 0, 0, 0);
                win32_show(label->hwnd, 1);
            }
            // The label is kept even when its window failed, so each made row adds two entries.
            pair_labels.push_back(std::move(label));
        }
        cells->add(nullptr, 0, 0, 0, 0, 50, 0, 0);
        row->attach(cells);
        gap(*column, 4);
        item(*column, row->hwnd, line_height);
        rows.push_back(std::move(row));
    }
    gap(*column, 22);
    // Without the strip the column simply has no button row.
    if (strip.create(instance, inner.hwnd, "", OZMSDK_WND_CHILD)) {
        strip.create_buttons(instance, "&Ok", nullptr, 32);
        item(*column, strip.hwnd, 32);
    }
    gap(*column, 4);

    // The margins share the room equally: 4 pixels each on a dialog of
    // 382, and the panel stays centred where dialog units come out wider.
    win32_hlist_c* frame = new win32_hlist_c;
    frame->add(nullptr, 0, 0, 0, 0, 50, 0, 0);
    frame->add(inner.hwnd, WIN32_LAYOUT_FIXED_WIDTH, 0, inner_width, 0, 0, 0, 0);
    frame->add(nullptr, 0, 0, 0, 0, 50, 0, 0);

    RECT client{};
    GetClientRect(hwnd, &client);
    // The outer panel covers the whole client area before the layouts are attached.
    win32_move(outer.hwnd, 0, 0, client.right, client.bottom);
    outer.attach(frame);
    inner.attach(column);
    for (HWND window : {outer.hwnd, inner.hwnd, image_view.hwnd, strip.hwnd}) win32_show(window, 1);
    for (win32_static_c& label : line_labels) win32_show(label.hwnd, 1);
    for (auto& row : rows) win32_show(row->hwnd, 1);
    return 0;
}
