# libFuzzer targets, built by a clang sanitizer build (see compiler.cmake).
# Each NAME_fuzz.cpp becomes the executable NAME_fuzz, registered as a test
# that fuzzes for LVX_FUZZ_SECONDS from the seed corpus in testdata/fuzz/NAME
# (tools/fuzz.sh runs them for longer).
set(LVX_FUZZ_SECONDS 5 CACHE STRING "Seconds each fuzz test runs")
# libFuzzer's per-input limit counts wall time, and it is there to catch a
# hang, not a busy machine. A material with an active displacement map
# builds the kd-tree of its smallest heightfield (32 x 32) for each input:
# up to 1.6 s on a quiet core under the sanitizers and coverage, run twice
# when the input leaves an allocation for libFuzzer's leak check, and ten
# times that and more at a load of 100 on eight cores. Two minutes is far
# beyond any such input and still ends a hang well within the test's limit,
# with the input that hung saved.
set(LVX_FUZZ_INPUT_SECONDS 120 CACHE STRING "Seconds one fuzz input may take before it counts as a hang")

function(lvx_add_fuzzers)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    if(NOT LVX_FUZZ)
        return()
    endif()
    foreach(source IN LISTS ARG_SOURCES)
        get_filename_component(name ${source} NAME_WE)
        string(REGEX REPLACE "_fuzz$" "" seeds ${name})
        add_executable(${name} ${source})
        target_link_libraries(${name} PRIVATE ${ARG_LIBS})
        target_link_options(${name} PRIVATE -fsanitize=fuzzer)
        set(corpus ${CMAKE_BINARY_DIR}/corpus/${seeds})
        file(MAKE_DIRECTORY ${corpus})
        add_test(NAME ${name}
                 COMMAND ${name} -max_total_time=${LVX_FUZZ_SECONDS} -timeout=${LVX_FUZZ_INPUT_SECONDS} -rss_limit_mb=2048
                         ${corpus} ${PROJECT_SOURCE_DIR}/testdata/fuzz/${seeds})
        set_tests_properties(${name} PROPERTIES TIMEOUT 600)
    endforeach()
endfunction()
