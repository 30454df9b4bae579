/*
 * Builds the Blending page's windows and keeps its panels, timeline and keyframes in step with the
 * scene's tonemapping, which it reaches through the host. layout points the commands and the value
 * listeners at the page. It then creates the timeline and the master panel over the preview in the
 * upper row, and ten layer panels in two columns below. A timeline click reaches go_to_frame,
 * which evaluates the keyframes into the current state. A value change reaches notify, which
 * stores it into the keyframe at the current frame or only asks for a develop. Changes made by the
 * page go through show_changes so that only changed controls are rewritten, and thumbnails return
 * from the host's develops through take_thumbnails.
 */
#include "app/blending_page.h"

#include <functional>
#include <initializer_list>
#include <vector>

#include "app/context.h"
#include "app/fixed_layout_win32.h"
#include "app/lx.h"
#include "foundation/image/img.h"
#include "render/frame/tonemap.h"
#include "ui/layout_list.h"
#include "ui/pblock/pblock_shown.h"
#include "ui/wnd_calls.h"

namespace {

constexpr int32_t timeline_frames = keyframe_last_frame;
// A layer's panel: four rows of 15 pixels, 4 apart, below its 1-pixel top;
// the lower row holds five of them, 12 pixels apart.
constexpr int32_t layer_panel_height = 1 + 4 * (15 + 4);
// Worked: a layer panel is 1 + 4 * 19 = 77 pixels, so five panels with four 12-pixel gaps give 5 *
// 77 + 48 = 433 pixels, the fixed height layout gives the lower row.
constexpr int32_t lower_row_height = 5 * layer_panel_height + 4 * 12;
// One width serves both the master panel's arrangement and the upper-right column that holds it
// and the preview.
constexpr int32_t right_column_width = 184;

}  // namespace

// The timeline calls this when its current frame changes; a timeline whose page is not set does
// nothing.
void lx_blending_timeline_c::frame_changed(int32_t frame) {
    if (page) page->go_to_frame(frame);
}

// Without an app the host is null, and every method below that needs the tonemapping then returns
// early.
lx_blending_page_c::lx_blending_page_c(lx_c* app) : lx_blending_page_c(app, app ? &app->host() : nullptr) {}

lx_blending_page_c::lx_blending_page_c(lx_c* app, lx_context_c* render_host)
    : lx_page_c(app, true), host(render_host) {}

// Only commands whose user_data is this page are cleared, so commands pointed at another page
// stay. Passing null to listen_to_blocks releases only the values that listen to this page.
lx_blending_page_c::~lx_blending_page_c() {
    for (int32_t i = 0; i < LX_BLENDING_COMMAND_COUNT; ++i) {
        cmd_ui_c& command = lx_blending_command(LX_BLENDING_COMMAND(i));
        if (command.user_data == this) command.user_data = nullptr;
    }
    // The scene's blocks outlive the page.
    listen_to_blocks(nullptr);
}

tonemap_c* lx_blending_page_c::tonemap() const { return host ? &host->tonemap() : nullptr; }

// Covers the current state's blending master block and each blending layer block. A non-null
// listener takes over every value. Null clears only the values that listen to this page, so a
// value that another listener took keeps it.
void lx_blending_page_c::listen_to_blocks(pnotifier_c* listener) {
    tonemap_c* t = tonemap();
    if (!t) return;
    std::initializer_list<pblock_c*> masters = {&t->current.master[TONEMAP_SET_BLENDING]};
    const auto listen = [&](pblock_c& block) {
        for (int32_t i = 0; i < block.value_count(); ++i) {
            pvalue_c* value = block.value(i);
            if (listener || value->listener == this) value->listener = listener;
        }
    };
    for (pblock_c* block : masters) listen(*block);
    for (int32_t l = 0; l < tonemap_layer_count; ++l) listen(t->current.layer(TONEMAP_SET_BLENDING, l));
}

