# Rasterises an SVG drawing into a PNG file of width x height pixels with
# the rsvg-convert named by RSVG; stops the script when it fails. Included
# by the scripts that turn drawings into embedded pictures.
function(lvx_rasterise_svg svg png width height)
    execute_process(COMMAND ${RSVG} -w ${width} -h ${height} -o ${png} ${svg}
                    RESULT_VARIABLE rc ERROR_VARIABLE err)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "rsvg-convert failed on ${svg}: ${err}")
    endif()
endfunction()
