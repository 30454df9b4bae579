# GoogleTest is built from the sources Debian's googletest package installs,
# once per target platform.
enable_testing()

set(LVX_GTEST_SOURCE_DIR "/usr/src/googletest" CACHE PATH "GoogleTest sources")
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
add_subdirectory(${LVX_GTEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
# GoogleTest's own code does little of a test's work: at -O0 it compiles in a
# third of the time -O2 takes under the sanitizers, half of it with mingw.
target_compile_options(gtest PRIVATE $<$<CONFIG:Release>:-O0>)

# The test programs' main (testing/test_main.cpp says how a Windows one ends)
# and test support built once (the words of the failing saves' errors).
add_library(lvx_test_main STATIC ${PROJECT_SOURCE_DIR}/testing/test_main.cpp ${PROJECT_SOURCE_DIR}/testing/failing_save.cpp)
target_link_libraries(lvx_test_main PUBLIC GTest::gtest)
target_include_directories(lvx_test_main PRIVATE ${PROJECT_SOURCE_DIR})
# A Windows test that hangs prints the stacks of its program's threads.
if(LVX_WINDOWS)
    target_sources(lvx_test_main PRIVATE ${PROJECT_SOURCE_DIR}/testing/hang_watchdog.cpp
                                         ${PROJECT_SOURCE_DIR}/testing/thread_stacks.cpp)
    target_link_libraries(lvx_test_main PUBLIC dbghelp)
endif()

# CTest runs each test executable as a few shards (GoogleTest's own
# sharding), each shard one process: starting a process, above all a Wine
# process, costs more than most tests.
set(LVX_TEST_SHARDS 4 CACHE STRING "Shards of each test executable")
# Executables whose tests take longer run as more shards (NAME=COUNT; for
# those that hold a desktop, a multiple of the desktops), so that a fresh
# run on two processors keeps every shard within a quarter of its ten
# minutes, with room for a busy machine.
set(LVX_TEST_SHARDS_MORE render_tests=28 rt_world_tests=8 app_tests=12 editors_tests=6 app_viewport_tests=16 hal_tests=4
    rt_engine_tests=4 ui_tests=4)
# Executables holding tests of saves on a full disk (suite FullDrive): those
# run apart, in a test of their own with a small file system to fill
# (tools/small-drive-run), and the shards leave them out.
set(LVX_SMALL_DRIVE_TESTS app_tests)
# The Wine desktops the window tests share out (CTest's resource file).
file(READ ${PROJECT_SOURCE_DIR}/tools/wine-desktops.json desktops_json)
string(JSON LVX_WINE_DESKTOPS LENGTH "${desktops_json}" local 0 desktops)

# The ThreadSanitizer build compiles only the test files whose tests start
# threads.
set(LVX_THREADED_TESTS
    app/context_develop_test.cpp
    app/context_save_test.cpp
    app/context_test.cpp
    app/doc_test.cpp
    app/dsi_write_test.cpp
    app/render_control_test.cpp
    app/shown_picture_test.cpp
    app/viewport/viewport_atmosphere_test.cpp
    app/viewport/viewport_link_test.cpp
    app/viewport/viewport_object_views_test.cpp
    app/viewport/viewport_palette_test.cpp
    app/viewport/viewport_start_progress_test.cpp
    foundation/background_job_test.cpp
    foundation/fft_convolution_test.cpp
    foundation/file_save_test.cpp
    foundation/fft_even_test.cpp
    foundation/lock_unless_cancelled_test.cpp
    foundation/task_team_test.cpp
    foundation/picture_worker_test.cpp
    foundation/process_lock_test.cpp
    foundation/superseding_worker_test.cpp
    foundation/thread_test.cpp
    render/engine/context_test.cpp
    render/engine/engine_prepared_scene_test.cpp
    render/engine/engine_resume_test.cpp
    render/engine/engine_test.cpp
    render/engine/kdtree_build_test.cpp
    render/frame/bloom_glare_test.cpp
    render/frame/develop_test.cpp
    render/frame/frame_test.cpp
    render/frame/stand_ins_test.cpp
    render/material/bitmap_read_test.cpp
    render/material/map_threads_test.cpp
    render/material/submap_picture_job_test.cpp
    render/scene/sky_picture_job_test.cpp
    render/material/texture_threads_test.cpp
    rt/engine/rtrt_scene_convert_test.cpp
    rt/hal/rtrt/hal_rtrt_depth_test.cpp
    rt/hal/rtrt/hal_rtrt_test.cpp
    rt/world/env_generator_test.cpp
    rt/world/env_prefilter_test.cpp
    rt/world/skybox_cube_bound_test.cpp
    rt/world/skybox_cube_job_test.cpp
    rt/world/skybox_cube_share_test.cpp
    rt/world/scene_package_threads_test.cpp)

# The statistical tests (noise, means, stratification, stops and resumes
# over many samples, and a big tree against its plain build) check numbers,
# not memory or threads: they build only in the optimised native build
# (native-release), where they take seconds, against minutes under the
# sanitizers and several times longer under Wine; smaller tests take the same
# paths in the other builds. The target statistical_tests builds them.
set(LVX_STATISTICAL_TESTS
    app/dsi_resume_test.cpp
    render/engine/kdtree_build_big_test.cpp
    render/engine/kernel_mcbdpt_estimator_test.cpp
    render/engine/kernel_mcbdpt_physics_test.cpp
    render/engine/render_film_test.cpp
    render/engine/render_noise_test.cpp
    render/engine/render_resume_test.cpp)
if(NOT LVX_WINDOWS AND NOT LVX_SANITIZE AND NOT LVX_TSAN)
    set(LVX_STATISTICAL_BUILD ON)
    add_custom_target(statistical_tests)
endif()

# A build for a platform nothing here runs (the 32-bit one) checks its test
# sources with the compiler's front end only, at a third of a full compile's
# cost and without linking test programs that cannot run.
option(LVX_TEST_SYNTAX_ONLY "Check the test sources without compiling test programs" OFF)

# One test executable per library:
#   lvx_add_test_executable(name SOURCES ... LIBS ... [DESKTOP])
# DESKTOP: the tests open windows and use the desktop's cursor and focus, so
# on Windows each of its processes holds one of the Wine desktops
# (tools/wine-desktops.json, which the windows test preset hands to CTest).
#
# Sources named *_testing.cpp support the tests (references the tests check
# against, such as brute-force answers) and compile at the build's level,
# not at the test sources' -O0 (below): a reference that does more work than
# the code it checks would otherwise take most of the suite's time.
function(lvx_add_test_executable name)
    cmake_parse_arguments(ARG "DESKTOP" "" "SOURCES;LIBS" ${ARGN})
    set(support ${ARG_SOURCES})
    list(FILTER support INCLUDE REGEX "_testing\\.cpp$")
    list(FILTER ARG_SOURCES EXCLUDE REGEX "_testing\\.cpp$")
    # Which of the sources this build compiles.
    list(TRANSFORM LVX_THREADED_TESTS PREPEND ${PROJECT_SOURCE_DIR}/ OUTPUT_VARIABLE threaded)
    list(TRANSFORM LVX_STATISTICAL_TESTS PREPEND ${PROJECT_SOURCE_DIR}/ OUTPUT_VARIABLE statistical)
    set(sources "")
    foreach(source IN LISTS ARG_SOURCES)
        cmake_path(ABSOLUTE_PATH source NORMALIZE OUTPUT_VARIABLE normal)
        if(normal IN_LIST statistical)
            set(keep ${LVX_STATISTICAL_BUILD})
        elseif(LVX_STATISTICAL_BUILD OR (LVX_TSAN AND NOT normal IN_LIST threaded))
            set(keep OFF)
        else()
            set(keep ON)
        endif()
        if(keep)
            list(APPEND sources ${source})
        endif()
    endforeach()
    if(NOT sources)
        return()
    endif()
    if(LVX_TEST_SYNTAX_ONLY)
        # The compiler's front end checks every test source for this
        # platform: no code, no test program, no test.
        add_library(${name} OBJECT ${sources} ${support})
        target_compile_options(${name} PRIVATE -fsyntax-only)
        target_link_libraries(${name} PRIVATE ${ARG_LIBS} lvx_test_main)
        set_target_properties(${name} PROPERTIES UNITY_BUILD_BATCH_SIZE 16)
        return()
    endif()
    # Where the fixture files are, in a file of its own so that the tests'
    # compiled objects do not depend on where the tree is.
    set(paths ${CMAKE_CURRENT_BINARY_DIR}/${name}_paths.cpp)
    file(CONFIGURE OUTPUT ${paths} CONTENT
         "extern const char lvx_test_data_dir[];\nconst char lvx_test_data_dir[] = \"${PROJECT_SOURCE_DIR}/testdata\";\n")
    add_executable(${name} ${sources} ${paths})
    if(LVX_STATISTICAL_BUILD)
        add_dependencies(statistical_tests ${name})
    endif()
    # The paths file stays out of the unity build (see above).
    set_source_files_properties(${paths} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} lvx_test_main)
    if(support)
        add_library(${name}_support OBJECT ${support})
        target_link_libraries(${name}_support PRIVATE ${ARG_LIBS} GTest::gtest)
        target_link_libraries(${name} PRIVATE ${name}_support)
    endif()
    # The tests' own code does little of the work it checks: mingw compiles
    # the test sources at -O0 in about 70 % of the time -O1 takes, and the
    # Windows suite spends the same processor time either way. Under the
    # address sanitizer, clang compiles them at -O0 in 40 % of the time -O2
    # takes, and the suite takes a quarter more processor time, less than
    # half of what the compile saves. The libraries under test keep their
    # level.
    if((LVX_WINDOWS OR LVX_SANITIZE) AND CMAKE_CXX_FLAGS_RELEASE MATCHES "-O[123]")
        target_compile_options(${name} PRIVATE $<$<CONFIG:Release>:-O0>)
    endif()
    # Clang parses GoogleTest and the common standard headers once for the
    # whole executable. GCC's precompiled headers load about as slowly as
    # they parse; there, batches of sixteen test sources parse them half as
    # often (a quarter less compile than batches of eight).
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        set_target_properties(${name} PROPERTIES UNITY_BUILD_BATCH_SIZE 16)
    else()
        target_precompile_headers(${name} PRIVATE <gtest/gtest.h> <algorithm> <cmath> <cstring> <filesystem>
                                  <memory> <random> <string> <vector>)
        set_source_files_properties(${paths} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
        # ccache reuses such compiles given CCACHE_SLOPPINESS=pch_defines,time_macros
        # (tools/test.sh sets it).
        target_compile_options(${name} PRIVATE -Xclang -fno-pch-timestamp)
    endif()

    set(shards ${LVX_TEST_SHARDS})
    # Pinned to two processors of a machine busy with other work (load 20 to
    # 45 on eight), the slowest shards took two to three minutes, each with a
    # test or two of a minute or more; one still running after ten minutes
    # hangs, and fails.
    set(properties TIMEOUT 600)
    if(ARG_DESKTOP AND LVX_WINDOWS)
        # A shard per desktop, each holding a desktop of its own while it
        # runs (more shards wait for one).
        set(shards ${LVX_WINE_DESKTOPS})
        list(APPEND properties RESOURCE_GROUPS desktops:1)
    endif()
    # The statistical tests take seconds natively: no more shards.
    foreach(more IN LISTS LVX_TEST_SHARDS_MORE)
        if(LVX_STATISTICAL_BUILD)
            break()
        endif()
        if(more MATCHES "^${name}=([0-9]+)$")
            set(shards ${CMAKE_MATCH_1})
        endif()
    endforeach()
    # Each shard's GoogleTest report, beside the program, must show all its
    # tests ran (tools/shard-run); it keeps each test's time.
    math(EXPR last "${shards} - 1")
    foreach(shard RANGE ${last})
        add_test(NAME ${name}/${shard}
                 COMMAND ${PROJECT_SOURCE_DIR}/tools/shard-run ${CMAKE_CURRENT_BINARY_DIR}/${name}-shard${shard}.json
                         ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:${name}>)
        set_tests_properties(${name}/${shard} PROPERTIES ${properties}
            ENVIRONMENT "GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${shard};GTEST_FILTER=-FullDrive.*")
    endforeach()
    # (Not in the builds of threaded or statistical tests alone.)
    if(name IN_LIST LVX_SMALL_DRIVE_TESTS AND NOT LVX_TSAN AND NOT LVX_STATISTICAL_BUILD)
        add_test(NAME ${name}/full_drive
                 COMMAND ${PROJECT_SOURCE_DIR}/tools/small-drive-run ${PROJECT_SOURCE_DIR}/tools/shard-run
                         ${CMAKE_CURRENT_BINARY_DIR}/${name}-full_drive.json ${CMAKE_CROSSCOMPILING_EMULATOR}
                         $<TARGET_FILE:${name}> --gtest_filter=FullDrive.*)
        # Told as skipped where no drive could be mounted, not as passed.
        set_tests_properties(${name}/full_drive PROPERTIES TIMEOUT 600 SKIP_REGULAR_EXPRESSION "no small drive to fill")
    endif()
endfunction()

# The CI scripts' own checks run with the native sanitizer suite.
if(LVX_SANITIZE)
    add_test(NAME retried_tests_script COMMAND bash ${PROJECT_SOURCE_DIR}/tools/retried-tests-test.sh)
    add_test(NAME wine_run_script COMMAND bash ${PROJECT_SOURCE_DIR}/tools/wine-run-test.sh)
    add_test(NAME wine_env_script COMMAND bash ${PROJECT_SOURCE_DIR}/tools/wine-env-test.sh)
    add_test(NAME client_run_script COMMAND bash ${PROJECT_SOURCE_DIR}/tools/client-run-test.sh)
    add_test(NAME small_drive_run_script COMMAND bash ${PROJECT_SOURCE_DIR}/tools/small-drive-run-test.sh)
    set_tests_properties(small_drive_run_script PROPERTIES SKIP_RETURN_CODE 77)
    add_executable(shard_run_probe ${PROJECT_SOURCE_DIR}/testing/shard_run_probe.cpp)
    target_link_libraries(shard_run_probe PRIVATE lvx_test_main)
    add_test(NAME shard_run_script
             COMMAND bash ${PROJECT_SOURCE_DIR}/tools/shard-run-test.sh $<TARGET_FILE:shard_run_probe>)
    # A script that waits on a stand-in forever fails here, not at the suite's end.
    set_tests_properties(retried_tests_script wine_run_script wine_env_script client_run_script
                         small_drive_run_script shard_run_script PROPERTIES TIMEOUT 300)
endif()
