# The files the tests make (packages, compound files, crafted ones) and the check that a page holds
# only its own markup, on Qt Core, zlib and the readers' little-endian helpers only: the fuzz
# targets' seed corpus is made from them too.
add_library(tallowmere_test_files STATIC
    ${CMAKE_CURRENT_LIST_DIR}/BinaryDecks.cpp ${CMAKE_CURRENT_LIST_DIR}/BinaryDecks.h
    ${CMAKE_CURRENT_LIST_DIR}/CraftedFiles.cpp ${CMAKE_CURRENT_LIST_DIR}/CraftedFiles.h
    ${CMAKE_CURRENT_LIST_DIR}/PackageFiles.cpp ${CMAKE_CURRENT_LIST_DIR}/PackageFiles.h
    ${CMAKE_CURRENT_LIST_DIR}/PageMarkup.cpp ${CMAKE_CURRENT_LIST_DIR}/PageMarkup.h)
target_include_directories(tallowmere_test_files PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(tallowmere_test_files PUBLIC tallowmere_util Qt6::Core PRIVATE tallowmere_readers
    ZLIB::ZLIB)
