#pragma once
// The values the material editors' media pools hold, by address, so that a
// row takes a dropped pool item only while the pool that holds it lives.

struct spectrum_value_t;
class lvx_map_c;

// The live pool colour or map at the address, or null; nothing is read
// through the address.
const spectrum_value_t* media_pool_color_live(const void* address);
const lvx_map_c* media_pool_map_live(const void* address);
