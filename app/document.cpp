#include "app/document.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace {

// A failure, the file, and why as far as the document can say: the file
// once, when why names it already.
str_c failure_text(const char* failure, const char* path, const str_c& why) {
    if (why.empty()) return str_c("%s\n\n%s", failure, path);
    if (std::strstr(why.c_str(), path)) return str_c("%s\n\n%s", failure, why.c_str());
    return str_c("%s\n\n%s\n\n%s", failure, path, why.c_str());
}

}  // namespace

win32_undo_c::win32_undo_c(int32_t capacity) : snapshots(static_cast<size_t>(std::max(capacity, 1))) {}

void win32_undo_c::store(win32_doc_c& doc) {
    const int32_t n = capacity();
    if (position == n) {
        // Full: the oldest goes.
        std::move(snapshots.begin() + 1, snapshots.end(), snapshots.begin());
        snapshots[n - 1].reset();
        --position;
    }
    for (int32_t i = position; i < n; ++i) snapshots[i].reset();
    snapshots[position] = doc.snapshot();
}

int32_t win32_undo_c::push(win32_doc_c& doc) {
    store(doc);
    changed();
    ++position;
    top = position;
    return position;
}

bool win32_undo_c::can_undo() const {
    // A full stack drops its oldest snapshot to store the present state.
    const bool drops = position == top && position == capacity();
    return position - (drops ? 1 : 0) >= 1;
}

void win32_undo_c::undo(win32_doc_c& doc) {
    if (!can_undo()) return;
    if (position == top) {
        // The present state is kept so that redo can come back to it.
        store(doc);
        top = position + 1;
    }
    doc.close();
    --position;
    doc.restore(*snapshots[position]);
    changed();
}

void win32_undo_c::redo(win32_doc_c& doc) {
    if (!can_redo()) return;
    doc.close();
    ++position;
    doc.restore(*snapshots[position]);
    changed();
}

void win32_undo_c::clear() {
    for (auto& s : snapshots) s.reset();
    position = 0;
    top = 0;
    modified = false;
}

win32_doc_c::win32_doc_c(win32_doc_frame_c* doc_frame, int32_t capacity) : frame(doc_frame), undo_stack(capacity) {}

namespace {

bool same_text_any_case(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b)
        if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b))) return false;
    return *a == *b;
}

}  // namespace

bool win32_doc_c::unnamed() const { return doc_name.empty() || same_text_any_case(doc_name.c_str(), "unnamed.document"); }

int32_t win32_doc_c::ask(const char* text, int32_t style) {
    // Without a window nobody can answer: OK, or No to the question.
    if (!frame) return style == DOC_MSB_YESNOCANCEL ? DOC_ANSWER_NO : DOC_ANSWER_OK;
    return frame->doc_message(text, style);
}

bool win32_doc_c::query_close() {
    if (!is_modified()) return true;
    const int32_t answer = ask("Save changes to the current document?", DOC_MSB_YESNOCANCEL);
    if (answer == DOC_ANSWER_CANCEL) return false;
    // A failed save has shown its message; going on would lose the changes
    // the user asked to keep.
    return answer != DOC_ANSWER_YES || save_current();
}

void win32_doc_c::mark_modified() {
    const bool news = !is_modified();
    undo_stack.mark_modified();  // counted: a save under way keeps it
    if (news && frame && !doc_name.empty()) frame->set_title(doc_name.c_str());
}

void win32_doc_c::tell_save_failure(const char* path) {
    ask(failure_text("Could not save the document", path, save_problem()).c_str(), DOC_MSB_FAILURE);
}

bool win32_doc_c::save_current() {
    str_c path;
    return save_begin(path) && save_end(path.c_str(), save(path.c_str()));
}

bool win32_doc_c::save_as() {
    str_c path;
    if (!choose_save_path(path)) return false;
    changes_at_save = undo_stack.changes();
    return save_end(path.c_str(), save(path.c_str()));
}

bool win32_doc_c::save_begin(str_c& path) {
    if (unnamed()) {
        if (!choose_save_path(path)) return false;
    } else {
        path = doc_name;
    }
    changes_at_save = undo_stack.changes();
    return true;
}

bool win32_doc_c::save_end(const char* path, bool saved) {
    if (!saved) {
        tell_save_failure(path);
        return false;
    }
    // A change made while the save ran is not in the file.
    if (undo_stack.changes() == changes_at_save) undo_stack.mark_clean();
    doc_name = str_c("%s", path);
    if (frame) frame->set_title(doc_name.c_str());
    return true;
}

bool win32_doc_c::choose_save_path(str_c& path) {
    const char* f = filter();
    const char* e = default_extension();
    const bool chosen = f && e ? frame && frame->doc_file_dialog(path, f, e, true) : browse_save(path);
    return chosen && !path.empty();
}

bool win32_doc_c::open(const char* given) {
    str_c path;
    if (!open_begin(given, path)) return false;
    return open_end(path.c_str(), load(path.c_str()));
}

bool win32_doc_c::open_begin(const char* given, str_c& path) {
    if (!query_close()) return false;
    path.clear();
    if (given) {
        path.set(given);
    } else {
        const char* f = filter();
        const char* e = default_extension();
        const bool chosen = f && e ? frame && frame->doc_file_dialog(path, f, e, false) : browse_open(path);
        if (!chosen) return false;
    }
    if (path.empty()) return false;
    close();
    return true;
}

bool win32_doc_c::open_end(const char* path, bool loaded) {
    // Whatever the load read, the old document is gone: its name and its
    // changes go with it.
    undo_stack.clear();
    if (!loaded) {
        doc_name.clear();
        if (frame) frame->set_title(nullptr);
        ask(failure_text("Could not load the document", path, load_problem()).c_str(), DOC_MSB_FAILURE);
        return false;
    }
    doc_name.set(path);
    if (frame) frame->set_title(doc_name.c_str());
    return true;
}
