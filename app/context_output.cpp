// The frame-buffer host's files: the outputs of a finished frame and the
// autosaves, the images the commands save, and the frame-buffer file.

#include <cctype>
#include <cstdarg>
#include <cstring>
#include <optional>
#include <vector>

#include "app/context.h"
#include "app/dsi.h"
#include "app/status_text.h"
#include "foundation/file_save.h"
#include "foundation/files.h"
#include "foundation/lock_unless_cancelled.h"
#include "foundation/path.h"
#include "foundation/progress.h"
#include "foundation/trace.h"
#include "render/scene/scene.h"
#include "ui/pblock/pblock_shown.h"

namespace {

bool same_text_ignoring_case(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b)
        if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b)))
            return false;
    return *a == *b;
}

// Keeps the first error of an image's save, its reason, without the path
// the image codecs put before it.
class first_error_c : public trace_c {
public:
    first_error_c(str_c* why, const char* path) : why(why), path(path) {}
    LVX_PRINTF_FORMAT(2, 3) void error(const char* format, ...) override {
        if (!why || error_count++ > 0) return;
        va_list args;
        va_start(args, format);
        str_c text;
        text.vprintf(format, args);
        va_end(args);
        const size_t n = std::strlen(path);
        const bool named = std::strncmp(text.c_str(), path, n) == 0 && std::strncmp(text.c_str() + n, ": ", 2) == 0;
        why->set(named ? text.c_str() + n + 2 : text.c_str());
    }

private:
    str_c* why;
    const char* path;
};

// An output's folder is made before the file, as a scene's save makes its
// own: a fresh install has none of the default ones.
bool make_folder_of(const char* path, str_c& why) {
    const str_c folder = path_get_directory(path);
    if (folder.empty() || path_mkdir(folder.c_str())) return true;
    why.printf("its folder %s could not be created", folder.c_str());
    return false;
}

// A save given up before it had the image: nothing was written.
bool given_up(str_c* why) {
    if (why) why->set(progress_cancelled_why);
    return false;
}

// The flush to the disk and the move, which can take longer than the
// writing: made after the workers go on. A cancel asked by then keeps the
// old file.
bool committed(file_save_c& save, str_c* why, const progress_c* cancel = nullptr) {
    if (save.commit(cancel)) return true;
    if (why) why->set(save.reason());
    return false;
}

}  // namespace

bool lx_context_c::save_display_rgb8(const char* path, str_c* why, progress_c* progress) {
    if (!display) {
        if (why) why->set("there is no image to save");
        return false;
    }
    // The display keeps blue first; files want red first.
    display->swap(0, 2);
    first_error_c errors(why, path);
    const bool saved = display->save(path, 100, &errors, progress);
    display->swap(0, 2);
    return saved;
}

bool lx_context_c::save_developed(const char* path, int32_t format, str_c* why, progress_c* progress) {
    const auto refuse = [why](const char* reason) {
        if (why) why->set(reason);
        return false;
    };
    if (!frame_buffer || !display) return refuse("there is no image to save");
    img_c image;
    if (!image.create(display->w(), display->h(), format)) return refuse("there is no memory for the image");
    // The develop counts its rows and ends at a cancel part way; then the
    // file's bytes, of a total the encoders cannot tell.
    if (!develop_into(*frame_buffer, image, selected_channel.load(std::memory_order_relaxed), nullptr,
                      TONEMAP_SET_MAIN, nullptr, progress))
        return refuse(progress_cancelled(progress) ? progress_cancelled_why : "the image could not be developed");
    if (progress) progress->begin(0);
    first_error_c errors(why, path);
    return image.save(path, 85, &errors, progress);
}

bool lx_context_c::save_rgb8(const char* path, str_c* why, progress_c* progress) {
    const std::unique_lock<std::mutex> lock = lock_unless_cancelled(image_mutex, progress);
    if (!lock) return given_up(why);
    // A sync given up part way left half a picture: the file gets a whole one.
    if (!display_whole()) develop_display();
    return save_display_rgb8(path, why, progress);
}

