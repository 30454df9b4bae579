// The message dispatch shared by every window and dialog of the toolkit.

#include <windowsx.h>

#include <vector>

#include "ui/block_binding.h"
#include "ui/layout.h"
#include "ui/mouse_track.h"
#include "ui/tool.h"
#include "ui/wnd_calls.h"
#include "ui/wnd.h"

namespace {

// What the table asks for a message: an answer, or the default processing.
struct outcome_t {
    // True when dispatch produced the message's result; false sends the message on to on_message
    // and then the default processing.
    bool answered;
    LRESULT result;
};

constexpr outcome_t answer(LRESULT result) { return {true, result}; }
constexpr outcome_t by_default() { return {false, 0}; }

// GET_X_LPARAM and GET_Y_LPARAM read signed words, so a captured mouse left of or above the window
// gives negative coordinates.
POINT position_of(LPARAM lparam) { return POINT{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)}; }

// A copy taken before any handler runs, so a handler that changes the listeners does not disturb
// the walk; each node's data points at a pblock_c pointer.
std::vector<pblock_c*> listed_blocks(const list_c& listeners) {
    std::vector<pblock_c*> blocks;
    for (list_node_t* node = listeners.first; node; node = node->next)
        blocks.push_back(*static_cast<pblock_c**>(node->data));
    return blocks;
}

// Buttons, move and wheel: to an active tool instead of the window.
void route_mouse(win32_wnd_c* object, UINT message, WPARAM wparam, LPARAM lparam) {
    POINT position = position_of(lparam);
    // For the wheel only the low word of wparam holds the keys, since the high word is the delta;
    // other messages keep wparam whole. delta is read for every message but used only by the
    // wheel.
    int32_t keys = message == WM_MOUSEWHEEL ? int32_t(GET_KEYSTATE_WPARAM(wparam)) : int32_t(wparam);
    int32_t delta = GET_WHEEL_DELTA_WPARAM(wparam);
    if (win32_tool_c* tool = object->active_tool()) {
        switch (message) {
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
        case WM_RBUTTONDOWN:
        case WM_RBUTTONDBLCLK:
        case WM_MBUTTONDOWN:
        case WM_MBUTTONDBLCLK:
            // Any button press while a tool is active takes the keyboard focus, so key messages
            // then reach this window and through it the tool.
            SetFocus(object->hwnd);
            break;
        }
        POINT mapped{};
        // The tool maps the position before any of its handlers sees it.
        tool->map_point(mapped, position);
        switch (message) {
        case WM_LBUTTONDOWN: tool->lbutton_down(keys, mapped); break;
        case WM_LBUTTONUP: tool->lbutton_up(keys, mapped); break;
        case WM_LBUTTONDBLCLK: tool->lbutton_dblclk(keys, mapped); break;
        case WM_RBUTTONDOWN: tool->rbutton_down(keys, mapped); break;
        case WM_RBUTTONUP: tool->rbutton_up(keys, mapped); break;
        case WM_RBUTTONDBLCLK: tool->rbutton_dblclk(keys, mapped); break;
        case WM_MBUTTONDOWN: tool->mbutton_down(keys, mapped); break;
        case WM_MBUTTONUP: tool->mbutton_up(keys, mapped); break;
        case WM_MBUTTONDBLCLK: tool->mbutton_dblclk(keys, mapped); break;
        case WM_MOUSEMOVE: tool->mouse_move(keys, mapped); break;
        case WM_MOUSEWHEEL: tool->mouse_wheel(keys, mapped, delta); break;
        }
        return;
    }
    switch (message) {
    case WM_LBUTTONDOWN: object->wm_lbuttondown(keys, position); break;
    case WM_LBUTTONUP: object->wm_lbuttonup(keys, position); break;
    case WM_LBUTTONDBLCLK: object->wm_lbuttondblclk(keys, position); break;
    case WM_RBUTTONDOWN: object->wm_rbuttondown(keys, position); break;
    case WM_RBUTTONUP: object->wm_rbuttonup(keys, position); break;
    case WM_RBUTTONDBLCLK: object->wm_rbuttondblclk(keys, position); break;
    case WM_MBUTTONDOWN: object->wm_mbuttondown(keys, position); break;
    case WM_MBUTTONUP: object->wm_mbuttonup(keys, position); break;
    case WM_MBUTTONDBLCLK: object->wm_mbuttondblclk(keys, position); break;
    case WM_MOUSEMOVE: object->wm_mousemove(keys, position); break;
    case WM_MOUSEWHEEL: object->wm_mousewheel(keys, position, delta); break;
    }
}

