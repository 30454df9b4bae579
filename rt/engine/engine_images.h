#pragma once
// The images the engine's textures are made from: the font atlas and the
// entity icon sheet decoded from the TGA files built into the library, and
// the UV grid, which is computed.

class img_c;

// The 512 x 512 RGB8 UV-grid picture: 8 x 8 squares of 64 pixels in
// alternating light and dark tints whose hue runs with u and v, a dark line
// round every square and a light one through its middle, so that both the
// direction and the stretch of a mapping can be read from it.
void engine_uvgrid(img_c& image);
// Font (256 x 256, RGBA8), entity sheet (256 x 256, RGBA8) and UV grid;
// false when an embedded file cannot be decoded.
bool engine_load_images(img_c& font, img_c& entities, img_c& uvgrid);
