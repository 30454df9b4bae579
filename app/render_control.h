#pragma once
// What the Render page's commands decide, apart from their buttons: when
// each may run, when Start asks before it empties a frame buffer, and which
// kernel's settings the page shows.

#include <cstdint>
#include <functional>

#include "foundation/str.h"

class lvx_scene_c;
class lx_context_c;
class lx_doc_c;
class pblock_c;

inline constexpr const char* LX_OVERWRITE_QUESTION = "Do you want to overwrite the current framebuffer?";

// Start and Resume need an idle document, Force a running render, Stop a
// render running or starting (a start may take minutes to make a big
// frame); while a render is ending none of them may run.
bool lx_render_can_start(int32_t render_state);
bool lx_render_can_stop(int32_t render_state);
bool lx_render_can_force(int32_t render_state);

// The host shows a picture larger than 24 pixels both ways (the
// placeholder frame's never is), which Start would throw away.
bool lx_render_start_asks(lx_context_c& host);

enum LX_START_RESULT : int32_t {
    LX_START_KEPT,     // the user kept the frame buffer: nothing changed
    LX_START_FAILED,   // cleared, but the document did not start a render
    LX_START_STARTED,
};

// Start: asks confirm (true: go on) when lx_render_start_asks, then empties
// the frame buffer with its images and starts a render from the first
// frame of the sequence.
LX_START_RESULT lx_render_start(lx_doc_c& doc, lx_context_c& host, const std::function<bool()>& confirm);

// What Resume asks before a render that would replace the frame: one with
// samples in it (a frame buffer loaded from a file, say) of another size or
// supersampling than the scene's resolution makes. It names both sizes and
// ends in LX_ASK_OVERWRITE_FRAME_BUFFER, as Load asks. Empty when Resume
// keeps the frame, the frame holds nothing or there is no scene. Only while
// the host is idle and makes no frame.
str_c lx_resume_question(lx_context_c& host);

// Resume: asks confirm with that question (true: go on) when there is one,
// then starts a render from the first frame of the sequence.
LX_START_RESULT lx_render_resume(lx_doc_c& doc, lx_context_c& host, const std::function<bool(const char*)>& confirm);

// The kernel the render block's Kernel row chooses, as the render takes
// it: a damaged value is brought into the scene's two kernels.
int32_t lx_kernel_index(const pblock_c& render_block);
// That kernel's settings; null when the scene lacks it.
pblock_c* lx_kernel_block(lvx_scene_c& scene);
