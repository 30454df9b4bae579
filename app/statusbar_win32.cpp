#include "app/statusbar.h"

#include <algorithm>
#include <vector>

#include "app/lx.h"
#include "app/status_text.h"
#include "ui/gdi.h"
#include "ui/layout_list.h"
#include "ui/wnd_calls.h"

namespace {

constexpr int32_t text_style = WIN32_STATIC_PLAIN | WIN32_STATIC_FRAMED;
constexpr int32_t least_widths[lx_statusbar_c::TEXT_COUNT] = {140, 155, 120, 150, 180};
// A framed plain text starts 4 px in and ends inside the 1-px frame.
constexpr int32_t text_margins = 10;

// As wide as the least width, or as the widest text the slot shows in the
// theme's font: its first words and its figures up to a render of 99 hours,
// 999 passes and a million samples.
int32_t fitted_width(int32_t slot, const char* first_words) {
    static const lx_status_texts_t widest = lx_status_texts({359999000, 99999, 999999999}, 999999);
    const char* const shown[lx_statusbar_c::TEXT_COUNT] = {widest.render_time, widest.passes, widest.samples,
                                                          widest.efficiency, ""};
    int32_t width = least_widths[slot];
    for (const char* text : {first_words, shown[slot]})
        width = std::max(width, int32_t(gdi_text_extent(text).cx) + text_margins);
    if (slot == lx_statusbar_c::TEXT_TITLE)
        for (const char* text : {LX_STATUS_OUTPUT_FAILED, LX_STATUS_CLOSE_CANCELS, LX_STATUS_CLOSE_QUITS})
            width = std::max(width, int32_t(gdi_text_extent(text).cx) + text_margins);
    if (slot == 0) {
        for (const char* note : {LX_STATUS_LOAD_FAILED, LX_STATUS_PASS_LIMIT, LX_STATUS_MAKING_FRAME,
                                 LX_STATUS_SYNCING, LX_STATUS_AUTOSAVE_PENDING, LX_STATUS_AUTOSAVING})
            width = std::max(width, int32_t(gdi_text_extent(note).cx) + text_margins);
        // Background work with its progress at the widest.
        for (const char* job : {LX_STATUS_LOADING, LX_STATUS_SAVING_DSI, LX_STATUS_LOADING_DSI, LX_STATUS_MAKING_FRAME})
            width = std::max(width, int32_t(gdi_text_extent(str_c("%s 100 %%", job).c_str()).cx) + text_margins);
    }
    return width;
}

win32_layout_item_t* gap(win32_hlist_c& row, int32_t pixels) {
    return row.add(nullptr, WIN32_LAYOUT_FIXED_WIDTH, 0, pixels, 0, 0, 0, 0);
}

// The bar's row: 4 px, each text with the 5 px after it, the first bar
// in the room left, 5 px, the second bar and 4 px. A text that would not
// show whole beside the second bar is left out, and every text after it: a
// narrow window loses the last texts rather than cutting one.
class status_row_c : public win32_hlist_c {
public:
    struct slot_t {
        HWND text;
        win32_layout_item_t* item;
        win32_layout_item_t* gap;
        int32_t width;
    };
    static constexpr int32_t second_bar_width = 64;

    void arrange(int32_t width, int32_t height) override {
        int32_t used = 4 + 5 + second_bar_width + 4;
        bool room = true;
        for (slot_t& slot : slots) {
            room = room && used + slot.width + 5 <= width;
            if (room) used += slot.width + 5;
            slot.item->width = room ? slot.width : 0;
            slot.gap->width = room ? 5 : 0;
            win32_show(slot.text, room ? 1 : 0);
        }
        win32_hlist_c::arrange(width, height);
    }

    std::vector<slot_t> slots;
};

const char* const first_words[lx_statusbar_c::TEXT_COUNT] = {LX_STATUS_READY, LX_LEGAL_LINE, LX_LEGAL_LINE_2,
                                                              LX_WEB_ADDRESS, LX_APPLICATION_TITLE};

// A text as it stands.
str_c text_of(const win32_static_c& text) {
    char shown[256] = "";
    if (text.hwnd) GetWindowTextA(text.hwnd, shown, int(sizeof shown));
    return str_c("%s", shown);
}

}  // namespace

bool lx_statusbar_c::create(HINSTANCE instance, HWND parent) {
    if (!win32_wnd_c::create(instance, parent, "", OZMSDK_WND_CHILD)) return false;
    for (int32_t i = 0; i < TEXT_COUNT; ++i) {
        if (!texts[i].create(instance, hwnd, first_words[i], text_style)) return false;
    }
    for (win32_progress_c& bar : progress) {
        if (!bar.create(instance, hwnd, 100)) return false;
    }
    lay_out(LX_APPLICATION_TITLE);
    for (win32_progress_c& bar : progress) win32_show(bar.hwnd, 1);
    return true;
}

void lx_statusbar_c::lay_out(const char* title) {
    auto* row = new status_row_c;
    gap(*row, 4);
    for (int32_t i = 0; i < TEXT_COUNT; ++i) {
        const int32_t width = fitted_width(i, i == TEXT_TITLE ? title : first_words[i]);
        win32_layout_item_t* item = row->add(texts[i].hwnd, WIN32_LAYOUT_FIXED_WIDTH, 0, width, 0, 0, 0, 0);
        row->slots.push_back({texts[i].hwnd, item, gap(*row, 5), width});
    }
    row->add(progress[0].hwnd, 0, 0, 0, 0, 50, 0, 0);
    gap(*row, 5);
    row->add(progress[1].hwnd, WIN32_LAYOUT_FIXED_WIDTH, 0, status_row_c::second_bar_width, 0, 0, 0, 0);
    gap(*row, 4);
    // The row shows the texts that fit.
    attach(row);
}

void lx_statusbar_c::show_stats(const render_stats_t& stats, uint64_t samples, int32_t first_bar,
                                int32_t second_bar) {
    const lx_status_texts_t shown = lx_status_texts(stats, samples);
    win32_set_window_text(texts[TEXT_TIME].hwnd, shown.render_time);
    win32_set_window_text(texts[TEXT_PASSES].hwnd, shown.passes);
    win32_set_window_text(texts[TEXT_SAMPLES].hwnd, shown.samples);
    win32_set_window_text(texts[TEXT_EFFICIENCY].hwnd, shown.efficiency);
    progress[0].set_pos(first_bar);
    progress[1].set_pos(second_bar);
}

void lx_statusbar_c::show_note(const char* text) { win32_set_window_text(texts[TEXT_TIME].hwnd, text); }

void lx_statusbar_c::show_output_failed(bool failed, const char* reason) {
    const str_c title = !failed                ? str_c("%s", LX_APPLICATION_TITLE)
                        : reason && *reason ? str_c("%s: %s", LX_STATUS_OUTPUT_FAILED, reason)
                                            : str_c("%s", LX_STATUS_OUTPUT_FAILED);
    win32_set_window_text(texts[TEXT_TITLE].hwnd, title.c_str());
    lay_out(title.c_str());
}

void lx_statusbar_c::show_close(const char* text) { win32_set_window_text(texts[TEXT_TITLE].hwnd, text); }

str_c lx_statusbar_c::note() const { return text_of(texts[TEXT_TIME]); }

str_c lx_statusbar_c::title() const { return text_of(texts[TEXT_TITLE]); }
