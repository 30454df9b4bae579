# Writes the C++ source that embeds the physical sky's preview pictures
# (drawn by sky_art_gen.cpp) as byte arrays.
#   cmake -DINPUT_DIR=<this folder> -DOUTPUT=sky_pictures.cpp -P sky_pictures.cmake
include(${CMAKE_CURRENT_LIST_DIR}/../../../cmake/embed_bytes.cmake)

set(pictures earth_day.jpg earth_night.jpg panorama.tga pano_floor.jpg)

set(arrays "")
set(entries "")
set(index 0)
foreach(picture IN LISTS pictures)
    lvx_embed_bytes("${INPUT_DIR}/${picture}" bytes size)
    string(APPEND arrays "const uint8_t picture_${index}[${size}] = {\n${bytes}\n};\n\n")
    string(APPEND entries "    {\"${picture}\", picture_${index}, ${size}},\n")
    math(EXPR index "${index} + 1")
endforeach()

file(WRITE "${OUTPUT}.tmp"
    "// Generated from render/scene/data by sky_pictures.cmake.\n"
    "#include \"render/scene/sky_pictures.h\"\n\n"
    "namespace {\n\n"
    "${arrays}"
    "}  // namespace\n\n"
    "const sky_picture_t sky_pictures[sky_picture_count] = {\n"
    "${entries}"
    "};\n")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
