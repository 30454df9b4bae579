#pragma once
// Base of objects that keep their settings in several parameter blocks
// (materials, layers, submaps, cameras ...): up to ten blocks, the panels
// that show them, and a unique id.

#include <cstdint>
#include <cstdio>

#include "ui/pblock/cuid.h"
#include "ui/pblock/pblock.h"
#include "ui/pblock/pblock_ui.h"

class inic_group_c;

class pblocky_c : public cuid_c {
public:
    static constexpr int32_t max_blocks = 10;
    static constexpr int32_t panel_slots = 4;

    pblocky_c() = default;
    ~pblocky_c() override;  // deletes the panels that exist

    virtual int32_t block_count() const = 0;  // blocks in use, at most 10
    // The text written after "type" in the object's group.
    virtual const char* type_name(int32_t type_id) const = 0;
    virtual int32_t type_id() const = 0;
    // Recomputes derived state after settings changed.
    virtual void update() = 0;

    void reset();
    // Values of another object of the same class, block by block.
    void copy_values(const pblocky_c& other);

    // The object group: name, "{", TAB "type" and the type name, an empty
    // line, then the groups of the blocks in use one TAB deeper, an empty
    // line after each written one but the last block. With close set, "}"
    // and an empty line follow; otherwise the caller writes nested groups
    // and the brace itself.
    bool save_inic(std::FILE* file, const char* group_name, const char* indent, bool close) const;
    // Each block in use from its own group inside group. The "type" line is
    // for the file readers that choose the class.
    bool load_inic(const inic_group_c* group);

    // Panels that show the blocks, one per slot, and one automation panel
    // per block; made by the toolkit, owned here.
    ppanel_c* panels[panel_slots] = {};
    ppanel_c* automation[max_blocks] = {};
    pblock_c blocks[max_blocks];

private:
    int32_t blocks_in_use() const;  // block_count kept inside 0..10
};
