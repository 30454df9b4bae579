/*
 * Implements the application frame declared in app.h. The base application gathers its command
 * line, executable path and title when it is constructed, and keeps a counted list of command
 * objects. The windowed variant makes itself the main window and runs the message loop with that
 * window as the dialog. Message boxes, quitting and the loop are thin wrappers over Win32 calls
 * that both classes share. The loop blanks Escape before dialog navigation sees it. A command's
 * application pointer and registration count are kept in step with its presence in the list, up to
 * the application's destruction.
 */
#include "ui/app.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "foundation/path.h"
#include "ui/cmd_ui.h"
#include "ui/pblock_binding.h"
#include "ui/wnd_calls.h"

namespace {

// Linear search where each node's data holds a cmd_ui_c pointer, compared by address. It returns
// null when the command is not listed, which register_cmd and unregister_cmd both rely on.
list_node_t* find_command(const list_c& commands, const cmd_ui_c* command) {
    for (list_node_t* node = commands.first; node; node = node->next) {
        if (*static_cast<cmd_ui_c**>(node->data) == command) return node;
    }
    return nullptr;
}

// The window a key is for asks for it itself, as an open drop-down list
// asks for Escape.
bool asks_for_the_key(MSG& message) {
    // A message without a window never asks. Otherwise the key message itself goes along as the
    // lParam of WM_GETDLGCODE, so the window answers for this very key.
    return message.hwnd &&
           (SendMessageA(message.hwnd, WM_GETDLGCODE, message.wParam, LPARAM(&message)) & DLGC_WANTMESSAGE) != 0;
}

}  // namespace

void win32_get_command_line(str_c& out) { out.printf("%s", GetCommandLineA()); }

void win32_module_file_name(str_c& out) {
    // GetModuleFileNameA cuts silently: grow until the path fits.
    std::string path(MAX_PATH, '\0');
    for (;;) {
        DWORD n = GetModuleFileNameA(nullptr, path.data(), DWORD(path.size()));
        // Zero means the call failed: the output becomes empty rather than holding a partial path.
        if (n == 0) {
            out.printf("%s", "");
            return;
        }
        // A result equal to the buffer size means the path was cut, so only a smaller result is
        // complete. With a 260-byte buffer and a 300-character path the call returns 260, the
        // buffer grows to 520, the next call returns 300 and the string is cut down to it.
        if (n < path.size()) {
            path.resize(n);
            break;
        }
        path.resize(path.size() * 2);
    }
    out.printf("%s", path.c_str());
}

// Both lists hold pointer-sized elements: commands holds the cmd_ui_c pointers, observers holds
// untyped pointers.
win32_app_c::win32_app_c(HINSTANCE app_instance, const char* app_title, HICON app_icon)
    : icon(app_icon), instance(app_instance), commands(int32_t(sizeof(cmd_ui_c*))),
      observers(int32_t(sizeof(void*))) {
    str_c line;
    win32_get_command_line(line);
    command_line.parse(line.c_str());
    win32_module_file_name(module_path);
    module_directory = path_get_directory(module_path.c_str());
    title.printf("%s", app_title ? app_title : "");
    // Installed here because nothing in a static library installs itself; app_test checks that
    // constructing the object makes this binding the current one.
    win32_pblock_binding_install();
}

// Commands can outlive the application (the program's are static): they
// must not keep pointing at it.
win32_app_c::~win32_app_c() {
    for (list_node_t* node = commands.first; node; node = node->next) {
        cmd_ui_c* command = *static_cast<cmd_ui_c**>(node->data);
        // Clearing the count as well as the pointer means a later register_cmd on another
        // application counts up from zero again.
        command->application = nullptr;
        command->registrations = 0;
    }
}

int32_t win32_app_c::run() { return win32_message_loop(nullptr); }

int32_t win32_app_c::splash_ms() { return 5000; }

void win32_app_c::on_startup() {}

void win32_app_c::exit(int32_t code) { std::exit(code); }

void win32_app_c::register_cmd(cmd_ui_c* command) {
    if (!command) return;
    // Every call counts, even for a command already listed. Only the first call puts the command
    // in the list and points it at this application, so registering twice gives a count of 2 and
    // one node.
    command->registrations++;
    if (!find_command(commands, command)) {
        command->application = this;
        commands.add(&command);
    }
}

