/*
 * Computes where a parameter panel's title, row labels, frames and value controls go for a given
 * client width, as plain boxes, without touching any window. automation_layout walks the rows and
 * splits each row's values into lines: line_widths gives the first column widths, share_room moves
 * spare width to columns below the least width the caller reports, and a value still short starts
 * a new line. A lone value too wide beside the labels drops below its label and takes the full
 * width. row_frame and place_line turn each line's widths into boxes, and y accumulates into
 * inner_height. When least_width is empty, no refitting happens.
 */
#include "ui/pblock_panel_layout.h"

#include <algorithm>

#include "ui/pblock/pblock.h"
#include "ui/pblock/pcustom.h"

namespace {

constexpr int32_t label_height = 15;
constexpr int32_t line_height = 15;
constexpr int32_t combo_height = 18;
constexpr int32_t row_gap = 4;

// A path row: its box beside a browse button.
bool is_path_row(PBLOCK_CTRL kind) {
    return kind == PBLOCK_CTRL_PICK_FOLDER || kind == PBLOCK_CTRL_PICK_OPEN || kind == PBLOCK_CTRL_PICK_SAVE;
}

int32_t value_height(const pvalue_c& value) {
    if (value.ctrl == PBLOCK_CTRL_COMBO) return combo_height;
    // Two less than the editor asks for, because custom and combo boxes are placed n + 2 high, so
    // a custom editor that sets its line's height gets exactly that height back.
    if (value.ctrl == PBLOCK_CTRL_CUSTOM && value.custom) return value.custom->editor_height(value.custom_data) - 2;
    return line_height;
}

// The advance after a value's column.
int32_t column_gap(const pvalue_c& value) { return value.ctrl == PBLOCK_CTRL_SPINNER ? 6 : 1; }

// The frame behind the line's first run of boxed controls. Its own column
// arithmetic, as the frame has always been drawn, unless the line's columns
// were refitted (fitted: their widths).
automation_box_t row_frame(const pblock_c& block, int32_t first, int32_t end, int32_t width, int32_t label_width,
                           int32_t y, int32_t n, const std::vector<int32_t>* fitted) {
    // start is the left of the first boxed control; right ends at the first check, combo or custom
    // after it, or before a path row's browse button, or else after the last column.
    int32_t start = -1, right = -1;
    int32_t g = label_width + 1;
    for (int32_t k = first; k < end && right < 0; k++) {
        const pvalue_c& value = *block.value(k);
        int32_t r = end - k;
        int32_t m = g + 4;
        // Unfitted, e.g. label_width 50, width 300, one edit with no width: g 51, m 55, w
        // (300+1-55)/1-1 = 245, right 51+245+1+3 = 300, frame {55, y, 245, n+2}.
        int32_t w = fitted ? (*fitted)[size_t(k - first)] : value.width ? value.width : (width + 1 - m) / r - 1;
        PBLOCK_CTRL kind = value.ctrl;
        bool unboxed = kind == PBLOCK_CTRL_CHECK || kind == PBLOCK_CTRL_COMBO || kind == PBLOCK_CTRL_TEXT ||
                       kind == PBLOCK_CTRL_CUSTOM;
        if (start < 0) {
            if (!unboxed) start = m;
            // Three pixels left of the browse button, which place_line puts at g + w - 26.
            if (is_path_row(kind)) right = g + w - 29;
        } else if (kind == PBLOCK_CTRL_CHECK || kind == PBLOCK_CTRL_COMBO || kind == PBLOCK_CTRL_CUSTOM) {
            right = m + 3;
        } else if (is_path_row(kind)) {
            right = g + w - 29;
        }
        g = g + w + (fitted ? column_gap(value) : 1);
    }
    // A line of only unboxed controls gets an empty frame, which the paint skips.
    if (start < 0) return {};
    if (right < 0) right = g + 3;
    return {start, y, right - start, n + 2};
}

// The width a value alone on a line takes when it has no width of its own.
int32_t open_width(const pvalue_c& value, int32_t width, int32_t label_width) {
    // E.g. label_width 50, width 300: m is 55, so an edit, slider or spinner gets 240 and any
    // other kind 245.
    const int32_t m = label_width + 1 + 4;
    const bool narrow =
        value.ctrl == PBLOCK_CTRL_EDIT || value.ctrl == PBLOCK_CTRL_SLIDER || value.ctrl == PBLOCK_CTRL_SPINNER;
    return narrow ? width - m - 5 : width - m;
}

// The column widths of values first..end-1 sharing one line.
std::vector<int32_t> line_widths(const pblock_c& block, int32_t first, int32_t end, int32_t width, int32_t label_width) {
    std::vector<int32_t> widths;
    int32_t g = label_width + 1;
    for (int32_t k = first; k < end; k++) {
        const pvalue_c& value = *block.value(k);
        // r counts this value and those right of it, so each free column takes an even share of
        // what is left: width 300, label 50, two edits give 120, then (300-176-5) = 119.
        int32_t r = end - k;
        int32_t m = g + 4;
        int32_t w = value.width;
        if (w == 0) {
            bool narrow = value.ctrl == PBLOCK_CTRL_EDIT || value.ctrl == PBLOCK_CTRL_SLIDER ||
                          value.ctrl == PBLOCK_CTRL_SPINNER;
            w = narrow ? (width - m - 5) / r : (width - m) / r;
        }
        widths.push_back(w);
        g = g + w + column_gap(value);
    }
    return widths;
}

// Hands columns short of their least width the room the others have over
// theirs, taken from the right first; the index of the first column still
// short, or -1 when all fit. A least width of 0 keeps the column as it is.
int32_t share_room(std::vector<int32_t>& widths, const std::vector<int32_t>& least) {
    int32_t wanted = 0;
    // wanted is the total shortfall; room is then taken from columns above their least, rightmost
    // first, only up to that total.
    for (size_t i = 0; i < widths.size(); i++) wanted += std::max(least[i] - widths[i], 0);
    int32_t taken = 0;
    for (size_t i = widths.size(); i-- > 0 && taken < wanted;) {
        // A least of 0 or a column already at or under its least gives nothing.
        if (least[i] <= 0 || widths[i] <= least[i]) continue;
        int32_t t = std::min(widths[i] - least[i], wanted - taken);
        widths[i] -= t;
        taken += t;
    }
    int32_t still_short = -1;
    for (size_t i = 0; i < widths.size(); i++) {
        // Given left to right, so with widths {100, 100} and least {130, 60} the right column
        // drops to 70 and the left rises to 130, returning -1.
        int32_t give = std::min(std::max(least[i] - widths[i], 0), taken);
        widths[i] += give;
        taken -= give;
        if (widths[i] < least[i] && still_short < 0) still_short = int32_t(i);
    }
    return still_short;
}

// Places values first..end-1 in their columns on the line at y, n high.
void place_line(const pblock_c& block, int32_t first, int32_t end, const std::vector<int32_t>& widths,
                int32_t label_width, int32_t y, int32_t n, const std::function<int32_t(const pvalue_c&)>& units_width,
                automation_layout_t& out) {
    int32_t g = label_width + 1;
    // t sits one below the line top, so single-line controls fall inside the frame, which is n + 2
    // high.
    int32_t t = y + 1;
    for (int32_t k = first; k < end; k++) {
        const pvalue_c& value = *block.value(k);
        int32_t m = g + 4;
        int32_t w = widths[size_t(k - first)];
        bool has_units = automation_has_units(value);
        // Units width rounded up to a multiple of 4: 13 becomes 16.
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
                // Without units the 15-wide box is centred in its column: w 100 puts it at g + 46.
                main = {g + 4 + ((w - 15) >> 1), t, 15, n};
            }
            break;
        case PBLOCK_CTRL_COMBO: main = {m, y, w, n + 2}; break;
        case PBLOCK_CTRL_SLIDER:
            // A 34-wide edit box at the left, then the units, then the slider fills what remains.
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
            // A 30-wide browse button at the column's right; the path box takes the rest.
            main = {g + w - 26, t, 30, n};
            companion = {g + 8, t, w - 42, n};
            break;
        case PBLOCK_CTRL_SPINNER: {
            // R is the column's right edge: 11-wide arrows there, units left of them, the edit box
            // fills the remainder.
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
        // The same advance line_widths uses, so both agree on where each column starts.
        g = g + w + column_gap(value);
    }
}

}  // namespace