bool lx_context_c::save_rgb16(const char* path, str_c* why, progress_c* progress) {
    const std::unique_lock<std::mutex> lock = lock_unless_cancelled(image_mutex, progress);
    if (!lock) return given_up(why);
    return save_developed(path, OZMSDK_IMG_FORMAT_RGB16, why, progress);
}

bool lx_context_c::save_rgb32f(const char* path, str_c* why, progress_c* progress) {
    const std::unique_lock<std::mutex> lock = lock_unless_cancelled(image_mutex, progress);
    if (!lock) return given_up(why);
    return save_developed(path, OZMSDK_IMG_FORMAT_RGB32F, why, progress);
}

bool lx_context_c::write_dsi(file_save_c& save, str_c* why, progress_c* progress) {
    // The workers wait while the frame's bytes are written: they are
    // streamed from the frame, every processor filling its pieces meanwhile,
    // so the save costs no copy of the frame.
    const sample_hold_c::scope_c held(sample_hold);
    return dsi_write(*frame_buffer, save, image_ms(), why, progress, samples_of.load(std::memory_order_relaxed));
}

bool lx_context_c::save_dsi(const char* path, str_c* why, progress_c* progress) {
    file_save_c save(path);
    {
        const std::unique_lock<std::mutex> lock = lock_unless_cancelled(image_mutex, progress);
        if (!lock) return given_up(why);
        if (!frame_buffer) {
            if (why) why->set("there is no frame buffer to save");
            return false;
        }
        if (!write_dsi(save, why, progress)) return false;
    }
    return committed(save, why, progress);
}

bool lx_context_c::save_outputs(int32_t frame_number, bool keep_existing) {
    std::optional<file_save_c> dsi;
    std::vector<output_result_t> results;
    {
        std::lock_guard<std::mutex> lock(image_mutex);
        if (!write_outputs(frame_number, keep_existing, dsi, results)) return false;
    }
    // The frame buffer's file goes to the disk and into place with the
    // workers and the develops going on; then every output is told, in
    // their order.
    if (dsi) results.front().written = committed(*dsi, &results.front().why);
    bool all = true;
    for (const output_result_t& r : results) {
        if (r.written) {
            trace().printf("Written: %s", r.path.c_str());
            continue;
        }
        trace().error("%s could not be written to %s: %s", r.what, r.path.c_str(),
                      r.why.empty() ? "unknown reason" : r.why.c_str());
        // A box per autosave would stop the user every half hour: the
        // status bar says the first failure once a render, the log every
        // time.
        if (all && !output_failure_told.exchange(true)) view->show_output_failed(true, r.why.c_str());
        all = false;
    }
    return all;
}

bool lx_context_c::frame_written(int32_t frame_number) const {
    const lvx_scene_c* s = scene();
    char image_path[output_path_size], dsi_path[output_path_size];
    return s && s->output_paths(document.c_str(), image_path, dsi_path, frame_number, nullptr) &&
           file_exists(path_add_suffix(image_path, "_color").c_str());
}

