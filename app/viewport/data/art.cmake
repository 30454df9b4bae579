# Draws the viewport's compass rose (256 x 256 with alpha), sight mark
# (32 x 32 with alpha) and focus-plane checkerboard (256 x 256, opaque)
# from their SVG sources as run-length TGA files and writes the C++ source
# that embeds them.
#   cmake -DINPUT_DIR=... -DWORK_DIR=... -DOUTPUT=....cpp -DRSVG=rsvg-convert -DCONVERT=convert -P art.cmake
cmake_policy(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/../../../cmake/embed_bytes.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/../../../cmake/rasterise_svg.cmake)
file(MAKE_DIRECTORY ${WORK_DIR})
set(sources "")
foreach(entry "compass;256;32" "crosshair;32;32" "focus;256;24")
    list(GET entry 0 name)
    list(GET entry 1 side)
    list(GET entry 2 depth)
    lvx_rasterise_svg(${INPUT_DIR}/${name}.svg ${WORK_DIR}/${name}.png ${side} ${side})
    if(depth EQUAL 32)
        set(options -alpha on -type TrueColorAlpha)
    else()
        set(options -alpha off -type TrueColor)
    endif()
    execute_process(COMMAND ${CONVERT} ${WORK_DIR}/${name}.png -depth 8 ${options} -orient TopLeft -compress RLE
                            ${WORK_DIR}/${name}.tga
                    RESULT_VARIABLE rc ERROR_VARIABLE err)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "convert failed on ${name}: ${err}")
    endif()
    lvx_embed_bytes(${WORK_DIR}/${name}.tga hex bytes)
    string(APPEND sources "const uint8_t viewport_${name}_tga[${bytes}] = {\n${hex}};\n"
                          "const int32_t viewport_${name}_tga_size = ${bytes};\n")
endforeach()
file(WRITE "${OUTPUT}.tmp" "// Generated from app/viewport/data/*.svg by art.cmake.\n"
    "#include \"app/viewport/viewport_art.h\"\n\n${sources}")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
