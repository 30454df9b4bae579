#pragma once
// What gdi_text_out draws, for tests that check what a control shows: while
// a log lives, every text drawn on its thread is added to it with the window
// drawn into and the font selected for drawing it. Logs nest; the newest
// one takes the texts. Windows only.

#include <windows.h>

#include <string>
#include <vector>

class gdi_text_log_c {
public:
    struct drawn_t {
        HWND window;  // null for a memory device context
        std::string text;
        HFONT font;
    };

    gdi_text_log_c();
    ~gdi_text_log_c();
    gdi_text_log_c(const gdi_text_log_c&) = delete;
    gdi_text_log_c& operator=(const gdi_text_log_c&) = delete;

    // The texts drawn into the window, in order.
    std::vector<drawn_t> drawn_into(HWND window) const;

    // gdi_text_out's report, the font already selected into the dc.
    static void note(HDC dc, const char* text);

    std::vector<drawn_t> drawn;

private:
    gdi_text_log_c* outer;
};
