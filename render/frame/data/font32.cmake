# Writes the C++ source that embeds the information stamp's font (drawn by
# font32_gen.cpp) as a byte array.
#   cmake -DINPUT=font32.tga -DOUTPUT=font32_tga.cpp -P font32.cmake
include(${CMAKE_CURRENT_LIST_DIR}/../../../cmake/embed_bytes.cmake)
lvx_embed_bytes("${INPUT}" bytes size)

file(WRITE "${OUTPUT}.tmp"
    "// Generated from render/frame/data/font32.tga by font32.cmake.\n"
    "#include \"render/frame/font32_tga.h\"\n\n"
    "const uint8_t font32_tga[${size}] = {\n${bytes}\n};\n"
    "const int32_t font32_tga_size = ${size};\n")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
