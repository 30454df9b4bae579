/*
 * Saves the blend as images, either one per animation frame from the first to the last keyframe or
 * one per keyframe. Each image evaluates the keyframes into the save's own tonemapping copy, hands
 * it to the host and writes the host's image to the scene's output path. lx_copy_for_save fills
 * that copy from the scene's tonemapping beforehand. The log gets banner lines, a progress start,
 * one step per image and a done line.
 */
#include "app/blending_save.h"

#include "app/context.h"
#include "foundation/trace.h"
#include "render/frame/tonemap.h"
#include "render/scene/scene.h"

namespace {

// The blending state at the frame, developed and saved as image number n.
bool save_image(lx_context_c& host, tonemap_c& sets, const char* document, int32_t frame, int32_t n,
                trace_c& log) {
    sets.evaluate_keyframes(frame);
    // The evaluation lands in sets, not the scene's tonemapping, so sync_tonemap must hand it over
    // before the image is written.
    host.sync_tonemap(sets);  // the blending image with the display
    char image[output_path_size], dsi[output_path_size];
    const lvx_scene_c* scene = host.scene();
    // With no scene or no output path for number n, this image fails without writing anything.
    if (!scene || !scene->output_paths(document, image, dsi, n, &log)) return false;
    if (host.save_rgb8(image)) return true;
    log.error("Could not write %s", image);
    return false;
}

}  // namespace

void lx_copy_for_save(const tonemap_c& tonemap, tonemap_c& sets) {
    sets.copy_set_from(tonemap, TONEMAP_SET_MAIN);
    sets.copy_set_from(tonemap, TONEMAP_SET_BLENDING);
    sets.copy_keyframes_from(tonemap);
}

bool lx_save_blending(lx_context_c& host, tonemap_c& sets, const char* document, BLENDING_SAVE_MODE mode,
                      trace_c& log) {
    log.reset();
    log.printf("Quorvane LUMIVEXON");
    log.printf("Physically-based render engine");
    log.printf("Written by the Quorvane team");
    log.printf("Copyright (c) 2026 Quorvane");
    log.printf("www.example.com");
    log.printf(" ");

    // ok only ever turns false. save_image runs before "&& ok", so a failed image does not skip
    // the images after it.
    bool ok = true;
    if (mode == BLENDING_SAVE_ANIMATION) {
        int32_t first = 0, last = 0;
        // With count 0 the loop guard writes no image; above keyframe_last_frame + 1 frames the
        // save is refused.
        const int64_t count = sets.keyframe_range(first, last);
        if (count > keyframe_last_frame + 1) {
            log.error("The keyframes span %lld frames; the timeline holds %d", static_cast<long long>(count),
                      keyframe_last_frame + 1);
            ok = false;
        } else {
            log.start(int32_t(count), "Saving %d animation frames", int(count));
            log.printf(" ");
            for (int32_t n = first; count > 0 && n <= last; ++n) {
                log.printf("Animation frame %03d...", int(n));
                ok = save_image(host, sets, document, n, n, log) && ok;
                log.step();
            }
        }
    } else {
        log.start(sets.keyframes.count, "Saving %d keyframes", int(sets.keyframes.count));
        log.printf(" ");
        // n numbers the keyframes from 0 in list order, while each image is evaluated at its key's
        // own frame.
        int32_t n = 0;
        for (const list_node_t* node = sets.keyframes.first; node; node = node->next, ++n) {
            log.printf("Keyframe %03d...", int(n));
            ok = save_image(host, sets, document, tonemap_c::keyframe_at(node)->frame, n, log) && ok;
            log.step();
        }
    }
    log.printf(" ");
    log.done();
    return ok;
}
