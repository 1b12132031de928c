# Turns the prepared flat-XML samples into PowerPoint files with the office's converter, in a
# profile of its own; fails when a file did not come out.
set(profile "${WORK}/office-profile")
file(MAKE_DIRECTORY "${OUT}")
foreach(pair "Quarterly Review|pptx" "Sales by Region|ppt" "Harbour Photo|pptx")
    string(REPLACE "|" ";" parts "${pair}")
    list(GET parts 0 name)
    list(GET parts 1 format)
    file(REMOVE "${OUT}/${name}.${format}")
    execute_process(
        COMMAND "${SOFFICE}" "-env:UserInstallation=file://${profile}" --headless
                --convert-to ${format} --outdir "${OUT}" "${WORK}/${name}.fodp"
        OUTPUT_QUIET ERROR_QUIET)
    if(NOT EXISTS "${OUT}/${name}.${format}")
        message(FATAL_ERROR "The office did not make ${OUT}/${name}.${format}")
    endif()
endforeach()
