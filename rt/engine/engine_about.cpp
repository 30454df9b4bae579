/*
 * Builds the five about-box lines; a null name or build prints as empty, and both pass through %s,
 * so a '%' in them prints literally.
 */
#include "rt/engine/engine_about.h"

#include "rt/engine/console.h"

std::array<str_c, 5> engine_about_lines(const char* name, const char* build) {
    std::array<str_c, 5> lines;
    lines[0].printf("%s - Build: [%s]", name ? name : "", build ? build : "");
    lines[1].printf("OZM engine - Build: [%s]", __DATE__);
    lines[2].printf("Release name - %s", engine_banner());
    lines[3].set("Quorvane on the web");
    lines[4].set("Quorvane team:");
    return lines;
}
