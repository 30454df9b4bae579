# Writes the C++ source that embeds the blackbody picker's strip
# (blackbody.tga, made by blackbody_ramp_tga: see blackbody_ramp_test.cpp)
# as a byte array.
#   cmake -DINPUT=blackbody.tga -DOUTPUT=blackbody_tga.cpp -P blackbody.cmake
include(${CMAKE_CURRENT_LIST_DIR}/../../../cmake/embed_bytes.cmake)
lvx_embed_bytes("${INPUT}" bytes size)

file(WRITE "${OUTPUT}.tmp"
    "// Generated from render/editors/data/blackbody.tga by blackbody.cmake.\n"
    "#include \"render/editors/blackbody_tga.h\"\n\n"
    "const uint8_t blackbody_tga[${size}] = {\n${bytes}\n};\n"
    "const int32_t blackbody_tga_size = ${size};\n")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
