#pragma once
// A parameter block built one value at a time: named, typed values with
// defaults, limits and a control kind, laid out in rows, shown in an
// automation panel and saved as an inic group named after the block with
// "Def". Values are addressed by their id, the position in the block
// (0 .. nv() - 1); an id outside that range is ignored by the setters and
// reads as 0 or an empty text.
//
// Names, descriptions, units and combo entries are kept as the caller's
// pointers and must outlive the block; row labels and texts are copied.

#include <cstdio>

#include "ozmsdk_wrapper.h"

class OZMSDK_API ozmsdk_pblock_c : public ozmsdk_wrapper_c {
public:
    ozmsdk_pblock_c();
    ozmsdk_pblock_c(const char* name, const char* description, void* owner);
    ~ozmsdk_pblock_c() override;
    ozmsdk_pblock_c(const ozmsdk_pblock_c&) = delete;
    ozmsdk_pblock_c& operator=(const ozmsdk_pblock_c&) = delete;

    // Names the block and closes any open row.
    void create(const char* name, const char* description, void* owner);
    void destroy();  // every value and row goes; the block stays usable
    // A deep copy of the other block.
    bool clone(ozmsdk_pblock_c* other);
    int nv();
    int nr();

    // Values added between begin_row and end_row share one row; any other
    // value sits on a row of its own.
    void begin_row();
    void end_row();

    // Each returns the id of the (first) value it added. The values hold
    // 0, 0.0 or an empty text until reset gives them their defaults.
    int add_check(const char* name, const char* description, bool def);
    int add_combo(const char* name, const char* description, int def, int count, const char** entries);
    // The default's double quotes become "_"; editable gives an edit box,
    // otherwise a read-only text.
    int add_string(const char* name, const char* description, const char* def, bool editable);
    int add_spinner(const char* name, const char* description, float def, float min, float max, float step);
    int add_spinner(const char* name, const char* description, int def, int min, int max, int step);
    int add_slider(const char* name, const char* description, int def, int min, int max, int step);
    // A check box and a number on one row labelled with the number's name;
    // the check's id is returned, the number's is one more.
    int add_c_spinner(const char* check_name, const char* check_description, bool check_def, const char* name,
                      const char* description, float def, float min, float max, float step);
    int add_c_spinner(const char* check_name, const char* check_description, bool check_def, const char* name,
                      const char* description, int def, int min, int max, int step);
    int add_c_slider(const char* check_name, const char* check_description, bool check_def, const char* name,
                     const char* description, int def, int min, int max, int step);

    void reset();  // every value to its default
    void set_units(int id, const char* text);
    // Stored converted to the value's type (a float truncated toward zero
    // for an int, "%d" or "%.5f" for a text), then shown by a panel that
    // shows the block.
    void set_int(int id, int n);
    void set_float(int id, float x);
    void set_bool(int id, bool b);
    void set_string(int id, const char* text);
    int get_int(int id);
    float get_float(int id);
    bool get_bool(int id);
    // "%d", a float with its trailing zeros cut to one decimal (2.5, 3.0),
    // or the text, copied into out (out_size bytes); false when cut.
    bool get_string(int id, char* out, int out_size);

    // The group at indent into an open text file: only the values that
    // differ from their defaults (every value with all), nothing at all
    // when there is none; true when something was written.
    bool save_inic(FILE* file, const char* indent, bool all);
    // The same into a new text file; false when it cannot be written.
    bool save_inic(const char* path, bool all);
    // From the block's group at the top of an inic file, or in a group node
    // of an ozmsdk_inic_c tree; a value missing from the group takes its
    // default. False, changing nothing, without the group.
    bool load_inic(const char* path);
    bool load_inic(void* group);

private:
    void* row;  // the row begin_row opened, null between rows
};
