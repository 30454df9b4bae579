/*
 * Implements the thumbnail folder browser. refresh reads the base or current folder from the
 * parameter block and passes it to pool.scan. scan clears the items and records, writes the folder
 * back into the block, and adds a folder item per subfolder. It then calls the owner's
 * on_scan_file for each file, which adds the item through add_file. Records live in a std::list
 * whose element addresses are stored as item user data. Double clicks on folders push the current
 * folder onto history before rescanning, and ".." pops it. A new base chosen in the panel reaches
 * pn_browse_thumblist_c, which rescans from the base and tells the owner.
 */
#include "ui/folder_browser.h"

#include <cstdio>
#include <cstring>

#include "foundation/files.h"
#include "foundation/path.h"
#include "foundation/vfile.h"
#include "ui/assets.h"
#include "ui/layout_list.h"
#include "ui/theme.h"
#include "ui/wnd_calls.h"

namespace {

constexpr int32_t thumb_spacing = 3;
constexpr int32_t max_path_chars = 1023;

// The folder picture: alpha-blended over theme colour 1, blue first.
img_c make_folder_picture() {
    img_c picture;
    vfile_c file;
    // The vfile reads the embedded bytes in place and is marked as not owning them.
    file.create("folder.tga", embedded_folder.size, const_cast<uint8_t*>(embedded_folder.data), 0);
    file.owns_buffer = false;
    img_c decoded;
    // Each failure returns an empty picture, and scan tries again on its next call because it
    // checks for a null buffer.
    if (!decoded.load_memory(file, 0, -1)) return picture;
    if (decoded.format != OZMSDK_IMG_FORMAT_RGBA8 && !decoded.convert(OZMSDK_IMG_FORMAT_RGBA8)) return picture;
    // Swapping channels 0 and 2 gives the blue-first order that the 24-bit drawing uses, and the
    // background below follows the same order.
    decoded.swap(0, 2);
    if (!picture.create(decoded.width, decoded.height, OZMSDK_IMG_FORMAT_RGB8)) return picture;
    const int32_t background[3] = {theme_color_b(1), theme_color_g(1), theme_color_r(1)};
    for (int32_t i = 0; i < decoded.width * decoded.height; i++) {
        const uint8_t* in = decoded.buffer + 4 * i;
        uint8_t* out = picture.buffer + 3 * i;
        int32_t a = in[3];
        // A plain alpha blend with integer division. For a = 128, background 200 and image 0, the
        // channel is 200 * 127 / 255, which gives 99.
        for (int32_t c = 0; c < 3; c++) out[c] = uint8_t((background[c] * (255 - a) + in[c] * a) / 255);
    }
    return picture;
}

std::string normalised(std::string path) {
    path_to_active_os(path.data());
    // The string is trimmed to its C-string length in case the in-place conversion left its
    // terminator earlier.
    path.resize(std::strlen(path.c_str()));
    return path;
}

std::vector<std::string> listed(const std::string& pattern, bool directories) {
    std::vector<std::string> names;
    // Each node's data points to a char pointer, and the flag selects folders or files. The names
    // are copied into strings before the list is freed.
    list_c* found = dir_list(pattern.c_str(), directories);
    for (list_node_t* node = found->first; node; node = node->next)
        names.emplace_back(*static_cast<const char**>(node->data));
    str_list_free(found);
    return names;
}

}  // namespace

std::string browse_value_text(const pvalue_c& value) {
    switch (value.value.type()) {
    case PDATA_INT: return std::to_string(value.value.get_int());
    case PDATA_FLOAT: {
        char text[64];
        std::snprintf(text, sizeof text, "%.5f", double(value.value.get_float()));
        std::string out = text;
        // "%.5f" turns 2.5 into "2.50000" and then "2.5", and 2.0 into "2." with the point kept.
        // The check for a point keeps zeros that belong to the integer part.
        if (out.find('.') != std::string::npos) {
            while (!out.empty() && out.back() == '0') out.pop_back();
        }
        return out;
    }
    case PDATA_STRING: return value.value.text();
    default: return {};
    }
}

