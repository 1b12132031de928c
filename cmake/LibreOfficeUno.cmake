# The LibreOffice C++ UNO binding: the SDK's base headers and libraries, plus the
# type headers generated here from the office's own type libraries with cppumaker.
set(LO_PROGRAM_DIR "/usr/lib/libreoffice/program" CACHE PATH "LibreOffice program folder")
set(LO_SDK_DIR "/usr/lib/libreoffice/sdk" CACHE PATH "LibreOffice SDK folder")
set(LO_INCLUDE_DIR "/usr/include/libreoffice" CACHE PATH "LibreOffice SDK headers")

find_program(LO_CPPUMAKER cppumaker HINTS ${LO_SDK_DIR}/bin REQUIRED)
set(LO_TYPE_LIBRARIES ${LO_PROGRAM_DIR}/types.rdb ${LO_PROGRAM_DIR}/types/offapi.rdb)
foreach(rdb IN LISTS LO_TYPE_LIBRARIES)
    if(NOT EXISTS ${rdb})
        message(FATAL_ERROR "LibreOffice type library ${rdb} not found (is libreoffice-dev installed?)")
    endif()
endforeach()

set(LO_GENERATED_INCLUDE_DIR ${CMAKE_BINARY_DIR}/uno-include)
set(LO_STAMP ${LO_GENERATED_INCLUDE_DIR}/.generated)
if(NOT EXISTS ${LO_STAMP})
    message(STATUS "Generating UNO type headers with ${LO_CPPUMAKER}")
    execute_process(
        COMMAND ${LO_CPPUMAKER} -Gc -O${LO_GENERATED_INCLUDE_DIR} ${LO_TYPE_LIBRARIES}
        RESULT_VARIABLE cppumaker_result)
    if(NOT cppumaker_result EQUAL 0)
        message(FATAL_ERROR "cppumaker failed (${cppumaker_result})")
    endif()
    file(WRITE ${LO_STAMP} "ok\n")
endif()

find_library(LO_CPPU uno_cppu HINTS ${LO_SDK_DIR}/lib REQUIRED)
find_library(LO_CPPUHELPER uno_cppuhelpergcc3 HINTS ${LO_SDK_DIR}/lib REQUIRED)
find_library(LO_SALHELPER uno_salhelpergcc3 HINTS ${LO_SDK_DIR}/lib REQUIRED)
find_library(LO_SAL uno_sal HINTS ${LO_SDK_DIR}/lib REQUIRED)

add_library(libreoffice_uno INTERFACE)
target_include_directories(libreoffice_uno SYSTEM INTERFACE ${LO_INCLUDE_DIR} ${LO_GENERATED_INCLUDE_DIR})
target_compile_definitions(libreoffice_uno INTERFACE UNX GCC LINUX CPPU_ENV=gcc3)
target_link_libraries(libreoffice_uno INTERFACE ${LO_CPPUHELPER} ${LO_CPPU} ${LO_SALHELPER} ${LO_SAL})
# The URE libraries that the binding loads live in the office's program folder.
target_link_options(libreoffice_uno INTERFACE "LINKER:-rpath,${LO_PROGRAM_DIR}" "LINKER:-rpath-link,${LO_PROGRAM_DIR}")