bool lx_context_c::write_outputs(int32_t frame_number, bool keep_existing, std::optional<file_save_c>& dsi,
                                 std::vector<output_result_t>& results) {
    trace_c& out = trace();
    const lvx_scene_c* s = scene();
    if (!s || !frame_buffer || !display) {
        out.error("no frame buffer to write");
        return false;
    }
    char image_path[output_path_size], dsi_path[output_path_size];
    if (!s->output_paths(document.c_str(), image_path, dsi_path, frame_number, &out)) return false;

    str_c why;
    const auto result = [&](const char* what, const char* path, bool written) {
        results.push_back({what, str_c("%s", path), std::move(why), written});
        why.clear();
    };
    const auto kept = [keep_existing](const char* path) { return keep_existing && file_exists(path); };
    // Its bytes alone: the caller commits it.
    if (!kept(dsi_path)) {
        if (make_folder_of(dsi_path, why) && !write_dsi(dsi.emplace(dsi_path), &why)) dsi.reset();
        result("the frame buffer", dsi_path, false);
    }

    const str_c extension = path_get_extension(image_path);
    const str_c color_path = path_add_suffix(image_path, "_color");
    const auto save_color = [&] {
        if (!make_folder_of(color_path.c_str(), why)) return false;
        if (same_text_ignoring_case(extension.c_str(), ".hdr") || same_text_ignoring_case(extension.c_str(), ".tif"))
            return save_developed(color_path.c_str(), OZMSDK_IMG_FORMAT_RGB32F, &why);
        if (same_text_ignoring_case(extension.c_str(), ".png"))
            return save_developed(color_path.c_str(), OZMSDK_IMG_FORMAT_RGB16, &why);
        return save_display_rgb8(color_path.c_str(), &why);
    };
    if (!kept(color_path.c_str())) {
        const bool color_written = save_color();
        result("the image", color_path.c_str(), color_written);
    }

    // Developed aside, so the display keeps showing the render meanwhile.
    img_c aux;
    for (int32_t c = FRAME_CHANNEL_ALPHA; c < FRAME_CHANNEL_COUNT; ++c) {
        const auto channel = static_cast<FRAME_CHANNEL>(c);
        if (!frame_buffer->channel(channel)) continue;
        const str_c path = path_switch_extension(
            path_add_suffix(image_path, lx_aux_suffixes[c - FRAME_CHANNEL_ALPHA]).c_str(), ".tga");
        if (kept(path.c_str())) continue;
        first_error_c errors(&why, path.c_str());
        const bool written = make_folder_of(path.c_str(), why) &&
                             (aux.buf() || aux.create(display->w(), display->h(), OZMSDK_IMG_FORMAT_RGB8)) &&
                             develop_into(*frame_buffer, aux, channel, nullptr, TONEMAP_SET_MAIN) &&
                             aux.swap(0, 2) && aux.save(path.c_str(), 100, &errors);
        result("the image", path.c_str(), written);
    }
    return true;
}

bool lx_context_c::load_dsi(const char* path, str_c* why, progress_c* progress) {
    const auto refuse = [&](const char* reason) {
        // A load given up on purpose is no error.
        if (!progress_cancelled(progress)) trace().error("%s could not be loaded: %s", path, reason);
        if (why) why->set(reason);
        return false;
    };
    // The workers write into the frame.
    if (render_state() != RENDER_STATE_IDLE) return refuse("a render is running");
    // Read and developed aside: a file that cannot be read, or a load given
    // up, leaves the frame as it is, and the image lock is held for the
    // swap alone. The progress counts the stages by their usual shares of
    // the time: the bytes read, the display's develop, the blending
    // thumbnail's.
    if (progress) progress->begin(load_share_whole);
    auto loaded = std::make_unique<frame_c>();
    dsi_read_info_t read;
    {
        progress_share_c reading(progress, 0, load_share_read);
        if (!dsi_read(*loaded, path, &read, &reading)) return refuse(read.error.c_str());
    }
    images_t images;
    const bool built = make_images(*loaded, images);
    // The figures of the image the file holds: its samples, the time it took.
    const int32_t file_ms = static_cast<int32_t>(std::min<int64_t>(read.render_ms, INT32_MAX));
    render_stats_t shown = make_render_stats(file_ms, loaded->total_samples(), loaded->width(), loaded->height());
    shown.samples_per_second = 0;
    // The newest sets the editing thread handed over, which the develop
    // thread takes under the image lock: not waiting for that lock, which a
    // develop or a save may hold for seconds, the images are made meanwhile.
    tonemap_c sets;
    uint64_t handed_before = 0;
    {
        std::lock_guard<std::mutex> request(request_mutex);
        sets.copy_set_from(requested_settings, TONEMAP_SET_MAIN);
        sets.copy_set_from(requested_settings, TONEMAP_SET_BLENDING);
        handed_before = handed_over;
    }
    // Each develop counts its rows and gives up at a cancel part way.
    const int32_t t0 = now();
    progress_share_c developing(progress, load_share_read, load_share_display);
    if (images.display)
        develop_into(*loaded, *images.display, selected_channel.load(std::memory_order_relaxed), &shown,
                     TONEMAP_SET_MAIN, &sets, &developing);
    const int32_t develop_ms = std::max(ticks_between(t0, now()), 0);
    if (progress_cancelled(progress)) return refuse(dsi_cancelled);
    developing.complete();
    progress_share_c thumbnail(progress, load_share_display, load_share_whole);
    if (images.blending_buffer && images.blending_display) {
        rebuild_blending_frame(*loaded, *images.blending_buffer, &thumbnail);
        if (!progress_cancelled(progress))
            develop_into(*images.blending_buffer, *images.blending_display, FRAME_CHANNEL_LAYER0, &shown,
                         TONEMAP_SET_BLENDING, &sets);
    }
    if (progress_cancelled(progress)) return refuse(dsi_cancelled);
    thumbnail.complete();

    bool redevelop = false;
    {
        std::lock_guard<std::mutex> lock(image_mutex);
        drop_images();
        frame_buffer = std::move(loaded);
        samples_of.store(read.scene_frame, std::memory_order_relaxed);  // -1 when the file does not say
        pixels = uint64_t(frame_buffer->width()) * uint64_t(frame_buffer->height());
        install_images(std::move(images), true);
        // The status goes on from the time the file's image took.
        earlier_ms = file_ms;
        stats = render_stats_t{};
        show_image_stats(stats, -1);
        sync_requested.store(false, std::memory_order_relaxed);
        // Sets handed over meanwhile were developed into the frame that
        // went: the loaded one is developed again with the newest, display
        // and blending image alike, its note giving way to the figures after.
        std::lock_guard<std::mutex> request(request_mutex);
        redevelop = handed_over != handed_before;
        if (redevelop) requested = sync_asked = noted = true;
    }
    if (redevelop) submit_develop();
    view->show_sync_time(develop_ms);
    view->update_commands();
    if (!built && why) why->set("there is no memory for its image");
    return built;
}