win32_browse_pool_c::win32_browse_pool_c(win32_browse_thumblist_c* browser, int32_t thumb_size, bool hide)
    : win32_thumblist_c(thumb_size, thumb_size, thumb_spacing), owner(browser), hide_folders(hide) {}

void win32_browse_pool_c::add_record(int32_t kind, const std::string& name, const std::string& caption,
                                     const img_c& image, int32_t drag_kind) {
    // The record's address in the list becomes the item's user data. std::list keeps that address
    // valid while more records are pushed.
    records.push_back({kind, name});
    add(false, caption.c_str(), image, int64_t(reinterpret_cast<intptr_t>(&records.back())), drag_kind, true);
}

void win32_browse_pool_c::scan(const char* folder) {
    // The items go before their records, so no item is left pointing at a freed record.
    remove_all(false);
    records.clear();
    current_folder = normalised(folder ? folder : "");
    std::string pattern = normalised(current_folder + "\\*.*");
    pblock_c& block = owner->block;
    block.set_text(BROWSE_VALUE_CURRENT, current_folder.c_str());
    block.refresh_control(BROWSE_VALUE_CURRENT);
    if (!hide_folders) {
        if (!folder_picture.buffer) folder_picture = make_folder_picture();
        // This compares against the block text as typed, not normalised, so a base written with
        // slashes never matches and still offers "..".
        bool at_base = current_folder == block.text(BROWSE_VALUE_FOLDER);
        for (const std::string& name : listed(pattern, true)) {
            if (name == "." || (name == ".." && at_base)) continue;
            add_record(BROWSE_ENTRY_FOLDER, name, name, folder_picture, 0);
        }
    }
    std::vector<std::string> files = listed(pattern, false);
    win32_progress_c& bar = owner->progress;
    // The position is n before file n and the count at the end: with two files the bar goes 0, 1,
    // then 2.
    bar.set_range(int32_t(files.size()));
    for (size_t n = 0; n < files.size(); n++) {
        std::string path = current_folder + "\\" + files[n];
        // The derived browser is expected to make the thumbnail and call add_file, which reads
        // owner->block, so the block must already hold the base folder.
        owner->on_scan_file(path.c_str());
        bar.set_pos(int32_t(n));
    }
    bar.set_pos(int32_t(files.size()));
    // Scrollbars and repaint wait until every item is in, so one invalidation covers the whole
    // scan.
    update_scrollbars();
    win32_invalidate(hwnd);
}

void win32_browse_pool_c::add_file(const img_c& image, const char* path, int32_t kind) {
    // The path is cut to 1023 characters, and the part after the base folder's length is kept by
    // character count. A base of "C:\lib\" and a path of "C:\lib\alpha\inner.lxm" give
    // "alpha\inner.lxm". A path no longer than the base gives an empty name.
    std::string full = normalised(std::string(path ? path : "").substr(0, max_path_chars));
    size_t base_length = std::strlen(owner->block.text(BROWSE_VALUE_FOLDER));
    std::string relative = base_length < full.size() ? full.substr(base_length) : std::string();
    add_record(BROWSE_ENTRY_FILE, relative, path_get_title(relative.c_str()).c_str(), image, kind);
}

void win32_browse_pool_c::on_click(thumblist_item_t* item) { owner->on_click_item(item); }

void win32_browse_pool_c::on_dblclk(thumblist_item_t* item) {
    const browse_record_t* record = record_of(item);
    if (!record) return;
    if (record->kind == BROWSE_ENTRY_FILE) {
        owner->on_open_file(item);
        return;
    }
    // Scanning frees the item and its record.
    if (record->name == "..") {
        // ".." goes back through history, not to the parent folder, so with an empty history it
        // does nothing. The target is copied before scan because scan destroys this record.
        if (history.empty()) return;
        std::string back = history.back();
        history.pop_back();
        scan(back.c_str());
        return;
    }
    // The next path is built and history is pushed before the rescan, which frees the record.
    std::string next = current_folder + "\\" + record->name;
    history.push_back(current_folder);
    scan(next.c_str());
}

