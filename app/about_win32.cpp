/*
 * Builds the about box's five text lines from the product text and build date, then runs the about
 * dialog modally with the embedded picture, those lines and the credits table.
 */
#include "app/about.h"

#include "app/lx.h"
#include "ui/about.h"
#include "ui/assets.h"

const char* const lx_about_credits[] = {
    "Engine & Technology:", "Mara Tellwin",  //
    "Plugins:", "Osric Hallam",              //
    "Technical testing:", "Ines Varrow",     //
    nullptr,
};

std::array<str_c, 5> lx_about_lines(const char* product, const char* build_date) {
    // A null product or build date becomes an empty string, so the %s formats below never receive
    // a null pointer.
    if (!product) product = "";
    if (!build_date) build_date = "";
    std::array<str_c, 5> lines;
    lines[0].printf("%s - Build: [%s]", product, build_date);
    lines[1].printf("LUMIVEXON engine - Build: [%s]", build_date);
    lines[2].printf("Release name - %s", LX_APPLICATION_TITLE);
    lines[3].set(LX_WEB_ADDRESS);
    lines[4].set("LUMIVEXON Development Team:");
    return lines;
}

void show_about_dialog(HINSTANCE instance, HWND parent, const char* product, const char* build_date) {
    const std::array<str_c, 5> lines = lx_about_lines(product, build_date);
    // These pointers point into lines, which lives until this function returns, after the modal
    // run has ended, so they stay valid for as long as the dialog can use them.
    const char* const texts[WIN32_ABOUT_LINES] = {lines[0].c_str(), lines[1].c_str(), lines[2].c_str(),
                                                  lines[3].c_str(), lines[4].c_str()};
    win32_about_c about(embedded_about.size, embedded_about.data, texts, lx_about_credits);
    about.modal(instance, parent, "About LUMIVEXON");
}
