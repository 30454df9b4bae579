#pragma once
// A horizontal timeline of frames 0 to its frame count: a ruler with a tick
// per frame and a number every ten, the frames that hold a key marked on it,
// the current frame tinted, and each key's thumbnail hanging below its
// frame. A click on a frame makes it current. The timeline only refers to
// its keys; their owners delete them. Windows only, GUI thread.

#include <cstdint>
#include <vector>

#include "render/frame/win32_keyframe.h"
#include "ui/scrollable.h"

class win32_timeline_c : public win32_scrollable_c {
public:
    static constexpr int32_t frame_pitch = 7;   // pixels per frame
    static constexpr int32_t ruler_height = 28;
    static constexpr int32_t height = 128;      // of the content

    win32_timeline_c();

    // The window with both scroll bars; flags are kept for subclasses.
    bool create(HINSTANCE instance, HWND parent, int32_t new_flags);
    // Frames 0 to count, every slot empty; keys are not deleted.
    void set_frame_count(int32_t count);
    void clear_keys();
    // Frames outside 0 to the frame count have no slot and are ignored.
    void remove_key(int32_t frame);
    void set_key(int32_t frame, win32_keyframe_c* key);
    win32_keyframe_c* key_at(int32_t frame) const;

    // The frame under a client x, whether or not it exists (scrolling
    // counted; truncated toward zero).
    int32_t frame_at(int32_t x) const;

    // The current frame changed by a click.
    virtual void frame_changed(int32_t frame) {}
    // A click on a frame, after any change of the current frame.
    virtual void frame_clicked(int32_t frame) {}

    int32_t content_width() override { return frame_count * frame_pitch + 18; }
    int32_t content_height() override { return height; }
    void paint_content(HDC dc, const RECT& visible) override;
    void content_resized(int32_t, int32_t) override {}
    void wm_lbuttondown(int32_t keys, POINT position) override;

    int32_t frame_count = 300;
    int32_t current_frame = 0;

private:
    std::vector<win32_keyframe_c*> slots;  // frame_count + 1, null where no key
};
