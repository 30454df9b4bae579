# Writes the C++ source that embeds the entity icons: the atlas of the kinds'
# icons and the padlock laid over locked ones, TGA files rasterised from the
# SVG drawings beside them with
#   rsvg-convert -w 256 -h 256 -o entities.png entities.svg
#   convert entities.png -depth 8 -alpha on -type TrueColorAlpha -orient TopLeft -compress RLE entities.tga
# (likewise lock.svg at 32 x 32).
#   cmake -DINPUT_DIR=data -DOUTPUT=entity_art.cpp -P art.cmake
include(${CMAKE_CURRENT_LIST_DIR}/../../../cmake/embed_bytes.cmake)
lvx_embed_bytes("${INPUT_DIR}/entities.tga" entities entities_size)
lvx_embed_bytes("${INPUT_DIR}/lock.tga" lock lock_size)

file(WRITE "${OUTPUT}.tmp"
    "// Generated from rt/world/data/*.tga by art.cmake.\n"
    "#include \"rt/world/entity_art.h\"\n\n"
    "const uint8_t entities_tga[${entities_size}] = {\n${entities}\n};\n"
    "const int32_t entities_tga_size = ${entities_size};\n"
    "const uint8_t lock_tga[${lock_size}] = {\n${lock}\n};\n"
    "const int32_t lock_tga_size = ${lock_size};\n")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
