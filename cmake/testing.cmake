# GoogleTest is built from the sources Debian's googletest package installs,
# once per target platform.
enable_testing()
include(GoogleTest)

set(LVX_GTEST_SOURCE_DIR "/usr/src/googletest" CACHE PATH "GoogleTest sources")
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
add_subdirectory(${LVX_GTEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)

# One test executable per library:
#   lvx_add_test_executable(name SOURCES ... LIBS ... [PROPERTIES ...])
# PROPERTIES are CTest properties given to each of its tests.
function(lvx_add_test_executable name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;PROPERTIES" ${ARGN})
    if(LVX_FUZZ)
        return()
    endif()
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest_main)
    target_compile_definitions(${name} PRIVATE LVX_TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/testdata")
    # Listed when CTest runs, so building never needs Wine.
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                         PROPERTIES TIMEOUT 120 ${ARG_PROPERTIES})
endfunction()
