#pragma once
// One parameter of a block: its content and default, and everything needed
// to check, edit, save and show it. Names, units, descriptions, list texts
// and captions are literals of the definitions and are not owned.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "ui/pblock/pdata.h"

class inic_group_c;
class pblock_c;
class pcustom_c;
class pexplorer_c;
class pnotifier_c;

enum PBLOCK_CTRL : int32_t {
    PBLOCK_CTRL_NONE = 0,
    PBLOCK_CTRL_EDIT = 1,
    PBLOCK_CTRL_CHECK = 2,
    PBLOCK_CTRL_COMBO = 3,  // one entry per list text
    PBLOCK_CTRL_TEXT = 4,   // read-only
    PBLOCK_CTRL_SLIDER = 5,
    PBLOCK_CTRL_BUTTON = 6,
    PBLOCK_CTRL_PICK_FOLDER = 7,
    PBLOCK_CTRL_PICK_OPEN = 8,
    PBLOCK_CTRL_PICK_SAVE = 9,
    PBLOCK_CTRL_SPINNER = 10,
    PBLOCK_CTRL_CUSTOM = 11,  // the custom handler's editor
};

class pvalue_c {
public:
    explicit pvalue_c(int32_t id);
    // Deep: holders and custom data are new, texts of the definition shared.
    pvalue_c(const pvalue_c& source);
    pvalue_c& operator=(const pvalue_c&) = delete;
    virtual ~pvalue_c();

    // Content = default, then ints and floats clamped into the range.
    void reset();
    // Tells the listener, then turns the linked value on (without telling
    // its listener) and refreshes its controls, then the process's change
    // hook (pchange.h).
    void notify_changed(pblock_c* block);
    // The same without the change hook: for a press that changes nothing
    // by itself, or changes reported where they were made.
    void notify_listener(pblock_c* block);

    void alloc_combo_entries(int32_t n);  // n null entries
    void set_combo_entry(int32_t i, const char* text);
    int32_t combo_count() const { return int32_t(list_texts.size()); }

    bool has_range() const { return min && max; }
    // The content kept inside the range and, for a combo, inside its
    // entries. Files are loaded without clamping, so every use of a value
    // as an index, count or size goes through these.
    int32_t limited_int() const;
    float limited_float() const;

    // Exact comparison after converting the default to the content's type.
    bool is_default() const;
    // Whether save_inic writes anything: custom values always, holders
    // without content never, others when forced or not at their default.
    bool writes(bool force) const;
    // The value's line (or the handler's text and a line feed) at indent.
    void save_inic(std::FILE* file, const char* indent, bool force) const;
    // From the first statement keyed like the value; a missing statement
    // restores the default. Never clamps.
    void load_inic(const inic_group_c* group);

    int32_t id;
    const char* name = nullptr;
    const char* units = nullptr;
    const char* description = nullptr;
    pdata_c value;
    pdata_c def;
    std::unique_ptr<pdata_c> min;
    std::unique_ptr<pdata_c> max;
    std::unique_ptr<pdata_c> step;  // null: spinners step by 1
    pnotifier_c* listener = nullptr;
    const pcustom_c* custom = nullptr;
    void* custom_data = nullptr;  // owned through custom
    int32_t width = 0;  // pixels of the control column; 0 shares the row
    int32_t link = -1;  // position of the value turned on by a change
    int32_t mask = 0;
    PBLOCK_CTRL ctrl = PBLOCK_CTRL_NONE;
    PBLOCK_CTRL companion = PBLOCK_CTRL_NONE;  // paired edit box or text
    int32_t ctrl_id = -1;
    int32_t companion_id = -1;
    const pexplorer_c* explorer = nullptr;
    const wchar_t* caption = nullptr;
    std::vector<const char*> list_texts;
};
