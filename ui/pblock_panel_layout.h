#pragma once
// Where a parameter panel puts its title, row labels and controls for a
// client width, and which run of boxed controls of each row gets a frame.
// Pure arithmetic over the block, so it can be checked without windows.

#include <cstdint>
#include <functional>
#include <vector>

class pblock_c;
class pvalue_c;

struct automation_box_t {
    int32_t x = 0, y = 0, w = 0, h = 0;
    bool operator==(const automation_box_t&) const = default;
};

struct automation_layout_t {
    automation_box_t title;                   // zero without a title
    std::vector<automation_box_t> labels;     // per row
    std::vector<automation_box_t> frames;     // per line (a row's first line has the row's index); zero for none
    std::vector<automation_box_t> mains;      // per value
    std::vector<automation_box_t> companions; // per value; zero without one
    std::vector<automation_box_t> units;      // per value; zero without a units label
    std::vector<int32_t> widths;              // per value: its column width
    // Per value: alone on a line that spans the whole panel and still
    // narrower than its texts need: it has all the room the panel gives.
    std::vector<bool> short_of_room;
    int32_t inner_height = 0;
    bool operator==(const automation_layout_t&) const = default;
};

constexpr int32_t AUTOMATION_TITLE_HEIGHT = 20;

// Whether the panel shows a units label beside the value.
bool automation_has_units(const pvalue_c& value);

// The block's values must carry the kinds the panel built them with.
// units_width gives the text width of a value's units label. least_width,
// when given, tells the narrowest column in which value k's texts show
// whole (0: any). A row whose columns leave a text short takes the room
// from the columns that have more than they need; when the row is still
// too short for its texts, the values from the first short one on go to
// a line of their own below (and so on); a value still too wide on a line
// of its own goes below its label and takes the label column as well.
// Rows whose texts fit are laid out as they always were.
automation_layout_t automation_layout(const pblock_c& block, int32_t width, int32_t label_width, bool title,
                                      const std::function<int32_t(const pvalue_c&)>& units_width,
                                      const std::function<int32_t(int32_t)>& least_width = {});
