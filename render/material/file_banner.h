#pragma once
// The comment lines that open every text file the renderer writes (material,
// scene and atmosphere files); readers skip them.

inline constexpr const char file_banner[] =
    "/////////////////////////////\n"
    "//        LUMIVEXON        //\n"
    "//        Quorvane         //\n"
    "//-------------------------//\n"
    "//     www.example.com     //\n"
    "/////////////////////////////\n";
