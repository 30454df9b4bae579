// Parses arbitrary bytes as inic text and decodes the ditherDef found among
// its statements into images narrower and wider than the rows it holds, then
// writes and reads back what was decoded.

#include <cstdint>
#include <cstdio>

#include "foundation/image/thumbnail.h"
#include "foundation/inic/inic_parser.h"

namespace {

void decode_into(const inic_group_c& group, int32_t w, int32_t h, img_c* image) {
    image->create(w, h, OZMSDK_IMG_FORMAT_RGB8);
    thumbnail_read(group, image);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 20) return 0;
    inic_group_c group;
    if (inic_parse(&group, nullptr, data, int32_t(size), nullptr) != 0) return 0;
    img_c image;
    decode_into(group, 3, 2, &image);
    decode_into(group, 300, 9, &image);

    // What the writer makes of any picture must decode again.
    std::FILE* file = std::tmpfile();
    if (!file) return 0;
    thumbnail_write(file, image);
    long length = std::ftell(file);
    if (length < 0) __builtin_trap();
    std::rewind(file);
    auto* text = new uint8_t[size_t(length)];
    size_t got = std::fread(text, 1, size_t(length), file);
    std::fclose(file);
    inic_group_c written;
    int refused = inic_parse(&written, nullptr, text, int32_t(got), nullptr);
    delete[] text;
    if (refused) __builtin_trap();
    img_c again;
    decode_into(written, 300, 9, &again);
    return 0;
}