bool automation_has_units(const pvalue_c& value) {
    // Units show only for checks, sliders and spinners, and only with a non-empty text.
    bool kind = value.ctrl == PBLOCK_CTRL_CHECK || value.ctrl == PBLOCK_CTRL_SLIDER || value.ctrl == PBLOCK_CTRL_SPINNER;
    return kind && value.units && value.units[0];
}

automation_layout_t automation_layout(const pblock_c& block, int32_t width, int32_t label_width, bool title,
                                      const std::function<int32_t(const pvalue_c&)>& units_width,
                                      const std::function<int32_t(int32_t)>& least_width) {
    automation_layout_t out;
    int32_t values = block.value_count();
    out.mains.resize(size_t(values));
    out.companions.resize(size_t(values));
    out.units.resize(size_t(values));
    out.widths.resize(size_t(values));
    out.short_of_room.resize(size_t(values));
    if (title) out.title = {0, 0, width, AUTOMATION_TITLE_HEIGHT};
    int32_t y = title ? AUTOMATION_TITLE_HEIGHT + 2 : 1;
    const int32_t L = label_width;
    for (int32_t row = 0; row < block.row_count(); row++) {
        const int32_t first = block.row(row)->first;
        const int32_t end = std::min(block.row_end(row), values);
        int32_t start = first;
        // A do loop, so a row with no values still gets its label and a line of height 0,
        // advancing y by row_gap.
        do {
            int32_t stop = end;
            std::vector<int32_t> widths = line_widths(block, start, stop, width, L);
            bool refitted = false;
            bool alone_short = false;
            if (least_width) {
                // Each pass cuts the line shorter, until all columns fit or one value is left
                // alone.
                for (;;) {
                    std::vector<int32_t> least;
                    for (int32_t k = start; k < stop; k++) least.push_back(least_width(k));
                    const std::vector<int32_t> as_drawn = widths;
                    const int32_t short_at = share_room(widths, least);
                    // refitted makes row_frame use these widths instead of its own arithmetic.
                    refitted = widths != as_drawn;
                    if (short_at < 0) break;
                    if (stop - start < 2) {
                        // Alone on its line, a value's own width is a least
                        // one: it grows into the line's free room.
                        const int32_t room = open_width(*block.value(start), width, L);
                        widths[0] = std::max(widths[0], std::min(least[0], room));
                        refitted = widths != as_drawn;
                        // Only with a label column: at label_width 0 the value already has the
                        // whole width.
                        alone_short = L > 0 && least[0] > room;
                        break;
                    }
                    // The first value still short starts the next line.
                    stop = start + std::max(short_at, 1);
                    widths = line_widths(block, start, stop, width, L);
                }
            }
            // A value too wide beside the labels even on a line of its own
            // goes below its label and takes the label column too.
            int32_t left = L;
            if (alone_short) {
                // The label gets its own line above, with an empty frame for it.
                if (start == first) {
                    out.labels.push_back({4, y, L - 4, label_height});
                    out.frames.push_back({});
                    y = y + label_height + row_gap;
                }
                left = 0;
                widths = line_widths(block, start, stop, width, left);
                const int32_t room = open_width(*block.value(start), width, left);
                widths[0] = std::max(widths[0], std::min(least_width(start), room));
                refitted = true;
            }
            // Alone on a line the whole panel wide: no more room to give.
            if (least_width && stop - start == 1 && left == 0)
                out.short_of_room[size_t(start)] = widths[0] < least_width(start);
            int32_t n = 0;
            // n is the tallest value on the line; the label is centred on it, e.g. n 18 gives
            // label offset 1.
            for (int32_t k = start; k < stop; k++) n = std::max(n, value_height(*block.value(k)));
            if (start == first && !alone_short)
                out.labels.push_back({4, y + ((n - label_height) >> 1), L - 4, label_height});
            out.frames.push_back(row_frame(block, start, stop, width, left, y, n, refitted ? &widths : nullptr));
            place_line(block, start, stop, widths, left, y, n, units_width, out);
            y = y + n + row_gap;
            start = stop;
        } while (start < end);
    }
    // The height includes the gap after the last line.
    out.inner_height = y;
    return out;
}
