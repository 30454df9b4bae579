#pragma once
// A key of the toolkit's timeline control as the timeline sees it: something
// with a picture. The control only refers to keys; their owners delete them.
// Kept free of windows.h so the renderer core can derive its keyframes.

class img_c;

class win32_keyframe_c {
public:
    virtual ~win32_keyframe_c() = default;
    // The picture the timeline draws for the key, owned by the key.
    virtual img_c* get_thumbnail() = 0;
};
