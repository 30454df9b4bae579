# Writes the C++ source that embeds the physical sky's preview pictures
# (drawn by sky_art_gen.cpp) as byte arrays.
#   cmake -DINPUT_DIR=<this folder> -DOUTPUT=sky_pictures.cpp -P sky_pictures.cmake
set(pictures earth_day.jpg earth_night.jpg panorama.tga pano_floor.jpg)

set(arrays "")
set(entries "")
set(index 0)
foreach(picture IN LISTS pictures)
    file(READ "${INPUT_DIR}/${picture}" hex HEX)
    string(LENGTH "${hex}" digits)
    math(EXPR size "${digits} / 2")
    if(size EQUAL 0)
        message(FATAL_ERROR "${INPUT_DIR}/${picture} is empty or missing")
    endif()
    string(REGEX REPLACE "([0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f])" "\\1\n" hex "${hex}")
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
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
