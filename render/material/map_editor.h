#pragma once
// The map editor window as the submap it shows sees it; the editors
// implement it.

class map_editor_c {
public:
    virtual ~map_editor_c() = default;
    // Renders the shown submap again (render_submap_preview) and updates
    // the editor's labels.
    virtual void update_preview() = 0;
};