void lx_context_c::reset_tonemap() {
    // The blending set is the editing thread's own: no lock to wait for.
    // The panels showing it, on the Context and Blending pages, refresh
    // only the values the reset changed.
    tonemap_c& t = tonemap();
    std::vector<pblock_c*> blocks{&t.tone[TONEMAP_SET_BLENDING], &t.post[TONEMAP_SET_BLENDING],
                                  &t.lens[TONEMAP_SET_BLENDING], &t.current.master[TONEMAP_SET_BLENDING]};
    for (int32_t i = 0; i < tonemap_layer_count; ++i) blocks.push_back(&t.current.layer(TONEMAP_SET_BLENDING, i));
    for (pblock_c* block : blocks) {
        const pblock_shown_c before(*block);
        block->reset();
        before.refresh_changed(*block);
    }
    request_develop();
}

// The scene's switches and sets are the editing thread's: no lock to wait
// for before the develop thread takes them.
void lx_context_c::toggle_histogram() {
    tonemap_c& t = tonemap();
    t.histogram = !t.histogram;
    hand_over(0, false, LX_STATUS_HISTOGRAM_PENDING);
}

void lx_context_c::toggle_infotag() {
    tonemap_c& t = tonemap();
    t.infotag = !t.infotag;
    hand_over(0, false, LX_STATUS_INFOTAG_PENDING);
}

void lx_context_c::sync_tonemap(tonemap_c& sets) {
    sets.copy_set(TONEMAP_SET_BLENDING, TONEMAP_SET_MAIN);
    std::lock_guard<std::mutex> lock(image_mutex);
    blending_settings.copy_set_from(sets, TONEMAP_SET_BLENDING);
    main_settings.copy_set_from(sets, TONEMAP_SET_MAIN);
    sync_locked();
}

void lx_context_c::request_sync_tonemap() {
    tonemap().copy_set(TONEMAP_SET_BLENDING, TONEMAP_SET_MAIN);
    hand_over(0, true, LX_STATUS_SYNC_PENDING);
}
