#pragma once
// The Blending page's save worker: one full-size image per animation frame
// between the first and the last keyframe, or one per keyframe, each
// developed with the blending state evaluated at its frame.

#include <cstdint>

class lx_context_c;
class tonemap_c;
class trace_c;

enum BLENDING_SAVE_MODE : int32_t {
    BLENDING_SAVE_ANIMATION = 0,  // images numbered by frame
    BLENDING_SAVE_KEYFRAMES = 1,  // images numbered by keyframe, from 0
};

// Saves through the host's display image to the scene's output image path
// of each number, for the document's path; the log gets the banner, a line
// per image, the progress and the done line. Each image's blend is
// evaluated into sets, the save's own copy of the scene's tonemapping
// (lx_copy_for_save), never into the scene's, which its owner's panels
// show meanwhile. sets ends with the last image's blend, its main set
// equal to its blending set. An animation longer than the timeline is
// refused with an error. False when refused or any image failed.
bool lx_save_blending(lx_context_c& host, tonemap_c& sets, const char* document, BLENDING_SAVE_MODE mode,
                      trace_c& log);

// What a save of the blend reads of the tonemapping: both sets and the
// keyframes, into sets.
void lx_copy_for_save(const tonemap_c& tonemap, tonemap_c& sets);