// hwnd must already exist, since every container is its child. The commands and the listeners are
// set before any panel is built. That way a command or a value change reached during construction
// finds the page.
void lx_blending_page_c::layout(win32_layout_c& vertical) {
    HINSTANCE instance = application ? application->instance : GetModuleHandleA(nullptr);
    for (int32_t i = 0; i < LX_BLENDING_COMMAND_COUNT; ++i)
        lx_blending_command(LX_BLENDING_COMMAND(i)).user_data = this;
    listen_to_blocks(this);
    tonemap_c* t = tonemap();

    upper_row.create(instance, hwnd, "", 0);
    upper_right.create(instance, upper_row.hwnd, "", 0);
    timeline.create(instance, upper_row.hwnd, 0);
    master_panel.create(instance, upper_right.hwnd, t ? &t->current.master[TONEMAP_SET_BLENDING] : nullptr, 0);
    preview.create(instance, upper_right.hwnd, "", 0);
    // The panel is arranged first because its inner_h, read on the next line, sets the column's
    // fixed row height.
    master_panel.arrange(right_column_width);
    auto* column = new win32_vlist_c;
    lx_add_fixed_height(*column, master_panel.hwnd, master_panel.inner_h);
    lx_add_fixed_height(*column, nullptr, 4);
    column->add(preview.hwnd, 0, 0, 0, 0, 1, 0, 0);
    upper_right.attach(column);
    auto* upper = new win32_hlist_c;
    upper->add(timeline.hwnd, 0, 0, 0, 0, 1, 0, 0);
    lx_add_fixed_width(*upper, nullptr, 4);
    lx_add_fixed_width(*upper, upper_right.hwnd, right_column_width);
    upper_row.attach(upper);

    lower_row.create(instance, hwnd, "", 0);
    left_column.create(instance, lower_row.hwnd, "", 0);
    right_column.create(instance, lower_row.hwnd, "", 0);
    // Side 0 puts layers 0 to 4 in the left column and side 1 puts layers 5 to 9 in the right;
    // each panel is followed by a 12-pixel gap.
    for (int32_t side = 0; side < 2; ++side) {
        win32_wnd_c& parent = side == 0 ? left_column : right_column;
        auto* stack = new win32_vlist_c;
        for (int32_t l = side * 5; l < side * 5 + 5; ++l) {
            layer_panels[l].create(instance, parent.hwnd, t ? &t->current.layer(TONEMAP_SET_BLENDING, l) : nullptr,
                                   WIN32_AUTOMATION_NO_TITLE);
            lx_add_fixed_height(*stack, layer_panels[l].hwnd, layer_panel_height);
            lx_add_fixed_height(*stack, nullptr, 12);
            win32_show(layer_panels[l].hwnd, 1);
        }
        parent.attach(stack);
    }
    auto* lower = new win32_hlist_c;
    lower->add(left_column.hwnd, 0, 0, 0, 0, 1, 0, 0);
    lx_add_fixed_width(*lower, nullptr, 4);
    lower->add(right_column.hwnd, 0, 0, 0, 0, 1, 0, 0);
    lower_row.attach(lower);

    vertical.add(upper_row.hwnd, 0, 0, 0, 0, 50, 0, 0);
    lx_add_fixed_height(vertical, nullptr, 4);
    lx_add_fixed_height(vertical, lower_row.hwnd, lower_row_height);

    // The frame count is set before refill_timeline places the keys, and the windows are shown
    // only after every list is attached.
    timeline.set_frame_count(timeline_frames);
    refill_timeline();
    for (win32_wnd_c* window : std::initializer_list<win32_wnd_c*>{
             &timeline, &master_panel, &preview, &upper_right, &upper_row, &left_column, &right_column, &lower_row})
        win32_show(window->hwnd, 1);
}

void lx_blending_page_c::build_toolbar() {
    // The separator is one past the last command, a value no command has, and it marks where the
    // toolbar gets a separator.
    constexpr LX_BLENDING_COMMAND separator = LX_BLENDING_COMMAND_COUNT;
    for (LX_BLENDING_COMMAND which :
         {LX_CMD_IMPORT_TONEMAP, LX_CMD_EXPORT_TONEMAP, separator, LX_CMD_SAVE_KEYFRAMES, LX_CMD_SAVE_ANIMATION,
          separator, LX_CMD_NEW_KEYFRAME, LX_CMD_DEL_KEYFRAME, LX_CMD_DEL_KEYFRAMES, separator, LX_CMD_LB_MUTE,
          LX_CMD_LB_ALL}) {
        if (which == separator)
            page_toolbar.add_separator();
        else
            page_toolbar.add(&lx_blending_command(which));
    }
}

void lx_blending_page_c::bind_panels() {
    // The panels show the current state's own blocks, which stay: their
    // controls only need the values again.
    for (pblock_c* block : blocks())
        for (int32_t i = 0; i < block->value_count(); ++i) block->refresh_control(i);
}

// Takes the blend that a save ended with. It copies the blending set of sets.current into the
// current state, then copies the blending set over the main set, as the save test expects both at
// the last image's gain. Both copies run inside show_changes, and a develop follows.
void lx_blending_page_c::take_saved_blend(const tonemap_c& sets) {
    tonemap_c* t = tonemap();
    if (!t) return;
    show_changes([&] {
        t->current.copy_set(sets.current, TONEMAP_SET_BLENDING);
        t->copy_set(TONEMAP_SET_BLENDING, TONEMAP_SET_MAIN);
    });
    host->request_develop();
}

// blocks() is read once, so snapshot i always pairs with block i. refresh_changed compares each
// snapshot with its block after change has run.
void lx_blending_page_c::show_changes(const std::function<void()>& change) {
    // Only the controls of the values that changed are written: all of
    // the eleven panels took the window seconds on a busy machine.
    const std::vector<pblock_c*> shown = blocks();
    std::vector<pblock_shown_c> before;
    for (const pblock_c* block : shown) before.emplace_back(*block);
    change();
    for (size_t i = 0; i < shown.size(); ++i) before[i].refresh_changed(*shown[i]);
}