void win32_app_c::unregister_cmd(cmd_ui_c* command) {
    list_node_t* node = find_command(commands, command);
    // A command that is not listed is left untouched, its count included.
    if (!node) return;
    // std::max keeps the count from going below zero. The node leaves the list, and the back
    // pointer is cleared, only when the count reaches zero.
    command->registrations = std::max(command->registrations - 1, 0);
    if (command->registrations == 0) {
        commands.remove(node);
        command->application = nullptr;
    }
}

// Asks each listed command, in list order, to update its buttons.
void win32_app_c::update_cmd_ui() {
    for (list_node_t* node = commands.first; node; node = node->next) {
        (*static_cast<cmd_ui_c**>(node->data))->update_buttons();
    }
}

int32_t win32_app_c::messagebox(const char* text, int32_t style) {
    // Without a main window the box has no owner.
    return win32_messagebox(main_window ? main_window->hwnd : nullptr, text, title.c_str(), style);
}

int32_t win32_app_c::failure_box(const char* text) {
    return win32_failure_box(main_window ? main_window->hwnd : nullptr, text, title.c_str());
}

int32_t win32_app_c::refusal_box(const char* text) {
    return win32_refusal_box(main_window ? main_window->hwnd : nullptr, text, title.c_str());
}

win32_app_wnd_c::win32_app_wnd_c(HINSTANCE app_instance, const char* app_title, HICON app_icon)
    : win32_app_c(app_instance, app_title, app_icon) {
    // The application is its own main window, so once it has a handle the base class's message
    // boxes are owned by this dialog.
    main_window = this;
}

// Passing its own handle lets dialog navigation work inside the main window.
int32_t win32_app_wnd_c::run() { return win32_message_loop(hwnd); }

void win32_app_wnd_c::set_title(const char* file_path) {
    // A null path gives an empty file name, so the text becomes the title followed by " - ".
    str_c name = path_get_filename(file_path ? file_path : "");
    str_c text("%s - %s", title.c_str(), name.c_str());
    win32_set_window_text(hwnd, text.c_str());
}

void win32_app_wnd_c::on_end(int32_t id) {
    // Any other id, IDOK included, is ignored, so only cancelling ends the loop. The window stays
    // for its owner to destroy.
    if (id == OZMSDK_DLG_CANCEL) quit(OZMSDK_DLG_CANCEL);
}

void win32_app_wnd_c::quit(int32_t code) { win32_post_quit(code); }

// The notification code is dropped: only the id decides.
void win32_app_wnd_c::wm_command(int32_t code, int32_t id) { on_end(id); }

int32_t win32_message_loop(HWND dialog) {
    MSG message;
    for (;;) {
        BOOL got = GetMessageA(&message, nullptr, 0, 0);
        // WM_QUIT: its wParam is the code that was given to PostQuitMessage.
        if (got == 0) return int32_t(message.wParam);
        // GetMessageA failed, so the loop ends with -1.
        if (got == -1) return -1;
        // Escape is blanked before IsDialogMessageA can turn it into IDCANCEL, so the key never
        // cancels a dialog. The window still receives WM_KEYDOWN, with key code 0.
        if (message.message == WM_KEYDOWN && message.wParam == VK_ESCAPE && !asks_for_the_key(message))
            message.wParam = 0;
        char text[WIN32_WINDOW_TEXT_SIZE] = "";
        if (message.hwnd) win32_get_window_text(message.hwnd, text);
        // The real-time engine's windows ("ozm") handle their own keys.
        if (dialog && _stricmp(text, "ozm") != 0 && IsDialogMessageA(dialog, &message)) continue;
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

void win32_post_quit(int32_t code) { PostQuitMessage(code); }

void win32_end_dialog(HWND dialog, int32_t result) { EndDialog(dialog, result); }

int32_t win32_messagebox(HWND owner, const char* text, const char* caption, int32_t style) {
    UINT buttons = MB_OK;
    // Any style not listed, such as 7, falls back to OK alone. The icon is the information icon
    // whatever the style.
    switch (style) {
    case OZMSDK_MSB_OKCANCEL: buttons = MB_OKCANCEL; break;
    case OZMSDK_MSB_YESNO: buttons = MB_YESNO; break;
    case OZMSDK_MSB_YESNOCANCEL: buttons = MB_YESNOCANCEL; break;
    default: break;
    }
    return MessageBoxA(owner, text, caption, MB_ICONINFORMATION | buttons);
}

int32_t win32_failure_box(HWND owner, const char* text, const char* caption) {
    return MessageBoxA(owner, text, caption, MB_ICONERROR | MB_OK);
}

int32_t win32_refusal_box(HWND owner, const char* text, const char* caption) {
    return MessageBoxA(owner, text, caption, MB_ICONWARNING | MB_OK);
}
