#pragma once
// The single-document frame: a document with its open, save and save-as
// protocol and a bounded undo stack of snapshots. What a document asks of
// the window it lives in (message boxes, file dialogs, the caption) goes
// through win32_doc_frame_c, so the protocol runs without a window too.

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/str.h"

// Buttons of a document's message boxes, and the answers (the toolkit's
// values). A failure is told with OK alone and the error icon.
enum DOC_MSB_STYLE : int32_t { DOC_MSB_OK = 0, DOC_MSB_YESNOCANCEL = 3, DOC_MSB_FAILURE = 16 };
enum DOC_ANSWER : int32_t { DOC_ANSWER_OK = 1, DOC_ANSWER_CANCEL = 2, DOC_ANSWER_YES = 6, DOC_ANSWER_NO = 7 };

class win32_doc_c;

// What a document asks of its application window.
class win32_doc_frame_c {
public:
    virtual ~win32_doc_frame_c() = default;
    // A message box over the main window; returns the DOC_ANSWER pressed.
    virtual int32_t doc_message(const char* text, int32_t style) = 0;
    // The main window's file dialog; false when cancelled.
    virtual bool doc_file_dialog(str_c& out, const char* filter, const char* extension, bool save) = 0;
    // The caption for the document's path (null: the title alone).
    virtual void set_title(const char* path) = 0;
};

// A stored state of a document.
class win32_snapshot_c {
public:
    virtual ~win32_snapshot_c() = default;
};

class win32_undo_c {
public:
    explicit win32_undo_c(int32_t capacity);
    ~win32_undo_c() = default;
    win32_undo_c(const win32_undo_c&) = delete;
    win32_undo_c& operator=(const win32_undo_c&) = delete;

    // Stores the document's present state; drops the oldest when full and
    // everything redo could have reached. Returns the new position.
    int32_t push(win32_doc_c& doc);
    // Callers test can_undo / can_redo first; otherwise nothing happens.
    void undo(win32_doc_c& doc);
    void redo(win32_doc_c& doc);
    bool can_undo() const;
    bool can_redo() const { return position + 1 < top; }
    void mark_clean() { modified = false; }
    // A change no snapshot was taken of.
    void mark_modified() { changed(); }
    void clear();
    // How many changes there have been (any that made it modified).
    uint64_t changes() const { return change_count; }

    int32_t capacity() const { return static_cast<int32_t>(snapshots.size()); }
    bool is_modified() const { return modified; }
    int32_t get_position() const { return position; }
    int32_t get_top() const { return top; }
    const win32_snapshot_c* at(int32_t index) const { return snapshots[index].get(); }

private:
    void store(win32_doc_c& doc);  // the present state at position, position kept

    void changed() {
        modified = true;
        ++change_count;
    }

    bool modified = false;
    uint64_t change_count = 0;
    int32_t top = 0;       // snapshots redo may reach
    int32_t position = 0;  // snapshots before the present state
    std::vector<std::unique_ptr<win32_snapshot_c>> snapshots;  // capacity entries
};

class win32_doc_c {
public:
    // Undo capacity of the program's document.
    static constexpr int32_t undo_capacity = 16;

    explicit win32_doc_c(win32_doc_frame_c* frame, int32_t capacity = undo_capacity);
    virtual ~win32_doc_c() = default;
    win32_doc_c(const win32_doc_c&) = delete;
    win32_doc_c& operator=(const win32_doc_c&) = delete;

    virtual void restore(const win32_snapshot_c& snapshot) = 0;
    virtual std::unique_ptr<win32_snapshot_c> snapshot() = 0;
    virtual void close() = 0;
    virtual bool load(const char* path) = 0;
    virtual bool save(const char* path) = 0;
    // For the frame's file dialogs; both needed, else the browse operations.
    virtual const char* filter() const { return nullptr; }
    virtual const char* default_extension() const { return nullptr; }
    virtual bool browse_open(str_c& out) { (void)out; return false; }
    // Why the last load failed, in a line for the user (the first error it
    // met); empty when it cannot say.
    virtual str_c load_problem() const { return str_c(); }
    // Why the last save failed, likewise.
    virtual str_c save_problem() const { return str_c(); }
    virtual bool browse_save(str_c& out) { (void)out; return false; }
    virtual int32_t push_undo() { return undo_stack.push(*this); }
    virtual void undo() { undo_stack.undo(*this); }
    virtual void redo() { undo_stack.redo(*this); }

    // The question about unsaved changes before the document goes (a close,
    // another document, the end of the session). False for Cancel, and for
    // Yes when the save fails: the document stays open with its changes,
    // and the user may save it elsewhere.
    bool query_close();
    bool save_current();
    bool save_as();
    // save_current in two halves, for a save whose files are written
    // elsewhere meanwhile: the path (the document's name, or for an unnamed
    // document the one chosen as save_as does); false when there is none.
    // Then, once save's work has told whether it saved, what save_current
    // does after it; its result is save_current's. A change made in
    // between keeps the document modified.
    bool save_begin(str_c& path);
    bool save_end(const char* path, bool saved);
    // Opens the path, or the one the user picks for null. A load that
    // fails leaves no document: unnamed and unchanged, so that no later
    // save writes what it read in part over a file.
    bool open(const char* path);
    // open in two halves, for a load that runs elsewhere meanwhile: the
    // question, the path and the close; false when nothing is to be
    // loaded. Then, once load's work has told whether it loaded, what open
    // does after it; its result is open's.
    bool open_begin(const char* given, str_c& path);
    bool open_end(const char* path, bool loaded);

    const char* name() const { return doc_name.c_str(); }
    bool unnamed() const;
    bool is_modified() const { return undo_stack.is_modified(); }
    // The content changed without an undo snapshot: closing and opening
    // ask about the unsaved changes, and a named document's title shows
    // them, until the next save or load.
    void mark_modified();
    win32_undo_c& undo_state() { return undo_stack; }

protected:
    win32_doc_frame_c* frame;  // not owned; may be null (no questions, no dialogs)

private:
    int32_t ask(const char* text, int32_t style);
    // The path a save-as dialog (or browse_save) gives; false for none.
    bool choose_save_path(str_c& path);
    // "Could not save the document", the file and save_problem (the file
    // once).
    void tell_save_failure(const char* path);

    str_c doc_name;
    win32_undo_c undo_stack;
    uint64_t changes_at_save = 0;  // the undo stack's count when the last save began
};
