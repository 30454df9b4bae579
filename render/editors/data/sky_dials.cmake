# Draws the atmosphere editor's compass (64 x 64) and clock (111 x 109)
# from their SVG sources, encodes them as JPEG and writes the C++ source
# that embeds them.
#   cmake -DINPUT_DIR=... -DWORK_DIR=... -DOUTPUT=....cpp -DRSVG=rsvg-convert -DCONVERT=convert -P sky_dials.cmake
cmake_policy(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/../../../cmake/embed_bytes.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/../../../cmake/rasterise_svg.cmake)
file(MAKE_DIRECTORY ${WORK_DIR})
set(sources "")
foreach(entry "compass;64;64" "clock;111;109")
    list(GET entry 0 name)
    list(GET entry 1 width)
    list(GET entry 2 height)
    lvx_rasterise_svg(${INPUT_DIR}/${name}.svg ${WORK_DIR}/${name}.png ${width} ${height})
    execute_process(COMMAND ${CONVERT} ${WORK_DIR}/${name}.png -alpha off -type TrueColor -quality 92 ${WORK_DIR}/${name}.jpg
                    RESULT_VARIABLE rc ERROR_VARIABLE err)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "convert failed on ${name}: ${err}")
    endif()
    lvx_embed_bytes(${WORK_DIR}/${name}.jpg hex bytes)
    string(APPEND sources "const uint8_t ${name}_jpg[${bytes}] = {\n${hex}};\nconst int32_t ${name}_jpg_size = ${bytes};\n")
endforeach()
file(WRITE "${OUTPUT}.tmp" "// Generated from render/editors/data/compass.svg and clock.svg by sky_dials.cmake.\n"
    "#include \"render/editors/sky_dials.h\"\n\n${sources}")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
