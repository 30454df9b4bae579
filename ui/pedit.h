#pragma once
// The panel behind a custom editor's fields: each field (an edit box and
// its spinner, or one window) sits on a button plate drawn around it.

#include "foundation/vector.h"
#include "ui/wnd.h"

struct win32_pedit_t {
    HWND first;
    HWND second;  // the first again for a field of one window
};

class win32_pedit_c : public win32_wnd_c {
public:
    void wm_paint(HDC dc) override;
    void wm_enable(bool enabled) override;
    bool wm_erasebkgnd(HDC) override { return true; }

    tvector_c<win32_pedit_t> pairs{8};  // filled by the owner once the windows exist
};
