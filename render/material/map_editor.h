#pragma once
// The map editor window as the submap it shows sees it; the editors
// implement it.

class map_editor_c {
public:
    virtual ~map_editor_c() = default;
    // Renders the shown submap again (render_submap_preview) and updates
    // the editor's labels.
    virtual void update_preview() = 0;
    // A file picked for the shown bitmap was refused (path and image stay as
    // they were); reasons holds one line per cause.
    virtual void refuse_image(const char* path, const char* reasons) = 0;
};
