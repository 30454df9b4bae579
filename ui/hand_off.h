#pragma once
// Work that a window thread hands to a thread of its own and takes back:
// `work` runs there, then `back` runs on the handing thread, from whatever
// message loop it runs then (a modal dialog's or a message box's too), after
// the work's thread has ended. For work whose result the window thread
// alone may take in (an object only it touches). Windows only.

#include <functional>

// False, running neither, when the thread cannot hand work off (no thread
// or no window of its own for the answer can be made): the caller then does
// the work itself. A thread that ends before the work comes back never gets
// its back.
bool win32_hand_off(std::function<void()> work, std::function<void()> back);
