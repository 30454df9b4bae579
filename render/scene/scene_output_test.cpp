#include "render/scene/scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "render/scene/frame.h"
#include "testing/trace_lines.h"

namespace {

// The expected paths are written as on Windows; elsewhere "/" separates.
std::string in_os_form(std::string path) {
#ifndef _WIN32
    std::replace(path.begin(), path.end(), '\\', '/');
#endif
    return path;
}

struct output_case_t {
    const char* document;
    int32_t use_rgb;
    const char* rgb;
    int32_t use_dsi;
    const char* dsi;
    int32_t frame;
    const char* image_path;
    const char* dsi_path;
};

TEST(scene_output, NamesFollowTheSwitchesAndTheFrameNumber) {
    const output_case_t cases[] = {
        {"D:\\scenes\\room.lvx", 0, "", 0, "", 1, "D:\\scenes\\output_001.tga", "D:\\scenes\\output.dsi"},
        {"D:\\scenes\\room.lvx", 0, "", 0, "", -1, "D:\\scenes\\autosave.tga", "D:\\scenes\\autosave.dsi"},
        {"D:\\scenes\\room.lvx", 0, "", 0, "", 1000, "D:\\scenes\\output_1000.tga", "D:\\scenes\\output.dsi"},
        {"D:\\scenes\\room.lvx", 0, "", 0, "", 0, "D:\\scenes\\output_000.tga", "D:\\scenes\\output.dsi"},
        // A path in a switched-off row is ignored.
        {"D:\\scenes\\room.lvx", 0, "E:\\out\\shot.png", 0, "F:\\fb\\keep.dsi", 7, "D:\\scenes\\output_007.tga",
         "D:\\scenes\\output.dsi"},
        // Mixed and doubled separators are tidied; the extension keeps its case.
        {"D:\\scenes\\room.lvx", 1, "E:/out//shot.PNG", 0, "", 12, "E:\\out\\shot_012.PNG", "D:\\scenes\\output.dsi"},
        {"D:\\scenes\\room.lvx", 1, "E:/out//shot.PNG", 0, "", -1, "E:\\out\\autosave.PNG", "D:\\scenes\\autosave.dsi"},
        // The frame-buffer file has no number: every frame replaces it.
        {"D:\\scenes\\room.lvx", 0, "", 1, "F:\\fb\\keep.dsi", 3, "D:\\scenes\\output_003.tga", "F:\\fb\\keep.dsi"},
        {"D:\\scenes\\room.lvx", 0, "", 1, "F:\\fb\\keep.dsi", 10, "D:\\scenes\\output_010.tga", "F:\\fb\\keep.dsi"},
        {"D:\\scenes\\room.lvx", 0, "", 1, "F:\\fb\\keep.dsi", -1, "D:\\scenes\\autosave.tga", "F:\\fb\\autosave.dsi"},
        // A switch on with no path falls back to the document's folder.
        {"D:\\scenes\\room.lvx", 1, "", 1, "", 2, "D:\\scenes\\output_002.tga", "D:\\scenes\\output.dsi"},
        // A network folder keeps its leading pair.
        {"\\\\host\\share\\room.lvx", 0, "", 0, "", 4, "\\\\host\\share\\output_004.tga",
         "\\\\host\\share\\output.dsi"},
        // A root folder stays the root, not a network path; a document
        // without a folder gets its outputs beside it, not at the root.
        {"\\room.lvx", 0, "", 0, "", 5, "\\output_005.tga", "\\output.dsi"},
        {"room.lvx", 1, "shot.png", 0, "", 6, "shot_006.png", "output.dsi"},
        // Relative targets lie beside the scene, not in the working folder,
        // so scenes in two folders keep their own pictures.
        {"D:\\scenes\\room.lvx", 1, "cornell.png", 1, "cornell.dsi", 1, "D:\\scenes\\cornell_001.png",
         "D:\\scenes\\cornell.dsi"},
        {"E:\\other\\room.lvx", 1, "cornell.png", 1, "cornell.dsi", 1, "E:\\other\\cornell_001.png",
         "E:\\other\\cornell.dsi"},
        {"D:\\scenes\\room.lvx", 1, "renders/shot.png", 1, "fb\\keep.dsi", -1, "D:\\scenes\\renders\\autosave.png",
         "D:\\scenes\\fb\\autosave.dsi"},
        {"D:\\scenes\\room.lvx", 1, "..\\out\\shot.tga", 0, "", 2, "D:\\scenes\\..\\out\\shot_002.tga",
         "D:\\scenes\\output.dsi"},
        // Beside a scene at a root without a drive: the root, not a share.
        {"\\room.lvx", 1, "cornell.png", 1, "fb\\keep.dsi", 1, "\\cornell_001.png", "\\fb\\keep.dsi"},
        // A path from a root stays where it points.
        {"D:\\scenes\\room.lvx", 1, "\\out\\shot.png", 1, "/fb/keep.dsi", 3, "\\out\\shot_003.png", "\\fb\\keep.dsi"},
        {"D:\\room.lvx", 0, "", 0, "", 1, "D:\\output_001.tga", "D:\\output.dsi"},
    };
    for (const output_case_t& c : cases) {
        lvx_scene_c scene;
        scene.output_block.set_int(OUTPUT_USE_RGB, c.use_rgb);
        scene.output_block.set_text(OUTPUT_RGB, c.rgb);
        scene.output_block.set_int(OUTPUT_USE_DSI, c.use_dsi);
        scene.output_block.set_text(OUTPUT_DSI, c.dsi);
        char image[output_path_size];
        char dsi[output_path_size];
        trace_lines_c trace;
        ASSERT_TRUE(scene.output_paths(c.document, image, dsi, c.frame, &trace)) << c.document << " " << c.frame;
        EXPECT_EQ(image, in_os_form(c.image_path)) << c.document << " " << c.rgb << " " << c.frame;
        EXPECT_EQ(dsi, in_os_form(c.dsi_path)) << c.document << " " << c.dsi << " " << c.frame;
        EXPECT_TRUE(trace.lines.empty());
    }
}

TEST(scene_output, PathsLongerThanTheBuffersAreRefusedAndLogged) {
    // "D:\" + folder + "\output_001.tga" is 3 + n + 15 characters.
    const auto document_in_folder = [](size_t n) { return "D:\\" + std::string(n, 'f') + "\\room.lvx"; };
    lvx_scene_c scene;
    char image[output_path_size];
    char dsi[output_path_size];
    trace_lines_c trace;

    const std::string longest = document_in_folder(output_path_size - 1 - 18);
    ASSERT_TRUE(scene.output_paths(longest.c_str(), image, dsi, 1, &trace));
    EXPECT_EQ(std::string(image).size(), size_t(output_path_size - 1));
    EXPECT_EQ(trace.error_count, 0);

    const std::string too_long = document_in_folder(output_path_size - 18);
    EXPECT_FALSE(scene.output_paths(too_long.c_str(), image, dsi, 1, &trace));
    EXPECT_STREQ(image, "");
    EXPECT_STREQ(dsi, "");  // it would have fitted, but goes with the refused image
    EXPECT_EQ(trace.error_count, 1);
    ASSERT_EQ(trace.lines.size(), 1u);
    EXPECT_EQ(trace.lines[0].rfind("error: output path too long (512 characters): D:", 0), 0u) << trace.lines[0];

    // The frame-buffer path alone too long: refused all the same.
    scene.output_block.set_int(OUTPUT_USE_DSI, 1);
    scene.output_block.set_text(OUTPUT_DSI, ("E:\\" + std::string(600, 'd') + "\\fb.dsi").c_str());
    EXPECT_FALSE(scene.output_paths("D:\\scenes\\room.lvx", image, dsi, 1, nullptr));
    EXPECT_STREQ(image, "");
    EXPECT_STREQ(dsi, "");
}

TEST(scene_output, TargetsNamedByTheSceneMustHaveTheExtensionOfWhatIsWritten) {
    enum refusal_t { ACCEPTED, RGB_REFUSED, DSI_REFUSED };
    struct case_t {
        const char* rgb;  // null: the switch off
        const char* dsi;
        refusal_t refusal;
    };
    const case_t cases[] = {
        {"E:\\out\\shot.JPEG", "F:\\fb\\keep.DSI", ACCEPTED},
        {"E:\\out\\shot.tiff", nullptr, ACCEPTED},
        {"E:\\out\\shot.bmp", nullptr, ACCEPTED},
        {"E:\\out\\shot.hdr", nullptr, ACCEPTED},
        {"C:\\Windows\\win.ini", nullptr, RGB_REFUSED},
        {"E:\\out\\shot.dds", nullptr, RGB_REFUSED},  // read, never written
        {"E:\\out\\shot", nullptr, RGB_REFUSED},
        {"E:\\out.png\\shot", nullptr, RGB_REFUSED},
        {"E:\\out\\shot.dsi", nullptr, RGB_REFUSED},
        {nullptr, "C:\\boot.ini", DSI_REFUSED},
        {nullptr, "F:\\fb\\keep.tga", DSI_REFUSED},
        {nullptr, "F:\\fb\\keep", DSI_REFUSED},
        {nullptr, "F:\\fb\\keep.dsi.exe", DSI_REFUSED},
        {"E:\\out\\shot.png", "F:\\fb.dsi\\keep", DSI_REFUSED},
        // The rows' paths are not read while their switches are off.
        {nullptr, nullptr, ACCEPTED},
    };
    for (const case_t& c : cases) {
        for (const int32_t frame : {1, -1}) {
            lvx_scene_c scene;
            scene.output_block.set_int(OUTPUT_USE_RGB, c.rgb != nullptr);
            scene.output_block.set_text(OUTPUT_RGB, c.rgb ? c.rgb : "C:\\Windows\\win.ini");
            scene.output_block.set_int(OUTPUT_USE_DSI, c.dsi != nullptr);
            scene.output_block.set_text(OUTPUT_DSI, c.dsi ? c.dsi : "C:\\boot.ini");
            char image[output_path_size];
            char dsi[output_path_size];
            trace_lines_c trace;
            const std::string label = std::string(c.rgb ? c.rgb : "-") + " " + (c.dsi ? c.dsi : "-");
            EXPECT_EQ(scene.output_paths("D:\\scenes\\room.lvx", image, dsi, frame, &trace), c.refusal == ACCEPTED)
                << label;
            if (c.refusal == ACCEPTED) {
                EXPECT_EQ(trace.error_count, 0) << label;
                continue;
            }
            EXPECT_STREQ(image, "") << label;
            EXPECT_STREQ(dsi, "") << label;
            EXPECT_EQ(trace.error_count, 1) << label;
            ASSERT_EQ(trace.lines.size(), 1u) << label;
            const std::string& line = trace.lines[0];
            const bool rgb = c.refusal == RGB_REFUSED;
            EXPECT_EQ(line.rfind(rgb ? "error: \"Output RGB\"" : "error: \"Output DSI\"", 0), 0u) << line;
            EXPECT_NE(line.find(rgb ? c.rgb : c.dsi), std::string::npos) << line;
        }
    }
}

TEST(scene_output, ActiveCameraIsClampedToTheCurrentFramesCameras) {
    lvx_scene_c scene;
    scene.current_camera = 7;
    scene.set_active_camera(3);
    EXPECT_EQ(scene.current_camera, 0);  // no frame

    lvx_frame_c* frame = scene.add_frame();
    scene.set_active_camera(2);
    EXPECT_EQ(scene.current_camera, 0);  // a frame without cameras

    for (int i = 0; i < 3; ++i) ASSERT_NE(frame->add_camera("photographic"), nullptr);
    const struct {
        int32_t index, chosen;
    } cases[] = {{5, 2}, {-4, 0}, {1, 1}, {2, 2}, {0, 0}, {INT32_MAX, 2}, {INT32_MIN, 0}};
    for (const auto& c : cases) {
        scene.set_active_camera(c.index);
        EXPECT_EQ(scene.current_camera, c.chosen) << c.index;
    }
}

}  // namespace
