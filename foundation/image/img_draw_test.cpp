/*
 * Tests the drawing routines by drawing into small RGB8 images and comparing them with pictures
 * built by picture, one character per pixel. Most tests start from white, draw one shape and
 * compare whole pictures or selected rows, so the expected strings read as the image itself, top
 * row first.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/image/img.h"
#include "foundation/image/img_test_util.h"

namespace {

// One character per pixel: '.' white, 'R' red, 'Y' yellow, '#' black,
// 'a' / 'b' the checker colours, '?' anything else.
std::vector<std::string> picture(const img_c& image) {
    // Only the first three bytes of each pixel are compared, and the first colour in the chain
    // that matches decides the character.
    std::vector<std::string> rows;
    for (int32_t y = 0; y < image.height; y++) {
        std::string row;
        for (int32_t x = 0; x < image.width; x++) {
            const uint8_t* p = image.pixel_at(x, y);
            auto is = [&](const rgb8_t& c) { return p[0] == c.r && p[1] == c.g && p[2] == c.b; };
            row += is(img_white) ? '.' : is(img_red) ? 'R' : is(img_yellow) ? 'Y' : is(img_black) ? '#'
                 : is(img_cyan) ? 'a' : is(img_magenta) ? 'b' : '?';
        }
        rows.push_back(row);
    }
    return rows;
}

img_c white(int32_t w, int32_t h) {
    // Makes a single-level 2D RGB8 image painted white, so any drawn pixel shows as something
    // other than '.'.
    img_c image(w, h, OZMSDK_IMG_FORMAT_RGB8, 1, 1, nullptr);
    image.fill(&img_white);
    return image;
}

}  // namespace

TEST(ImgDraw, Placeholder) {
    const std::vector<std::string> expected = {
        "................................",
        "................................",
        "................R...............",
        "...........RRRRRRRRRRR..........",
        ".........RRRRRRRRRRRRRRR........",
        "........RRRRRRRRRRRRRRRRR.......",
        ".......RRRRRRRRRRRRRRRRRRR......",
        "......RRRRRRRRRRRRRRRRRRRRR.....",
        ".....RRRYYYYRRRRRRRRYYYYRRRR....",
        "....RRRRYYYYRRRRRRRRYYYYRRRRR...",
        "....RRRRRYYYYRRRRRRYYYYRRRRRR...",
        "...RRRRRRRYYYYRRRRYYYYRRRRRRRR..",
        "...RRRRRRRRYYYYRRYYYYRRRRRRRRR..",
        "...RRRRRRRRYYYYRRYYYYRRRRRRRRR..",
        "...RRRRRRRRRYYYYYYYYRRRRRRRRRR..",
        "...RRRRRRRRRRYYYYYYRRRRRRRRRRR..",
        "..RRRRRRRRRRRRYYYYRRRRRRRRRRRRR.",
        "...RRRRRRRRRRRYYYYRRRRRRRRRRRR..",
        "...RRRRRRRRRRYYYYYYRRRRRRRRRRR..",
        "...RRRRRRRRRYYYYYYYYRRRRRRRRRR..",
        "...RRRRRRRRYYYYRRYYYYRRRRRRRRR..",
        "...RRRRRRRRYYYYRRYYYYRRRRRRRRR..",
        "....RRRRRRYYYYRRRRYYYYRRRRRRR...",
        "....RRRRRYYYYRRRRRRYYYYRRRRRR...",
        ".....RRRYYYYRRRRRRRRYYYYRRRR....",
        "......RRRRRRRRRRRRRRRRRRRRR.....",
        ".......RRRRRRRRRRRRRRRRRRR......",
        "........RRRRRRRRRRRRRRRRR.......",
        ".........RRRRRRRRRRRRRRR........",
        "...........RRRRRRRRRRR..........",
        "................R...............",
        "................................",
    };
    // Starting from an RGBA16 pattern shows that create_placeholder replaces the format, depth and
    // mip count rather than drawing into the old image.
    img_c image = img_pattern(3, 3, OZMSDK_IMG_FORMAT_RGBA16);
    image.create_placeholder();
    EXPECT_EQ(image.format, OZMSDK_IMG_FORMAT_RGB8);
    EXPECT_EQ(image.depth, 1);
    EXPECT_EQ(image.mip_count, 1);
    EXPECT_EQ(picture(image), expected);
}

TEST(ImgDraw, TextInTheBuiltInFont) {
    img_c image = white(12, 5);
    image.draw_text(0, 0, "A1", &img_black, false);
    // 'A' fills columns 0–4, column 5 is the gap, and '1' occupies columns 6–10.
    const std::vector<std::string> upright = {
        "#####...#...", "#...#..##...", "#####...#...", "#...#...#...", "#...#..###..",
    };
    EXPECT_EQ(picture(image), upright);

    img_c mirrored = white(12, 5);
    mirrored.draw_text(0, 0, "A1", &img_black, true);
    // Mirroring changes only the order of the rows.
    EXPECT_EQ(picture(mirrored), std::vector<std::string>(upright.rbegin(), upright.rend()));

    // Lower case has no glyphs but still advances; bits above 4 are not drawn.
    img_c other = white(24, 5);
    // Four characters at 6 columns each fill the 24 columns exactly; the blank first cell is the
    // lower-case 'a'.
    other.draw_text(0, 0, "a[]\xBA", &img_black, false);
    EXPECT_EQ(picture(other), (std::vector<std::string>{
                                  "........###.###....###..",
                                  "........#.....#...#...#.",
                                  "........#.....#....###..",
                                  "........#.....#.........",
                                  "........###.###.........",
                              }));
}

TEST(ImgDraw, Discs) {
    img_c image = white(32, 32);
    image.fill_circle(16, 16, 29, &img_red);
    std::vector<std::string> rows = picture(image);
    // Diameter 29 gives radius 14, so the disc covers rows and columns 2 to 30 around 16: one
    // pixel at the top, 29 across the middle and nothing on rows 1 and 31.
    EXPECT_EQ(rows[2], std::string(16, '.') + "R" + std::string(15, '.'));
    EXPECT_EQ(rows[16], ".." + std::string(29, 'R') + ".");
    EXPECT_EQ(rows[1], std::string(32, '.'));
    EXPECT_EQ(rows[31], std::string(32, '.'));

    img_c dot = white(3, 3);
    dot.fill_circle(1, 1, 1, &img_red);
    // Diameter 1 gives radius 0, a single pixel.
    EXPECT_EQ(picture(dot), (std::vector<std::string>{"...", ".R.", "..."}));

    img_c even = white(5, 5);
    even.fill_circle(2, 2, 4, &img_red);  // one pixel shorter on the right and bottom
    EXPECT_EQ(picture(even), (std::vector<std::string>{"..R..", ".RRR.", "RRRR.", ".RRR.", "....."}));

    img_c huge = white(4, 4);
    // Offsets are clamped to the image, so only 16 pixels are tested, and the squared radius of
    // 10^9 still fits in int64.
    huge.fill_circle(2, 2, 2000000000, &img_red);  // covers everything, quickly
    EXPECT_EQ(picture(huge), std::vector<std::string>(4, "RRRR"));
}

TEST(ImgDraw, LinesClipAndTakeABrush) {
    img_c image = white(10, 10);
    // Clipped to the image, the line fills row 5 from edge to edge.
    image.draw_line(-10, 5, 20, 5, &img_black, 1);
    std::vector<std::string> rows = picture(image);
    for (int y = 0; y < 10; y++) EXPECT_EQ(rows[size_t(y)], std::string(10, y == 5 ? '#' : '.')) << y;

    img_c outside = white(10, 10);
    // This line's clipped parameter range is empty, so nothing is drawn.
    outside.draw_line(-10, -5, -1, -20, &img_black, 1);
    // This line survives clipping, because a vertical line is not narrowed on x, but every brush
    // pixel lies at x 18–22, past the edge, and put drops them.
    outside.draw_line(20, 0, 20, 9, &img_black, 3);
    EXPECT_EQ(picture(outside), std::vector<std::string>(10, std::string(10, '.')));

    img_c diagonal = white(10, 10);
    // Clipping trims both ends back to the image, leaving the main diagonal.
    diagonal.draw_line(-5, -5, 14, 14, &img_black, 1);
    rows = picture(diagonal);
    for (int y = 0; y < 10; y++) {
        std::string row(10, '.');
        row[size_t(y)] = '#';
        EXPECT_EQ(rows[size_t(y)], row) << y;
    }

    img_c brush = white(8, 8);
    // A zero-length line stamps one width-2 brush: a 3×3 block over columns and rows 4–6.
    brush.draw_line(5, 5, 5, 5, &img_black, 2);
    rows = picture(brush);
    EXPECT_EQ(rows[3], "........");
    EXPECT_EQ(rows[4], "....###.");
    EXPECT_EQ(rows[6], "....###.");
    EXPECT_EQ(rows[7], "........");
}

TEST(ImgDraw, SteepLinesStepAlongY) {
    img_c down = white(6, 10);
    down.draw_line(2, 0, 4, 9, &img_black, 1);
    img_c up = white(6, 10);
    up.draw_line(4, 9, 2, 0, &img_black, 1);
    std::vector<std::string> rows = picture(down);
    EXPECT_EQ(rows, picture(up));
    // Column x = 2 + (y × 2) / 9 with truncation: y 4 → 2, y 5 → 3, y 9 → 4, whichever end the
    // line starts from.
    EXPECT_EQ(rows[4], "..#...");
    EXPECT_EQ(rows[5], "...#..");
    EXPECT_EQ(rows[8], "...#..");
    EXPECT_EQ(rows[9], "....#.");
}

TEST(ImgDraw, Triangles) {
    img_c image = white(8, 8);
    // Sorted to (0,0), (6,6), (0,6): rows 0–5 run from x 0 to x y, row 6 is the flat bottom edge
    // from 0 to 6, and row 7 stays white.
    image.fill_triangle(0, 0, 6, 6, 0, 6, &img_black);
    EXPECT_EQ(picture(image), (std::vector<std::string>{"#.......", "##......", "###.....", "####....", "#####...",
                                                       "######..", "#######.", "........"}));

    img_c flat = white(8, 5);
    flat.fill_triangle(2, 3, 7, 3, 0, 3, &img_black);  // the third x is not used
    EXPECT_EQ(picture(flat)[3], "..######");

    img_c huge = white(4, 4);
    // Corners two billion pixels away only bound the rows walked, and each row's span is clipped
    // before filling.
    huge.fill_triangle(-2000000000, -2000000000, 2000000000, 0, 0, 2000000000, &img_black);
    EXPECT_EQ(picture(huge)[2], "####");
}

TEST(ImgDraw, FillsAndDots) {
    img_c checker(16, 16, OZMSDK_IMG_FORMAT_RGB8, 1, 1, nullptr);
    checker.fill_checker(&img_cyan, &img_magenta, 8);
    std::vector<std::string> rows = picture(checker);
    // With cell 8, the left cell of row 0 has even parity and takes color_b ('b') and the right
    // one color_a; row 15 is the reverse.
    EXPECT_EQ(rows[0], std::string(8, 'b') + std::string(8, 'a'));
    EXPECT_EQ(rows[15], std::string(8, 'a') + std::string(8, 'b'));

    img_c rect = white(4, 4);
    const int32_t box[4] = {-3, 2, 1, 100};
    rect.fill_rect(box, &img_black);
    // The box's columns -3..1 and rows 2..100 clip to columns 0–1 and rows 2–3.
    EXPECT_EQ(picture(rect), (std::vector<std::string>{"....", "....", "##..", "##.."}));

    const int32_t origin[2] = {10, 20}, x_axis[2] = {2, 0}, y_axis[2] = {0, -3}, z_axis[2] = {1, 1};
    const float point[3] = {1.5f, 2.0f, -4.0f};
    int32_t screen[2];
    img_c::project_point(origin, x_axis, y_axis, z_axis, point, screen);
    // x = 10 + 2 × 1.5 + 0 × 2 + 1 × -4 = 9 and y = 20 + 0 × 1.5 - 3 × 2 + 1 × -4 = 10.
    EXPECT_EQ(screen[0], 9);
    EXPECT_EQ(screen[1], 10);
    img_c dots = white(14, 14);
    dots.draw_projected_dot(origin, x_axis, y_axis, z_axis, point, 2, &img_black);
    rows = picture(dots);
    EXPECT_EQ(rows[8], "..............");
    // Size 2 starts one pixel back from the projected point: columns 8–9 of rows 9–10.
    EXPECT_EQ(rows[9], "........##....");
    EXPECT_EQ(rows[10], "........##....");
    EXPECT_EQ(rows[11], "..............");
}

TEST(ImgDraw, OnlyRgb8ImagesAreDrawnInto) {
    img_c grey = img_pattern(8, 8, OZMSDK_IMG_FORMAT_R8);
    img_c before = grey;
    grey.fill(&img_red);
    grey.draw_line(0, 0, 7, 7, &img_red, 2);
    grey.draw_text(0, 0, "A", &img_red, false);
    grey.fill_circle(4, 4, 8, &img_red);
    // Each call returns without writing on an R8 image, so it still equals its copy.
    EXPECT_TRUE(img_same(grey, before));
}
