#pragma once
// The about box: a picture, five centred text lines, up to five rows of
// (label, text) credits and an OK button. Built on the caller's stack and
// run modally; OK ends it with 1.

#include <memory>
#include <vector>

#include "foundation/image/img.h"
#include "ui/bitmap_view.h"
#include "ui/dialog.h"
#include "ui/static.h"

constexpr int32_t WIN32_ABOUT_LINES = 5;
constexpr int32_t WIN32_ABOUT_MAX_PAIRS = 5;

class win32_about_c : public win32_common_c {
public:
    // The picture is a TGA in memory; texts holds five lines (null for an
    // empty one); pairs is a null-terminated list of label, text, label,
    // text ... of which at most five pairs are shown. The caller keeps
    // the pairs alive while the box runs.
    win32_about_c(int32_t image_size, const uint8_t* image_data, const char* const texts[WIN32_ABOUT_LINES],
                  const char* const* credit_pairs);

    using win32_common_c::modal;
    // Fixed dialog, 270 dialog units wide, taller with more pairs.
    int32_t modal(HINSTANCE new_instance, HWND parent, const char* title);

    int32_t wm_initdialog() override;

    // Credit pairs shown.
    int32_t pair_count() const;

    img_c image;  // RGB8 as decoded; empty when the data is no picture
    win32_bitmap_c image_view;
    str_c lines[WIN32_ABOUT_LINES];
    const char* const* pairs;
    win32_wnd_c outer;
    win32_wnd_c inner;
    win32_static_c line_labels[WIN32_ABOUT_LINES];
    std::vector<std::unique_ptr<win32_wnd_c>> rows;
    std::vector<std::unique_ptr<win32_static_c>> pair_labels;  // label, text, label, text ...
};
