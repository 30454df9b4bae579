/*
 * Shows the about box: the five lines, the embedded about picture and the credits, modal over the
 * parent window.
 */
#include "rt/engine/engine_about.h"

#include "ui/about.h"
#include "ui/assets.h"

namespace {

// Caption and name pairs, ended by a null pointer.
const char* const credits[] = {
    "Engine & Technology:", "Quorvane team",  //
    "Technical testing:", "Quorvane team",    //
    nullptr,
};

}  // namespace

void engine_about(HINSTANCE instance, HWND parent, const char* name, const char* build) {
    // lines outlives the modal box, so texts stay valid while it shows.
    const std::array<str_c, 5> lines = engine_about_lines(name, build);
    const char* const texts[WIN32_ABOUT_LINES] = {lines[0].c_str(), lines[1].c_str(), lines[2].c_str(),
                                                  lines[3].c_str(), lines[4].c_str()};
    win32_about_c about(embedded_about.size, embedded_about.data, texts, credits);
    about.modal(instance, parent, "About Quorvane OZM");
}
