// Reads arbitrary bytes as a frame-buffer file. A file that reads must
// write back and read again: the writer never makes a file its reader
// refuses.

#include <cstdint>
#include <cstdlib>

#include "app/dsi.h"
#include "render/frame/frame.h"
#include "testing/fuzz_scratch_files.h"

namespace {

const fuzz_scratch_files_c* scratch = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    static const fuzz_scratch_files_c files("dsi_fuzz");
    scratch = &files;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    scratch->write_input(data, size);

    frame_c frame;
    if (!dsi_read(frame, scratch->in_path.c_str())) return 0;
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
    if (!dsi_write(frame, scratch->out_path.c_str()) || !dsi_read(again, scratch->out_path.c_str())) abort();
    if (again.width() != frame.width() || again.height() != frame.height() ||
        again.total_samples() != frame.total_samples())
        abort();
    return 0;
}
