#pragma once
// What the Render page's commands decide, apart from their buttons: when
// each may run, when Start and Resume ask before they drop a frame buffer's
// samples, and which kernel's settings the page shows.

#include <cstdint>
#include <functional>

#include "foundation/str.h"

class lvx_scene_c;
class lx_context_c;
class lx_doc_c;
class pblock_c;

inline constexpr const char* LX_OVERWRITE_QUESTION = "Do you want to overwrite the current framebuffer?";

// Start and Resume need an idle document, Force a running render. Stop
// needs a render or a sequence with work left: one starting (a start may
// take minutes to make a big frame), running, or finishing a frame (writing
// its outputs, the sequence's next frame to follow); while an abort ends a
// render none of them may run.
bool lx_render_can_start(int32_t render_state);
bool lx_render_can_stop(int32_t render_state);
// Stop for the host's render: as above, or while a start asked for waits
// to run (behind an earlier stop, or the image an autosave or save holds).
bool lx_render_can_stop(lx_context_c& host);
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

// What Resume asks before it starts; empty when it goes on without a
// question, or when the frame holds nothing or there is no scene. Resume
// goes on with the animation frame whose samples the frame buffer holds
// (held_frame). It asks before it drops them: when the frame buffer is not
// the one a render of that frame makes (size, supersampling, storage,
// channels or light layers; each difference named), or holds a frame the
// scene does not have; those questions end in LX_ASK_OVERWRITE_FRAME_BUFFER,
// as Load asks. It asks too before it adds samples that do not say their
// frame to the frame the animation bar shows, in an animation. Only while
// the host is idle and makes no frame.
str_c lx_resume_question(lx_context_c& host);

// Resume: asks confirm with that question (true: go on) when there is one,
// then starts a render that goes on with that frame and the frames of the
// sequence after it, from an empty frame buffer when the samples go.
LX_START_RESULT lx_render_resume(lx_doc_c& doc, lx_context_c& host, const std::function<bool(const char*)>& confirm);

// The kernel the render block's Kernel row chooses, as the render takes
// it: a damaged value is brought into the scene's two kernels.
int32_t lx_kernel_index(const pblock_c& render_block);
// That kernel's settings; null when the scene lacks it.
pblock_c* lx_kernel_block(lvx_scene_c& scene);
