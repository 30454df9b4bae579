/*
 * fake_dialog_host_c takes over the process-wide dialog host for its lifetime. The open and save
 * calls go through answer(), while the folder call has its own body. Every call replaces last with
 * a fresh request_t and counts itself in calls. Open and save succeed by copying choice into the
 * request's file buffer. The folder dialog hands out folder_item once.
 */
#pragma once
// Test support: answers the system's common dialogs instead of showing
// them, and keeps what each request asked for.

#include <string>

#include "ui/file_dialog.h"

class fake_dialog_host_c : public win32_dialog_host_c {
public:
    // Destroying any fake reinstalls the system dialogs, even if another fake was installed after
    // it.
    fake_dialog_host_c() { win32_dialog_host_install(this); }
    ~fake_dialog_host_c() override { win32_dialog_host_install(nullptr); }

    struct request_t {
        std::string kind;  // "open", "save" or "folder"
        std::string initial_folder;
        std::string initial_file;
        std::string filter;  // with its zeros, up to the closing pair
        std::string extension;
        std::string title;
        DWORD flags = 0;
        HWND owner = nullptr;
    };

    bool get_open_file_name(OPENFILENAMEA* request) override { return answer("open", request); }
    bool get_save_file_name(OPENFILENAMEA* request) override { return answer("save", request); }
    PIDLIST_ABSOLUTE browse_for_folder(BROWSEINFOA* request) override {
        // Starting from an empty request_t keeps fields from an earlier open or save out of this
        // record.
        last = request_t{};
        last.kind = "folder";
        last.title = request->lpszTitle ? request->lpszTitle : "";
        last.owner = request->hwndOwner;
        last.flags = request->ulFlags;
        // A null pidlRoot makes SHBrowseForFolder start at the desktop.
        root_was_desktop = request->pidlRoot == nullptr;
        calls++;
        PIDLIST_ABSOLUTE item = folder_item;
        // Clearing the field means a second folder dialog without a new item cancels, and the item
        // is freed by the caller, not by the fake.
        folder_item = nullptr;
        return item;
    }

    std::string choice;                       // the file chosen; empty cancels
    PIDLIST_ABSOLUTE folder_item = nullptr;  // handed over by the next folder dialog
    request_t last;
    bool root_was_desktop = false;
    int calls = 0;

private:
    bool answer(const char* kind, OPENFILENAMEA* request) {
        last = request_t{};
        last.kind = kind;
        last.initial_folder = request->lpstrInitialDir ? request->lpstrInitialDir : "";
        // The file buffer is read before it may be overwritten, so the test sees what the dialog
        // was seeded with.
        last.initial_file = request->lpstrFile;
        // The loop steps over each zero-terminated piece until it meets an empty one. For
        // "A\0*.a\0\0", end stops at index 6, and the six bytes "A\0*.a\0" are kept.
        const char* end = request->lpstrFilter;
        while (end && *end) end += std::string(end).size() + 1;
        if (request->lpstrFilter) last.filter.assign(request->lpstrFilter, end);
        last.extension = request->lpstrDefExt ? request->lpstrDefExt : "";
        last.title = request->lpstrTitle ? request->lpstrTitle : "";
        last.flags = request->Flags;
        last.owner = request->hwndOwner;
        calls++;
        // A choice needs room for its terminator. With nMaxFile 260, a 259-character choice is
        // copied, while 260 characters are answered as a cancel.
        if (choice.empty() || choice.size() >= request->nMaxFile) return false;
        choice.copy(request->lpstrFile, choice.size());
        request->lpstrFile[choice.size()] = 0;
        return true;
    }
};
