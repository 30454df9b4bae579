// The frame-buffer host's develops for the GUI thread: an edit or a
// tonemapping command hands over a copy of the scene's two sets and
// returns; the host's develop thread takes the newest copy once the image
// lock is free (a save or a sync may hold it for seconds) and develops the
// blending image from it, or for Sync everything.

#include <utility>

#include "app/context.h"
#include "app/status_text.h"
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
    requested_settings.copy_set_from(tonemap(), TONEMAP_SET_MAIN);
    staged = true;
    requested_keyframe = keyframe;
    ++handed_over;
}

void lx_context_c::request_develop(uint64_t keyframe) { hand_over(keyframe, false); }

void lx_context_c::request_thumbnail(const tonemap_keyframe_c& key) {
    auto settings = std::make_unique<tonemap_c>();
    settings->copy_set_from(tonemap(), TONEMAP_SET_BLENDING);
    settings->current.copy_set(key, TONEMAP_SET_BLENDING);
    {
        std::lock_guard<std::mutex> request(request_mutex);
        owed.push_back({key.id(), std::move(settings)});
    }
    submit_develop();
}

void lx_context_c::hand_over(uint64_t keyframe, bool sync, const char* note) {
    take_prepared_iso();
    // Said before the develop thread can give way to the figures.
    if (note) view->show_note(note);
    {
        std::lock_guard<std::mutex> request(request_mutex);
        stage_settings(keyframe);
        requested = true;
        sync_asked = sync_asked || sync;
        noted = noted || note;
    }
    submit_develop();
}

void lx_context_c::submit_develop() {
    if (!develops.submit([this](const std::atomic<bool>&) { run_develops(); }))
        trace().error("could not start a thread to develop the image");
}

std::vector<lx_context_c::thumbnail_t> lx_context_c::take_thumbnails() {
    std::lock_guard<std::mutex> request(request_mutex);
    return std::exchange(thumbnails, {});
}

void lx_context_c::take_requested_settings() {
    std::lock_guard<std::mutex> request(request_mutex);
    if (!staged) return;
    blending_settings.copy_set_from(requested_settings, TONEMAP_SET_BLENDING);
    main_settings.copy_set_from(requested_settings, TONEMAP_SET_MAIN);
}

void lx_context_c::run_develops() {
    std::lock_guard<std::mutex> lock(image_mutex);
    bool made_thumbnails = false, gave_way = false;
    for (;;) {
        uint64_t keyframe = 0;
        bool sync = false;
        // An owed thumbnail's own sets: this thread's alone once taken.
        std::unique_ptr<tonemap_c> owed_settings;
        {
            std::lock_guard<std::mutex> request(request_mutex);
            if (!owed.empty()) {
                keyframe = owed.front().keyframe;
                owed_settings = std::move(owed.front().settings);
                owed.pop_front();
            } else if (requested) {
                keyframe = std::exchange(requested_keyframe, 0);
                blending_settings.copy_set_from(requested_settings, TONEMAP_SET_BLENDING);
                main_settings.copy_set_from(requested_settings, TONEMAP_SET_MAIN);
                requested = false;
                sync = std::exchange(sync_asked, false);
                gave_way = std::exchange(noted, false) || gave_way;
            } else {
                break;
            }
        }
        thumbnail_t made{keyframe, {}, frame_buffer && frame_buffer->total_samples() > 0};
        if (owed_settings) {
            develop_thumbnail(*owed_settings, made.image);
        } else {
            if (sync) {
                view->show_note(LX_STATUS_SYNCING);
                sync_locked();  // the blending image with it
            } else {
                develop_blending();
            }
            if (keyframe == 0) continue;
            // The blend just shown is the keyframe's: its state is the current one.
            if (blending_display) made.image.copy(*blending_display);
        }
        std::lock_guard<std::mutex> request(request_mutex);
        thumbnails.push_back(std::move(made));
        made_thumbnails = true;
    }
    if (made_thumbnails) view->thumbnails_ready();
    // What waited is done: the note gives way to the frame's figures, which
    // a running render's worker 0 shows itself, as does a start making its
    // frame once it has.
    if (gave_way && render_state() == RENDER_STATE_IDLE && !making_frame()) show_image_stats(stats, -1);
}

void lx_context_c::develop_thumbnail(tonemap_c& settings, img_c& image) {
    // Apart from the blending image and the host's sets: a keyframe's blend
    // never shows in the previews, nor reaches worker 0's syncs.
    if (!blending_buffer || !image.create(blending_buffer->width(), blending_buffer->height(), OZMSDK_IMG_FORMAT_RGB8))
        return;
    const render_stats_t shown = image_stats(stats);
    develop_into(*blending_buffer, image, FRAME_CHANNEL_LAYER0, &shown, TONEMAP_SET_BLENDING, &settings);
}
