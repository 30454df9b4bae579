#pragma once
// Base of every drawable object of the real-time engine (entities, the
// scene, the sky box, terrain and ocean): built on demand, rebuilt after it
// is marked dirty. The base bodies draw nothing and build without fault.

class ozm_engine_c;

class ozm_renderable_c {
public:
    ozm_renderable_c() = default;
    ozm_renderable_c(const ozm_renderable_c&) = delete;
    ozm_renderable_c& operator=(const ozm_renderable_c&) = delete;
    virtual ~ozm_renderable_c() = default;

    virtual void render(ozm_engine_c* engine, int pass);
    virtual void render_helper(ozm_engine_c* engine, int value);
    virtual bool build(ozm_engine_c* engine);
    virtual bool release(ozm_engine_c* engine);

    // When dirty: release if built, build, clear dirty.
    void update(ozm_engine_c* engine);
    // update, then render when built; a failed build leaves the object
    // undrawn until marked dirty.
    void draw(ozm_engine_c* engine, int pass);
    void set_dirty() { dirty = true; }

    bool built = false;
    bool dirty = true;
};
