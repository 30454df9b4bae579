# Turns the SVG drawings of this folder into run-length TGA files and embeds
# them in one C++ source. Run as a script:
#   cmake -DART_DIR=... -DWORK_DIR=... -DOUTPUT=....cpp -DRSVG=rsvg-convert -DCONVERT=convert -P assets.cmake

cmake_policy(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/embed_bytes.cmake)

# Colours of the plates: [theme 0 dark, theme 1 light]. BG is theme colour 1,
# STRIP theme colour 0, FIELD theme colour 9 and ACCENT theme colour 13.
set(plate_colors
    BG "#484848" "#999999"
    STRIP "#282828" "#5e5e5e"
    FACE "#5c5c5c" "#bcbcbc"
    FACE_TOP "#707070" "#d4d4d4"
    OUTLINE "#2c2c2c" "#6a6a6a"
    PRESSED "#a8a8a8" "#e4e4e4"
    ACCENT "#f3971c" "#805018"
    DISABLED "#525252" "#a6a6a6"
    DISABLED_OUTLINE "#3e3e3e" "#868686"
    TAB "#3a3a3a" "#828282"
    HEADER "#585858" "#b0b0b0"
    FIELD "#606060" "#c4c4c4"
    GROOVE "#363636" "#828282"
    THUMB "#6e6e6e" "#c8c8c8")
set(plate_sizes "64x20" "96x18" "40x20" "75x15" "80x20")

file(MAKE_DIRECTORY ${WORK_DIR})
set(sources "")
set(definitions "")

# name: the variable of the embedded bytes; depth 24 (opaque) or 32 (alpha).
function(embed name svg size depth)
    string(REPLACE "x" ";" wh ${size})
    list(GET wh 0 width)
    list(GET wh 1 height)
    execute_process(COMMAND ${RSVG} -w ${width} -h ${height} -o ${WORK_DIR}/${name}.png ${svg}
                    RESULT_VARIABLE rc ERROR_VARIABLE err)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "rsvg-convert failed on ${svg}: ${err}")
    endif()
    if(depth EQUAL 32)
        set(options -alpha on -type TrueColorAlpha -orient TopLeft)
    else()
        set(options -alpha off -type TrueColor -orient TopLeft)
    endif()
    execute_process(COMMAND ${CONVERT} ${WORK_DIR}/${name}.png ${options} -compress RLE ${WORK_DIR}/${name}.tga
                    RESULT_VARIABLE rc ERROR_VARIABLE err)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "convert failed on ${name}: ${err}")
    endif()
    lvx_embed_bytes(${WORK_DIR}/${name}.tga hex bytes)
    set(sources "${sources}const uint8_t ${name}_bytes[${bytes}] = {\n${hex}};\n" PARENT_SCOPE)
    set(${name}_size ${bytes} PARENT_SCOPE)
endfunction()

file(READ ${ART_DIR}/wordmark.svg.in WORDMARK)

# Plates: one drawing per style, coloured per theme.
foreach(theme 0 1)
    foreach(style 0 1 2 3 4)
        file(READ ${ART_DIR}/plate${style}.svg.in text)
        set(colors ${plate_colors})
        while(colors)
            list(POP_FRONT colors key dark light)
            if(theme EQUAL 0)
                string(REPLACE "@${key}@" "${dark}" text "${text}")
            else()
                string(REPLACE "@${key}@" "${light}" text "${text}")
            endif()
        endwhile()
        file(WRITE ${WORK_DIR}/plate${theme}${style}.svg "${text}")
        list(GET plate_sizes ${style} size)
        embed(plate${theme}${style} ${WORK_DIR}/plate${theme}${style}.svg ${size} 24)
    endforeach()
endforeach()

# Icon atlases: the glyph symbols placed into cells by the tables.
file(READ ${ART_DIR}/icon_glyphs.svg glyphs)
string(REGEX MATCH "<defs>.*</defs>" glyph_defs "${glyphs}")
foreach(atlas small large)
    if(atlas STREQUAL "small")
        set(cell 16)
        set(first_id 0)
    else()
        set(cell 32)
        set(first_id 159)
    endif()
    math(EXPR side "${cell} * 16")
    set(svg "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"${side}\" height=\"${side}\" viewBox=\"0 0 ${side} ${side}\">\n${glyph_defs}\n")
    file(STRINGS ${ART_DIR}/icons_${atlas}.txt lines REGEX "^[0-9]")
    foreach(line IN LISTS lines)
        string(REGEX REPLACE "[ \t]+" ";" fields "${line}")
        list(POP_FRONT fields id)
        math(EXPR index "${id} - ${first_id}")
        if(index LESS 0 OR index GREATER 255)
            message(FATAL_ERROR "icons_${atlas}.txt: id ${id} has no cell")
        endif()
        math(EXPR x "(${index} % 16) * ${cell}")
        math(EXPR y "(${index} / 16) * ${cell}")
        foreach(glyph IN LISTS fields)
            if(NOT glyph_defs MATCHES "<symbol id=\"${glyph}\"")
                message(FATAL_ERROR "icons_${atlas}.txt: no glyph ${glyph}")
            endif()
            string(APPEND svg "<use xlink:href=\"#${glyph}\" x=\"${x}\" y=\"${y}\" width=\"${cell}\" height=\"${cell}\"/>\n")
        endforeach()
    endforeach()
    string(APPEND svg "</svg>\n")
    file(WRITE ${WORK_DIR}/icons_${atlas}.svg "${svg}")
    embed(icons_${atlas} ${WORK_DIR}/icons_${atlas}.svg ${side}x${side} 32)
endforeach()

# Pictures.
foreach(picture splash about company)
    file(READ ${ART_DIR}/${picture}.svg.in text)
    string(REPLACE "@WORDMARK@" "${WORDMARK}" text "${text}")
    file(WRITE ${WORK_DIR}/${picture}.svg "${text}")
endforeach()
embed(splash ${WORK_DIR}/splash.svg 480x400 24)
embed(about ${WORK_DIR}/about.svg 372x234 24)
embed(company ${WORK_DIR}/company.svg 96x32 24)
embed(draggable ${ART_DIR}/draggable.svg 12x12 24)
embed(folder ${ART_DIR}/folder.svg 48x48 32)

set(plates "")
foreach(theme 0 1)
    string(APPEND plates "    {")
    foreach(style 0 1 2 3 4)
        string(APPEND plates "{plate${theme}${style}_bytes, ${plate${theme}${style}_size}}, ")
    endforeach()
    string(APPEND plates "},\n")
endforeach()

file(WRITE ${OUTPUT}.tmp "// Generated by ui/art/assets.cmake from the drawings in ui/art; do not edit.
#include \"ui/assets.h\"

namespace {
${sources}}  // namespace

const embedded_file_t embedded_plates[2][PLATE_STYLES] = {
${plates}};
const embedded_file_t embedded_icons_small = {icons_small_bytes, ${icons_small_size}};
const embedded_file_t embedded_icons_large = {icons_large_bytes, ${icons_large_size}};
const embedded_file_t embedded_splash = {splash_bytes, ${splash_size}};
const embedded_file_t embedded_about = {about_bytes, ${about_size}};
const embedded_file_t embedded_company = {company_bytes, ${company_size}};
const embedded_file_t embedded_draggable = {draggable_bytes, ${draggable_size}};
const embedded_file_t embedded_folder = {folder_bytes, ${folder_size}};
")
file(RENAME ${OUTPUT}.tmp ${OUTPUT})
