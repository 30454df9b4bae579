# Rasterises the layer tree's icon strip (components.svg, 240 x 24) into a
# run-length TGA as the toolkit's drawings are, and writes the C++ source
# that embeds it.
#   cmake -DINPUT=components.svg -DWORK_DIR=... -DOUTPUT=components_tga.cpp -DRSVG=... -DCONVERT=... -P components.cmake
include(${CMAKE_CURRENT_LIST_DIR}/../../../cmake/embed_bytes.cmake)
file(MAKE_DIRECTORY ${WORK_DIR})
execute_process(COMMAND ${RSVG} -w 240 -h 24 -o ${WORK_DIR}/components.png ${INPUT}
                RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "rsvg-convert failed on ${INPUT}: ${err}")
endif()
execute_process(COMMAND ${CONVERT} ${WORK_DIR}/components.png -alpha off -type TrueColor -orient TopLeft
                        -compress RLE ${WORK_DIR}/components.tga
                RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "convert failed on components: ${err}")
endif()
lvx_embed_bytes(${WORK_DIR}/components.tga bytes size)
file(WRITE "${OUTPUT}.tmp"
    "// Generated from render/editors/data/components.svg by components.cmake.\n"
    "#include \"render/editors/components_tga.h\"\n\n"
    "const uint8_t components_tga[${size}] = {\n${bytes}\n};\n"
    "const int32_t components_tga_size = ${size};\n")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
