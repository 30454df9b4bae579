#pragma once
// A browser of a folder as a grid of thumbnails: a panel with the base
// folder and the current folder above, the thumbnails, and a thin progress
// bar that fills while a folder is scanned. Double clicks walk into
// subfolders and back through ".." (back to where the user came from, never
// above the base folder); files are shown and opened by the derived class.

#include <cstdint>
#include <list>
#include <string>
#include <vector>

#include "foundation/image/img.h"
#include "ui/pblock/pblock.h"
#include "ui/pblock/pnotifier.h"
#include "ui/pblock_panel.h"
#include "ui/progress.h"
#include "ui/thumblist.h"

class win32_browse_thumblist_c;

enum BROWSE_ENTRY : int32_t {
    BROWSE_ENTRY_FILE = 0,
    BROWSE_ENTRY_FOLDER = 1,
};

// What a thumbnail stands for; the item's user data points to it.
struct browse_record_t {
    int32_t kind;      // BROWSE_ENTRY
    std::string name;  // a folder's name, or a file's path relative to the base folder
};

class win32_browse_pool_c : public win32_thumblist_c {
public:
    win32_browse_pool_c(win32_browse_thumblist_c* browser, int32_t thumb_size, bool hide);

    // Replaces the content by the subfolders (unless hidden) and the files
    // of the folder; a folder that cannot be listed leaves the pool empty.
    void scan(const char* folder);
    // A file item for the derived browser's on_scan_file; kind is its drag kind.
    void add_file(const img_c& image, const char* path, int32_t kind);

    void on_click(thumblist_item_t* item) override;
    void on_dblclk(thumblist_item_t* item) override;

    static const browse_record_t* record_of(const thumblist_item_t* item) {
        return reinterpret_cast<const browse_record_t*>(item->user_data);
    }

    win32_browse_thumblist_c* owner;
    std::string current_folder;
    std::list<browse_record_t> records;  // stable addresses for the items
    std::vector<std::string> history;     // folders left by walking into a subfolder
    uint8_t hide_folders;
    img_c folder_picture;  // RGB8 in drawing order, over theme colour 1

private:
    void add_record(int32_t kind, const std::string& name, const std::string& caption, const img_c& image,
                    int32_t drag_kind);
};

class pn_browse_thumblist_c : public pnotifier_c {
public:
    explicit pn_browse_thumblist_c(win32_browse_thumblist_c* browser) : owner(browser) {}
    // The base folder changed: rescan from it, then tell the owner.
    void notify(pblock_c* block, int32_t id) override;

    win32_browse_thumblist_c* owner;
};

enum BROWSE_VALUE : int32_t {
    BROWSE_VALUE_FOLDER = 0,   // the base folder
    BROWSE_VALUE_CURRENT = 1,  // the folder shown
};

class win32_browse_thumblist_c : public win32_wnd_c {
public:
    win32_browse_thumblist_c(const char* description, bool hide_folders, int32_t thumb_size);
    ~win32_browse_thumblist_c() override;

    // Creates the browser inside parent and scans the base folder.
    bool create(HINSTANCE instance, HWND parent, const char* base_folder);
    // Scans the base folder, or else the current one again.
    void refresh(bool from_base);

    void wm_enable(bool enabled) override;

    // Once per file while a folder is scanned: make its thumbnail and add it
    // with add_file.
    virtual void on_scan_file(const char* path) = 0;
    virtual void on_base_folder(const char* folder) = 0;
    virtual void on_open_file(thumblist_item_t* item) = 0;
    virtual void on_click_item(thumblist_item_t* item) = 0;

    std::string description;
    pn_browse_thumblist_c notifier{this};
    pblock_c block;
    win32_automation_c panel;
    win32_browse_pool_c pool;
    win32_progress_c progress;
};

// A value read as a folder: ints "%d", floats "%.5f" without trailing
// zeros (the point stays), texts as they are.
std::string browse_value_text(const pvalue_c& value);