// Clearing first lets keys that were removed from the list lose their slots; with no tonemapping
// the timeline stays empty.
void lx_blending_page_c::refill_timeline() {
    timeline.clear_keys();
    tonemap_c* t = tonemap();
    if (!t) return;
    // Keys outside the timeline's frames have no slot; they are still
    // evaluated and saved.
    for (const list_node_t* node = t->keyframes.first; node; node = node->next) {
        tonemap_keyframe_c* key = tonemap_c::keyframe_at(node);
        timeline.set_key(key->frame, key);
    }
}

// The master block comes first, then layers 0 to tonemap_layer_count - 1; the list is empty when
// there is no host.
std::vector<pblock_c*> lx_blending_page_c::blocks() const {
    tonemap_c* t = tonemap();
    if (!t) return {};
    std::vector<pblock_c*> all{&t->current.master[TONEMAP_SET_BLENDING]};
    for (int32_t l = 0; l < tonemap_layer_count; ++l) all.push_back(&t->current.layer(TONEMAP_SET_BLENDING, l));
    return all;
}

void lx_blending_page_c::go_to_frame(int32_t frame) {
    tonemap_c* t = tonemap();
    if (!t) return;
    // Example: with keys at 10 (gain 20) and 40 (gain 100), frame 25 evaluates to gain 60. Only
    // the gain's control is then rewritten. update_cmd_ui lets the keyframe commands follow
    // whether a key sits at the new frame.
    show_changes([&] { t->evaluate_keyframes(frame); });
    host->request_develop();
    if (application) application->update_cmd_ui();
}

void lx_blending_page_c::store_keyframe() {
    tonemap_c* t = tonemap();
    if (!t) return;
    // The state goes in now; its thumbnail once the blend is developed.
    tonemap_keyframe_c* key = t->find_or_create_keyframe(current_frame());
    key->copy_set(t->current, TONEMAP_SET_BLENDING);
    host->request_develop(key->id());
    timeline.set_key(key->frame, key);
}

// A result goes to the key whose id it carries, not to the key at its frame, so a key replaced by
// an import keeps its own thumbnail. A result not marked lit leaves the key due, so
// develop_due_thumbnails asks for it again.
void lx_blending_page_c::take_thumbnails() {
    tonemap_c* t = tonemap();
    if (!t || !host) return;
    for (const lx_context_c::thumbnail_t& made : host->take_thumbnails()) {
        // The keyframe it was developed for: one removed since, or read
        // anew by an import, has none to take.
        for (const list_node_t* node = t->keyframes.first; node; node = node->next) {
            tonemap_keyframe_c* key = tonemap_c::keyframe_at(node);
            if (key->id() != made.keyframe) continue;
            key->set_thumbnail(made.image);
            key->thumbnail_due = !made.lit;
            timeline.set_key(key->frame, key);
            break;
        }
    }
}

// While a render is running or a frame is being made, nothing is asked and every due key stays
// due.
void lx_blending_page_c::develop_due_thumbnails() {
    tonemap_c* t = tonemap();
    if (!t || !host) return;
    // A frame under way would give the thumbnail of its first samples.
    if (host->render_state() != RENDER_STATE_IDLE || host->making_frame()) return;
    for (const list_node_t* node = t->keyframes.first; node; node = node->next) {
        tonemap_keyframe_c* key = tonemap_c::keyframe_at(node);
        if (!key->thumbnail_due) continue;
        // Asked once; what comes back says whether it is due again.
        key->thumbnail_due = false;
        host->request_thumbnail(*key);
    }
}

// Each layer's control is refreshed directly. Only a key at the current frame takes the new state,
// through store_keyframe; other keys keep their layers, as key 10 does in the mute test.
void lx_blending_page_c::switch_layers(bool on) {
    tonemap_c* t = tonemap();
    if (!t) return;
    for (int32_t l = 0; l < tonemap_layer_count; ++l) {
        pblock_c& layer = t->current.layer(TONEMAP_SET_BLENDING, l);
        layer.set_int(LAYER_ACTIVE, on ? 1 : 0);
        layer.refresh_control(LAYER_ACTIVE);
    }
    if (t->find_keyframe(current_frame()))
        store_keyframe();
    else
        host->request_develop();
}

// A label change is propagated and goes no further. Any other change is stored into the key at the
// current frame, which also requests its develop; without such a key only a develop is requested.
void lx_blending_page_c::notify(pblock_c*, int32_t id) {
    tonemap_c* t = tonemap();
    if (!t) return;
    if (id == LAYER_LABEL) {
        t->propagate_labels();
        return;
    }
    if (t->find_keyframe(current_frame()))
        store_keyframe();
    else
        host->request_develop();
}
