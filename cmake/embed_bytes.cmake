# Reads a file and gives its bytes as the body of a C++ array initialiser
# (lines of 32 bytes) and their count. Included by the scripts that embed
# pictures and fonts into generated sources.
function(lvx_embed_bytes path out_bytes out_size)
    file(READ "${path}" hex HEX)
    string(LENGTH "${hex}" digits)
    math(EXPR size "${digits} / 2")
    if(size EQUAL 0)
        message(FATAL_ERROR "${path} is empty or missing")
    endif()
    string(REPEAT "[0-9a-f]" 64 line)
    string(REGEX REPLACE "(${line})" "\\1\n" hex "${hex}")
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," hex "${hex}")
    set(${out_bytes} "${hex}" PARENT_SCOPE)
    set(${out_size} ${size} PARENT_SCOPE)
endfunction()
