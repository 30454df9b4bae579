#include "ui/pblock_panel_layout.h"

#include <algorithm>

#include "ui/pblock/pblock.h"
#include "ui/pblock/pcustom.h"

namespace {

constexpr int32_t label_height = 15;
constexpr int32_t line_height = 15;
constexpr int32_t combo_height = 18;
constexpr int32_t row_gap = 4;

bool is_picker(PBLOCK_CTRL kind) {
    return kind == PBLOCK_CTRL_PICK_FOLDER || kind == PBLOCK_CTRL_PICK_OPEN || kind == PBLOCK_CTRL_PICK_SAVE;
}

int32_t value_height(const pvalue_c& value) {
    if (value.ctrl == PBLOCK_CTRL_COMBO) return combo_height;
    if (value.ctrl == PBLOCK_CTRL_CUSTOM && value.custom) return value.custom->editor_height(value.custom_data) - 2;
    return line_height;
}

// The frame behind the row's first run of boxed controls; its own column
// arithmetic, as the frame has always been drawn.
automation_box_t row_frame(const pblock_c& block, int32_t first, int32_t end, int32_t width, int32_t label_width,
                           int32_t y, int32_t n) {
    int32_t start = -1, right = -1;
    int32_t g = label_width + 1;
    for (int32_t k = first; k < end && right < 0; k++) {
        const pvalue_c& value = *block.value(k);
        int32_t r = end - k;
        int32_t m = g + 4;
        int32_t w = value.width ? value.width : (width + 1 - m) / r - 1;
        PBLOCK_CTRL kind = value.ctrl;
        bool unboxed = kind == PBLOCK_CTRL_CHECK || kind == PBLOCK_CTRL_COMBO || kind == PBLOCK_CTRL_TEXT ||
                       kind == PBLOCK_CTRL_CUSTOM;
        if (start < 0) {
            if (!unboxed) start = m;
            if (is_picker(kind)) right = g + w - 29;
        } else if (kind == PBLOCK_CTRL_CHECK || kind == PBLOCK_CTRL_COMBO || kind == PBLOCK_CTRL_CUSTOM) {
            right = m + 3;
        } else if (is_picker(kind)) {
            right = g + w - 29;
        }
        g = g + w + 1;
    }
    if (start < 0) return {};
    if (right < 0) right = g + 3;
    return {start, y, right - start, n + 2};
}

}  // namespace

bool automation_has_units(const pvalue_c& value) {
    bool kind = value.ctrl == PBLOCK_CTRL_CHECK || value.ctrl == PBLOCK_CTRL_SLIDER || value.ctrl == PBLOCK_CTRL_SPINNER;
    return kind && value.units && value.units[0];
}

automation_layout_t automation_layout(const pblock_c& block, int32_t width, int32_t label_width, bool title,
                                      const std::function<int32_t(const pvalue_c&)>& units_width) {
    automation_layout_t out;
    int32_t values = block.value_count();
    out.mains.resize(size_t(values));
    out.companions.resize(size_t(values));
    out.units.resize(size_t(values));
    out.widths.resize(size_t(values));
    if (title) out.title = {0, 0, width, AUTOMATION_TITLE_HEIGHT};
    int32_t y = title ? AUTOMATION_TITLE_HEIGHT + 2 : 1;
    const int32_t L = label_width;
    for (int32_t row = 0; row < block.row_count(); row++) {
        int32_t first = block.row(row)->first;
        int32_t end = std::min(block.row_end(row), values);
        int32_t n = 0;
        for (int32_t k = first; k < end; k++) n = std::max(n, value_height(*block.value(k)));
        out.labels.push_back({4, y + ((n - label_height) >> 1), L - 4, label_height});
        out.frames.push_back(row_frame(block, first, end, width, L, y, n));
        int32_t g = L + 1;
        int32_t t = y + 1;
        for (int32_t k = first; k < end; k++) {
            const pvalue_c& value = *block.value(k);
            int32_t r = end - k;
            int32_t m = g + 4;
            int32_t w = value.width;
            if (w == 0) {
                bool narrow = value.ctrl == PBLOCK_CTRL_EDIT || value.ctrl == PBLOCK_CTRL_SLIDER ||
                              value.ctrl == PBLOCK_CTRL_SPINNER;
                w = narrow ? (width - m - 5) / r : (width - m) / r;
            }
            bool has_units = automation_has_units(value);
            int32_t u = has_units ? (units_width(value) + 3) / 4 * 4 : 0;
            automation_box_t& main = out.mains[size_t(k)];
            automation_box_t& companion = out.companions[size_t(k)];
            automation_box_t& units = out.units[size_t(k)];
            out.widths[size_t(k)] = w;
            switch (value.ctrl) {
            case PBLOCK_CTRL_CHECK:
                if (has_units) {
                    main = {g + 5, t, 15, n};
                    units = {g + 24, t, u, n};
                } else {
                    main = {g + 4 + ((w - 15) >> 1), t, 15, n};
                }
                break;
            case PBLOCK_CTRL_COMBO: main = {m, y, w, n + 2}; break;
            case PBLOCK_CTRL_SLIDER:
                companion = {g + 8, t, 34, n};
                if (has_units) {
                    units = {g + 42, t, u, n};
                    main = {g + 42 + u, t, w - u - 38, n};
                } else {
                    main = {g + 42, t, w - 38, n};
                }
                break;
            case PBLOCK_CTRL_PICK_FOLDER:
            case PBLOCK_CTRL_PICK_OPEN:
            case PBLOCK_CTRL_PICK_SAVE:
                main = {g + w - 26, t, 30, n};
                companion = {g + 8, t, w - 42, n};
                break;
            case PBLOCK_CTRL_SPINNER: {
                int32_t R = g + w + 4;
                main = {R - 11, t, 11, n};
                if (has_units) {
                    units = {R - u - 11, t, u, n};
                    companion = {g + 8, t, w - u - 15, n};
                } else {
                    companion = {g + 9, t, w - 15, n};
                }
                break;
            }
            case PBLOCK_CTRL_CUSTOM: main = {m, y, w, n + 2}; break;
            default: main = {g + 9, t, w - 4, n}; break;
            }
            g = g + w + (value.ctrl == PBLOCK_CTRL_SPINNER ? 6 : 1);
        }
        y = y + n + row_gap;
    }
    out.inner_height = y;
    return out;
}
