# Every Windows binary must run without a compiler runtime or a third-party
# DLL beside it: a test reads the import tables.
add_test(NAME windows_binaries_import_no_runtime_dlls
         COMMAND ${CMAKE_COMMAND} -DOBJDUMP=${CMAKE_OBJDUMP} -DBINARY_DIR=${CMAKE_BINARY_DIR}
                 -P ${CMAKE_CURRENT_LIST_DIR}/check_imports_script.cmake)
