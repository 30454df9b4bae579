#include "app/page.h"

#include "app/lx.h"
#include "ui/layout_list.h"
#include "ui/wnd_calls.h"

namespace {

// Left to right; the narrow buttons show their icons without captions.
constexpr int32_t wide_toolbar = 1;
constexpr int32_t narrow_toolbar = wide_toolbar | WIN32_TOOLBAR_ICONS_ONLY;
constexpr int32_t toolbar_height = 40;

}  // namespace

lx_page_c::lx_page_c(lx_c* app, bool wide)
    : application(app), wide_buttons(wide), page_toolbar(wide ? 80 : 36, 36, false) {}

lx_page_c::~lx_page_c() = default;

void lx_page_c::create_layout() {
    auto* vertical = new win32_vlist_c;
    const int32_t flags = wide_buttons ? wide_toolbar : narrow_toolbar;
    // A page without the application (tests) still gets working buttons.
    if (application)
        page_toolbar.create_for_app(application, hwnd, flags);
    else
        page_toolbar.create(GetModuleHandleA(nullptr), hwnd, flags);
    vertical->add(page_toolbar.hwnd, WIN32_LAYOUT_FIXED_HEIGHT, 0, 0, toolbar_height, 0, 0, 0);
    layout(*vertical);
    attach(vertical);
    build_toolbar();
    win32_show(page_toolbar.hwnd, 1);
}
