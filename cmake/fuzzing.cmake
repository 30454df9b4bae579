# libFuzzer targets, built by a clang sanitizer build (see compiler.cmake).
# Each NAME_fuzz.cpp becomes the executable NAME_fuzz, registered as a test
# that fuzzes for LVX_FUZZ_SECONDS from the seed corpus in testdata/fuzz/NAME
# (tools/fuzz.sh runs them for longer).
set(LVX_FUZZ_SECONDS 5 CACHE STRING "Seconds each fuzz test runs")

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
                 COMMAND ${name} -max_total_time=${LVX_FUZZ_SECONDS} -timeout=10 -rss_limit_mb=2048
                         ${corpus} ${PROJECT_SOURCE_DIR}/testdata/fuzz/${seeds})
        set_tests_properties(${name} PROPERTIES TIMEOUT 600)
    endforeach()
endfunction()
