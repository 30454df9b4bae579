#include "app/statusbar.h"

#include <algorithm>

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
    for (const char* text : {first_words, shown[slot], slot == 0 ? LX_STATUS_LOADING : ""})
        width = std::max(width, int32_t(gdi_text_extent(text).cx) + text_margins);
    return width;
}

void gap(win32_hlist_c& row, int32_t pixels) {
    row.add(nullptr, WIN32_LAYOUT_FIXED_WIDTH, 0, pixels, 0, 0, 0, 0);
}

}  // namespace

bool lx_statusbar_c::create(HINSTANCE instance, HWND parent) {
    if (!win32_wnd_c::create(instance, parent, "", OZMSDK_WND_CHILD)) return false;
    const char* const first_words[TEXT_COUNT] = {"Ready!", LX_LEGAL_LINE, LX_LEGAL_LINE_2, LX_WEB_ADDRESS,
                                                 LX_APPLICATION_TITLE};
    for (int32_t i = 0; i < TEXT_COUNT; ++i) {
        if (!texts[i].create(instance, hwnd, first_words[i], text_style)) return false;
    }
    for (win32_progress_c& bar : progress) {
        if (!bar.create(instance, hwnd, 100)) return false;
    }

    win32_hlist_c* row = new win32_hlist_c;
    gap(*row, 4);
    for (int32_t i = 0; i < TEXT_COUNT; ++i) {
        row->add(texts[i].hwnd, WIN32_LAYOUT_FIXED_WIDTH, 0, fitted_width(i, first_words[i]), 0, 0, 0, 0);
        gap(*row, 5);
    }
    row->add(progress[0].hwnd, 0, 0, 0, 0, 50, 0, 0);
    gap(*row, 5);
    row->add(progress[1].hwnd, WIN32_LAYOUT_FIXED_WIDTH, 0, 64, 0, 0, 0, 0);
    gap(*row, 4);
    attach(row);

    for (win32_static_c& text : texts) win32_show(text.hwnd, 1);
    for (win32_progress_c& bar : progress) win32_show(bar.hwnd, 1);
    return true;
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
