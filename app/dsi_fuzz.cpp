// Reads arbitrary bytes as a frame-buffer file. A file that reads must
// write back and read again: the writer never makes a file its reader
// refuses.

#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "app/dsi.h"
#include "render/frame/frame.h"

namespace {

std::string in_path, out_path;

std::string scratch_path() {
    char name[] = "/tmp/lvx_dsi_fuzz_XXXXXX";
    int fd = mkstemp(name);
    if (fd < 0) abort();
    ::close(fd);
    return name;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    in_path = scratch_path();
    out_path = scratch_path();
    atexit([] {
        std::remove(in_path.c_str());
        std::remove(out_path.c_str());
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::FILE* file = std::fopen(in_path.c_str(), "wb");
    if (!file) abort();
    std::fwrite(data, 1, size, file);
    std::fclose(file);

    frame_c frame;
    if (!dsi_read(frame, in_path.c_str())) return 0;
    for (int32_t c = 0; c < FRAME_CHANNEL_COUNT; ++c) {
        const auto channel = static_cast<FRAME_CHANNEL>(c);
        if (!frame.channel(channel)) continue;
        for (int32_t y = 0; y < frame.height(); ++y)
            for (int32_t x = 0; x < frame.width(); ++x) {
                if (frame_channel_is_scalar(channel))
                    frame.get_scalar(channel, x, y);
                else
                    frame.get_color(channel, x, y);
            }
    }
    frame_c again;
    if (!dsi_write(frame, out_path.c_str()) || !dsi_read(again, out_path.c_str())) abort();
    if (again.width() != frame.width() || again.height() != frame.height() ||
        again.total_samples() != frame.total_samples())
        abort();
    return 0;
}
