# Warnings and platform flags shared by every target.
add_compile_options(-Wall -Wextra -Wno-unused-parameter)

if(LVX_WINDOWS)
    # Standard printf formatting, and no compiler runtime DLL beside the binaries.
    add_compile_definitions(__USE_MINGW_ANSI_STDIO=1 WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601)
    add_link_options(-static)
endif()

# Sources compile eight to a unit (CMake's unity build): most of a file's
# compile time goes into the same headers. Names private to a source file
# (static, or in an unnamed namespace) must therefore differ between the
# files of a target.
set(CMAKE_UNITY_BUILD ON)
set(CMAKE_UNITY_BUILD_BATCH_SIZE 8)
# A static library's objects need not wait for the libraries it links.
set(CMAKE_OPTIMIZE_DEPENDENCIES ON)

# The renderer's hot paths (lvx_add_library's HOT sources: the kd-tree, the
# kernels and samplers, materials and BRDFs, the frame and its developing)
# may compile at a higher level than the rest, which keeps the build type's
# for its compile time: the Windows presets give -O3 here.
set(LVX_HOT_OPTIONS "" CACHE STRING "Compile options added to the renderer's hot sources")
if(LVX_HOT_OPTIONS AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # Objects of both levels hold copies of the same inline functions and
    # templates, and the linker keeps one copy of each: a caller must not
    # count on the registers its own copy leaves alone (interprocedural
    # register allocation), as the copy kept may be the other level's.
    add_compile_options(-fno-ipa-ra)
endif()

# Repeated builds on one machine (and clones of the tree in other folders,
# given CCACHE_BASEDIR) reuse what was compiled before.
option(LVX_CCACHE "Compile through ccache when it is installed" ON)
if(LVX_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
    find_program(LVX_CCACHE_PROGRAM ccache)
    if(LVX_CCACHE_PROGRAM)
        set(CMAKE_C_COMPILER_LAUNCHER ${LVX_CCACHE_PROGRAM})
        set(CMAKE_CXX_COMPILER_LAUNCHER ${LVX_CCACHE_PROGRAM})
    endif()
endif()

option(LVX_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(LVX_TSAN "Build with ThreadSanitizer (not together with LVX_SANITIZE)" OFF)
if(LVX_TSAN AND LVX_SANITIZE)
    message(FATAL_ERROR "ThreadSanitizer cannot be combined with AddressSanitizer")
endif()
# A clang sanitizer build also builds the libFuzzer targets: the libraries
# carry the fuzzer's coverage, so tests and fuzzers share one compile.
if(LVX_SANITIZE AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    set(LVX_FUZZ ON)
else()
    set(LVX_FUZZ OFF)
endif()
if(LVX_TSAN)
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
    add_link_options(-fsanitize=thread)
endif()
if(LVX_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
endif()
if(LVX_SANITIZE OR LVX_TSAN)
    # Line tables are all a sanitizer's report needs, at a fraction of the
    # compile time of full debug information.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        add_compile_options(-gline-tables-only)
    else()
        add_compile_options(-g1)
    endif()
endif()

# lvx_instrument_for_fuzzing(target): coverage for the fuzzers, in the
# libraries only (tests and GoogleTest need none).
function(lvx_instrument_for_fuzzing target)
    if(LVX_FUZZ)
        target_compile_options(${target} PRIVATE -fsanitize=fuzzer-no-link)
    endif()
endfunction()
