// The render station program's entry.

#include <windows.h>

#include <xmmintrin.h>

#include "app/lx.h"
#include "app/program_end.h"
#include "app/sdi.h"
#include "app/viewport/viewport_page.h"
#include "render/material/spectrum.h"
#include "ui/assets.h"
#include "ui/splash.h"
#include "ui/theme.h"

namespace {

constexpr int32_t program_icon = 101;

// Flush-to-zero and denormals-are-zero for the GUI thread: denormals would
// slow its develops to a crawl. The 32-bit build computes on the x87 unit
// and has SSE only where a function asks for it.
#if defined(__i386__)
__attribute__((target("sse")))
#endif
void flush_denormals() {
    _mm_setcsr(_mm_getcsr() | 0x8000 | 0x0040);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    flush_denormals();
    lx_install_viewport_maker(lx_make_viewport_page);
    HICON icon = LoadIconA(instance, MAKEINTRESOURCEA(program_icon));
    // Without a main window (no display) nothing can run.
    int32_t code = LX_EXIT_LOAD_FAILED;
    bool work_left = false;
    {
        win32_theme_c theme(LX_REGISTRY_KEY);
        win32_com_startup();
        {
            lx_c app(instance, icon, LX_UI_MODE_FULL);
            init_spectral_tables();
            if (const int32_t ms = app.splash_ms(); ms > 0) {
                win32_splash_c splash;
                splash.lifetime_ms = ms;
                lstrcpynA(splash.caption, app.title.c_str(), sizeof splash.caption);
                splash.run(instance, app.title.c_str(), embedded_splash.size, embedded_splash.data, icon);
            }
            if (app.create_dialog(instance, nullptr, app.title.c_str(), 700, 500, OZMSDK_DLG_STYLE_RESIZABLE)) {
                app.set_title(LX_LEGAL_LINE);
                app.set_icon(icon);
                app.on_startup();
                code = app.run();
            }
            work_left = app.work_left();
        }
        win32_com_shutdown();
    }
    return lx_end_program(code, work_left);
}