// WM_COMMAND, WM_NOTIFY and scrolling: the bound blocks first, then the
// window (commands and notifications to its owner when it has one).
void route_listeners(win32_wnd_c* object, HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    win32_block_binding_c& binding = win32_block_binding();
    std::vector<pblock_c*> blocks = listed_blocks(object->listeners);
    // Commands and notifications go to the owner when one is set; scrolling below always goes to
    // the window itself.
    win32_wnd_c* target = object->owner ? object->owner : object;
    switch (message) {
    case WM_COMMAND:
        // Every bound block sees the message before the window's handler, in list order.
        for (pblock_c* block : blocks) binding.on_command(block, window, wparam, lparam);
        // HIWORD is the notification code and LOWORD the control or menu id.
        target->wm_command(HIWORD(wparam), LOWORD(wparam));
        break;
    case WM_NOTIFY:
        for (pblock_c* block : blocks)
            binding.on_notify(block, window, int32_t(wparam), reinterpret_cast<NMHDR*>(lparam));
        target->wm_notify(int32_t(wparam), reinterpret_cast<NMHDR*>(lparam));
        break;
    case WM_HSCROLL:
    case WM_VSCROLL: {
        HWND control = reinterpret_cast<HWND>(lparam);
        for (pblock_c* block : blocks) binding.on_scroll(block, window, control, wparam);
        if (message == WM_HSCROLL)
            object->wm_hscroll(control, int32_t(wparam));
        else
            object->wm_vscroll(control, int32_t(wparam));
        break;
    }
    }
}

outcome_t dispatch(win32_wnd_c* object, HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
    case WM_CREATE:
        // Set before wm_create runs so the handler can already use the handle.
        object->hwnd = window;
        return answer(object->wm_create());
    case WM_DESTROY:
        // A window destroyed with its parent never passes destroy_window.
        object->activate_dnd(false);
        object->wm_destroy();
        return answer(0);
    case WM_SIZE: {
        int32_t width = LOWORD(lparam);
        int32_t height = HIWORD(lparam);
        // The layout places the children first, so wm_size sees them at their new places; LOWORD
        // and HIWORD keep both sizes non-negative.
        if (object->layout) object->layout->arrange(width, height);
        object->wm_size(int32_t(wparam), width, height);
        return answer(0);
    }
    case WM_ACTIVATE:
        object->wm_activate(wparam, lparam);
        return answer(0);
    case WM_SETFOCUS:
        object->wm_setfocus(reinterpret_cast<HWND>(wparam));
        return answer(0);
    case WM_KILLFOCUS:
        object->wm_killfocus(reinterpret_cast<HWND>(wparam));
        return answer(0);
    case WM_ENABLE:
        object->wm_enable(wparam != 0);
        return answer(0);
    case WM_SETTEXT:
        object->wm_settext(reinterpret_cast<const char*>(lparam));
        // Left to the default processing, which stores the text, after wm_settext has seen it;
        // on_message still gets a turn in between.
        return by_default();
    case WM_PAINT: {
        PAINTSTRUCT paint{};
        HDC dc = BeginPaint(window, &paint);
        object->wm_paint(dc);
        // The tool paints after the window on the same DC, so its drawing lies on top.
        if (win32_tool_c* tool = object->active_tool()) tool->paint(dc);
        EndPaint(window, &paint);
        return answer(0);
    }
    case WM_CLOSE:
        // What is being typed counts before the window decides to go.
        win32_commit_typing();
        object->wm_close();
        return answer(0);
    case WM_ERASEBKGND:
        // 1 tells the system the background is erased; otherwise the default erasing applies.
        return object->wm_erasebkgnd(reinterpret_cast<HDC>(wparam)) ? answer(1) : by_default();
    case WM_ACTIVATEAPP:
        object->wm_activateapp(wparam != 0);
        return answer(0);
    case WM_SETCURSOR:
        if (win32_tool_c* tool = object->active_tool()) {
            // An active tool's cursor wins over wm_setcursor, which is then not called.
            SetCursor(tool->cursor());
            return answer(1);
        }
        // LOWORD is the hit-test code and HIWORD the mouse message that caused the request.
        return object->wm_setcursor(LOWORD(lparam), HIWORD(lparam)) ? answer(1) : by_default();
    case WM_NOTIFY:
    case WM_COMMAND:
    case WM_HSCROLL:
    case WM_VSCROLL:
        // All four are answered 0 here, so on_message never sees them.
        route_listeners(object, window, message, wparam, lparam);
        return answer(0);
    case WM_KEYDOWN:
    case WM_KEYUP:
        if (message == WM_KEYDOWN)
            object->wm_keydown(lparam, int32_t(wparam));
        else
            object->wm_keyup(lparam, int32_t(wparam));
        if (win32_tool_c* tool = object->active_tool()) {
            if (message == WM_KEYDOWN)
                tool->key_down(lparam, int32_t(wparam));
            else
                tool->key_up(lparam, int32_t(wparam));
        }
        return answer(0);
    case WM_CHAR:
        object->wm_char(lparam, int32_t(wparam));
        return answer(0);
    case WM_TIMER:
        object->wm_timer(wparam);
        if (win32_tool_c* tool = object->active_tool()) tool->timer(wparam);
        return answer(0);
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC: {
        HBRUSH brush = object->wm_ctlcolor(reinterpret_cast<HDC>(wparam), message);
        // A non-null brush is returned as the message's result; null leaves the default colours.
        return brush ? answer(reinterpret_cast<LRESULT>(brush)) : by_default();
    }
    case WM_MOUSEMOVE:
        // Marks the mouse inside only when win32_mouse_inside agrees; the move is routed either
        // way.
        if (win32_mouse_inside(window)) object->set_mouse_inside(true);
        route_mouse(object, message, wparam, lparam);
        return answer(0);
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_MBUTTONDBLCLK:
    case WM_MOUSEWHEEL:
        route_mouse(object, message, wparam, lparam);
        return answer(0);
    case WM_DROPFILES:
        object->wm_dropfiles(reinterpret_cast<HDROP>(wparam));
        return answer(0);
    case WM_MOUSEHOVER:
        object->wm_mousehover();
        return answer(0);
    case WM_MOUSELEAVE:
        // The state is cleared first, so the next move counts as entering again and restarts
        // tracking.
        object->set_mouse_inside(false);
        object->wm_mouseleave();
        return answer(0);
    default:
        // Unlisted messages, e.g. WM_SYSCOMMAND, go to on_message and then to the default
        // processing.
        return by_default();
    }
}

