// Reads arbitrary bytes as a File Pack and extracts every member it
// indexed, so that no length in the file can lead a read astray.

#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "foundation/file_pack.h"

namespace {

std::string pack_path;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    char name[] = "/tmp/lvx_file_pack_fuzz_XXXXXX";
    int fd = mkstemp(name);
    if (fd < 0) abort();
    ::close(fd);
    pack_path = name;
    atexit([] { std::remove(pack_path.c_str()); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::FILE* file = std::fopen(pack_path.c_str(), "wb");
    if (!file) abort();
    std::fwrite(data, 1, size, file);
    std::fclose(file);

    file_pack_c pack;
    if (!pack.open(pack_path.c_str(), FILE_PACK_READ)) return 0;
    for (list_node_t* node = pack.index->first; node; node = node->next) {
        const auto* member = static_cast<const unique_str_t*>(node->data);
        vfile_c out;
        if (!pack.extract(member->name->c_str(), &out) || size_t(out.get_size()) > size) abort();
    }
    vfile_c absent;
    pack.extract("no/such\\member", &absent);
    return 0;
}
