// The frame-buffer host's develops for the GUI thread: an edit hands over a
// copy of the blending set and returns; the host's develop thread takes the
// newest copy once the image lock is free (a save or a sync may hold it for
// seconds) and develops the blending image from it.

#include <utility>

#include "app/context.h"
#include "render/frame/tonemap.h"

void lx_context_c::stage_settings(uint64_t keyframe) {
    // A keyframe's thumbnail is still owed with the set it was stored with,
    // whatever comes after.
    if (requested && requested_keyframe != 0 && requested_keyframe != keyframe) {
        auto settings = std::make_unique<tonemap_c>();
        settings->copy_set_from(requested_settings, TONEMAP_SET_BLENDING);
        owed.push_back({requested_keyframe, std::move(settings)});
    }
    requested_settings.copy_set_from(tonemap(), TONEMAP_SET_BLENDING);
    staged = true;
    requested_keyframe = keyframe;
}

void lx_context_c::request_develop(uint64_t keyframe) {
    take_prepared_iso();
    {
        std::lock_guard<std::mutex> request(request_mutex);
        stage_settings(keyframe);
        requested = true;
    }
    if (!develops.submit([this](const std::atomic<bool>&) { run_develops(); })) {
        trace().error("could not start a thread to develop the image");
    }
}

std::vector<lx_context_c::thumbnail_t> lx_context_c::take_thumbnails() {
    std::lock_guard<std::mutex> request(request_mutex);
    return std::exchange(thumbnails, {});
}

void lx_context_c::take_requested_settings() {
    std::lock_guard<std::mutex> request(request_mutex);
    if (staged) blending_settings.copy_set_from(requested_settings, TONEMAP_SET_BLENDING);
}

void lx_context_c::run_develops() {
    std::lock_guard<std::mutex> lock(image_mutex);
    bool made_thumbnails = false;
    for (;;) {
        uint64_t keyframe = 0;
        {
            std::lock_guard<std::mutex> request(request_mutex);
            if (!owed.empty()) {
                keyframe = owed.front().keyframe;
                blending_settings.copy_set_from(*owed.front().settings, TONEMAP_SET_BLENDING);
                owed.pop_front();
            } else if (requested) {
                keyframe = std::exchange(requested_keyframe, 0);
                blending_settings.copy_set_from(requested_settings, TONEMAP_SET_BLENDING);
                requested = false;
            } else {
                break;
            }
        }
        develop_blending();
        if (keyframe == 0) continue;
        thumbnail_t made{keyframe, {}};
        if (blending_display) made.image.copy(*blending_display);
        std::lock_guard<std::mutex> request(request_mutex);
        thumbnails.push_back(std::move(made));
        made_thumbnails = true;
    }
    // The last develop used the newest set: worker 0's syncs go on with it.
    if (made_thumbnails) view->thumbnails_ready();
}