void bind(HWND window, win32_wnd_c* object) {
    // A null object stores 0, which later messages read as no object.
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(object));
    if (object && !object->hwnd) object->hwnd = window;
}

// The window is going: its object must not keep a handle the system may
// give to another window.
void unbind(HWND window, win32_wnd_c* object) {
    SetWindowLongPtrA(window, GWLP_USERDATA, 0);
    // Only when the object still names this window; an object that meanwhile took another handle
    // keeps it.
    if (object->hwnd == window) {
        object->hwnd = nullptr;
        // Cleared with the handle, so a later window of this object starts outside.
        object->mouse_inside = 0;
    }
}

}  // namespace

win32_wnd_c* win32_wnd_from_handle(HWND window) {
    return reinterpret_cast<win32_wnd_c*>(GetWindowLongPtrA(window, GWLP_USERDATA));
}

LRESULT CALLBACK win32_wnd_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    // WM_NCCREATE carries the create parameters, so the object is bound here; messages that come
    // before it find no object and get the default processing.
    if (message == WM_NCCREATE) {
        bind(window, static_cast<win32_wnd_c*>(reinterpret_cast<CREATESTRUCTA*>(lparam)->lpCreateParams));
        return DefWindowProcA(window, message, wparam, lparam);
    }
    win32_wnd_c* object = win32_wnd_from_handle(window);
    if (!object) return DefWindowProcA(window, message, wparam, lparam);
    // WM_NCDESTROY is the last message a window receives; after unbinding, the object no longer
    // holds the handle.
    if (message == WM_NCDESTROY) {
        unbind(window, object);
        return DefWindowProcA(window, message, wparam, lparam);
    }
    if (!object->hwnd) object->hwnd = window;
    outcome_t outcome = dispatch(object, window, message, wparam, lparam);
    if (outcome.answered) return outcome.result;
    // A non-zero answer from on_message is final; zero passes the message to DefWindowProcA.
    LRESULT handled = object->on_message(message, wparam, lparam);
    return handled ? handled : DefWindowProcA(window, message, wparam, lparam);
}

INT_PTR CALLBACK win32_dlg_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_INITDIALOG) {
        // lParam of WM_INITDIALOG is the value given when the dialog was created, taken as the
        // object.
        auto* object = reinterpret_cast<win32_wnd_c*>(lparam);
        bind(window, object);
        // Without an object 0 is returned, so the dialog manager sets no focus.
        if (!object) return 0;
        object->hwnd = window;
        return object->wm_initdialog();
    }
    win32_wnd_c* object = win32_wnd_from_handle(window);
    // Messages before WM_INITDIALOG, and all messages after unbinding, return 0 so the dialog
    // manager does its own processing.
    if (!object) return 0;
    if (message == WM_NCDESTROY) {
        unbind(window, object);
        return 0;
    }
    if (!object->hwnd) object->hwnd = window;
    // A dialog's own commands (Enter as its default button, the close box
    // as Cancel, its buttons) take the value being typed first.
    if (message == WM_COMMAND && HIWORD(wparam) == BN_CLICKED) win32_commit_typing();
    outcome_t outcome = dispatch(object, window, message, wparam, lparam);
    // Unanswered messages go to on_message, whose value becomes the dialog procedure's return;
    // dialogs make no DefWindowProcA call.
    if (!outcome.answered) return object->on_message(message, wparam, lparam);
    // The dialog manager hands a handled message's answer back from
    // DWLP_MSGRESULT, except for the brush of WM_CTLCOLOR*.
    if (outcome.result && message != WM_CREATE && (message < WM_CTLCOLORMSGBOX || message > WM_CTLCOLORSTATIC))
        SetWindowLongPtrA(window, DWLP_MSGRESULT, outcome.result);
    // For WM_CTLCOLOR* the brush itself is the return value; for other messages the result
    // returned here also serves as the handled flag.
    return outcome.result;
}
