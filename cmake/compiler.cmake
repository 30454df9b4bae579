# Warnings and platform flags shared by every target.
add_compile_options(-Wall -Wextra -Wno-unused-parameter)

if(LVX_WINDOWS)
    # Standard printf formatting, and no compiler runtime DLL beside the binaries.
    add_compile_definitions(__USE_MINGW_ANSI_STDIO=1 WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601)
    add_link_options(-static)
endif()

option(LVX_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(LVX_FUZZ "Build the libFuzzer targets instead of the tests (clang)" OFF)
if(LVX_FUZZ)
    add_compile_options(-fsanitize=fuzzer-no-link)
endif()
if(LVX_SANITIZE OR LVX_FUZZ)
    add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
endif()