void pn_browse_thumblist_c::notify(pblock_c* block, int32_t id) {
    // It rescans from the base first, so on_base_folder sees the pool already filled for the new
    // folder.
    owner->refresh(true);
    if (const pvalue_c* value = block->value(id)) owner->on_base_folder(browse_value_text(*value).c_str());
}

win32_browse_thumblist_c::win32_browse_thumblist_c(const char* text, bool hide_folders, int32_t thumb_size)
    : description(text ? text : ""), pool(this, thumb_size, hide_folders) {
    // Only the base folder has the notifier as listener. Both values start from the same default,
    // which create replaces with its base_folder argument.
    block.create("params", description.c_str(), this,
                 {PBLOCK_TAG_BEGIN,
                  BROWSE_VALUE_FOLDER, "Folder", "Base browser folder", PDATA_STRING,
                      PBLOCK_TAG_CTRL, PBLOCK_CTRL_PICK_FOLDER, -1, PBLOCK_CTRL_TEXT, -1,
                      PBLOCK_TAG_DEFAULT, "e:\\vrdata\\", PBLOCK_TAG_LISTENER, &notifier, PBLOCK_TAG_END,
                  BROWSE_VALUE_CURRENT, "Current", "Current folder", PDATA_STRING,
                      PBLOCK_TAG_CTRL, PBLOCK_CTRL_TEXT, -1,
                      PBLOCK_TAG_DEFAULT, "e:\\vrdata\\", PBLOCK_TAG_END,
                  PBLOCK_TAG_END});
}

win32_browse_thumblist_c::~win32_browse_thumblist_c() = default;

bool win32_browse_thumblist_c::create(HINSTANCE instance, HWND parent, const char* base_folder) {
    // The base is stored before the window exists, so the refresh at the end of create scans it.
    block.set_text(BROWSE_VALUE_FOLDER, base_folder ? base_folder : "");
    block.refresh_control(BROWSE_VALUE_FOLDER);
    if (!win32_wnd_c::create(instance, parent, "", OZMSDK_WND_CHILD)) return false;
    panel.create(instance, hwnd, &block, 0);
    pool.create(instance, hwnd, 0);
    progress.create(instance, hwnd, 100);
    // From top to bottom: the panel at its inner height, a 2-pixel gap, the pool (the only entry
    // without WIN32_LAYOUT_FIXED_HEIGHT), another 2-pixel gap, and an 8-pixel progress bar.
    auto* column = new win32_vlist_c;
    column->add(panel.hwnd, WIN32_LAYOUT_FIXED_HEIGHT, 0, 0, panel.inner_h, 0, 0, 0);
    column->add(nullptr, WIN32_LAYOUT_FIXED_HEIGHT, 0, 0, 2, 0, 0, 0);
    column->add(pool.hwnd, 0, 0, 0, 0, 50, 0, 0);
    column->add(nullptr, WIN32_LAYOUT_FIXED_HEIGHT, 0, 0, 2, 0, 0, 0);
    column->add(progress.hwnd, WIN32_LAYOUT_FIXED_HEIGHT, 0, 0, 8, 0, 0, 0);
    attach(column);
    refresh(true);
    for (HWND child : {panel.hwnd, pool.hwnd, progress.hwnd}) win32_show(child, 1);
    return true;
}

void win32_browse_thumblist_c::refresh(bool from_base) {
    // A missing value scans an empty folder name.
    const pvalue_c* value = block.value(from_base ? BROWSE_VALUE_FOLDER : BROWSE_VALUE_CURRENT);
    pool.scan(value ? browse_value_text(*value).c_str() : "");
}

void win32_browse_thumblist_c::wm_enable(bool enabled) {
    // Enabling or disabling reaches the panel and the pool, but the progress bar is left as it is.
    panel.enable(enabled, 0);
    win32_enable(pool.hwnd, enabled);
}
