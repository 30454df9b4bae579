# Writes the C++ table of the CIE 1931 2-degree colour-matching functions from
# 380 to 720 nm out of the published 1 nm table, keeping its numbers as text.
#   cmake -DINPUT=cie1931_2deg_1nm.csv -DOUTPUT=cie1931_cmf.cpp -P cie1931_table.cmake
set(first_nm 380)
set(last_nm 720)
set(number "[-+]?[0-9]*\\.?[0-9]+([eE][-+]?[0-9]+)?")

file(STRINGS "${INPUT}" lines)
set(rows "")
set(expected ${first_nm})
foreach(line IN LISTS lines)
    string(STRIP "${line}" line)
    if(NOT line MATCHES "^([0-9]+),(${number}),(${number}),(${number})$")
        continue()  # the header line
    endif()
    set(nm ${CMAKE_MATCH_1})
    if(nm LESS first_nm OR nm GREATER last_nm)
        continue()
    endif()
    if(NOT nm EQUAL expected)
        message(FATAL_ERROR "${INPUT}: expected the row of ${expected} nm, found ${nm} nm")
    endif()
    string(APPEND rows "    {${CMAKE_MATCH_2}, ${CMAKE_MATCH_4}, ${CMAKE_MATCH_6}},  // ${nm} nm\n")
    math(EXPR expected "${expected} + 1")
endforeach()
if(expected LESS_EQUAL last_nm)
    message(FATAL_ERROR "${INPUT}: the rows end before ${last_nm} nm")
endif()

get_filename_component(input_name "${INPUT}" NAME)
file(WRITE "${OUTPUT}.tmp"
    "// Generated from ${input_name} by cie1931_table.cmake.\n"
    "#include \"render/material/cie1931.h\"\n\n"
    "const double cie1931_cmf[cie1931_rows][3] = {\n"
    "${rows}"
    "};\n")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
