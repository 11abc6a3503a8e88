# The installed MIME type makes "*.zv" text/x-zorvic in a MIME database built from the
# staged files, and, with the editor, the desktop database opens that type in it: the
# lookups a file manager makes.
# cmake -DSTAGE=<prefix> -DWORK=<scratch dir> -DUPDATE_MIME=<update-mime-database>
#       [-DUPDATE_DESKTOP=<update-desktop-database>] -P check_mime.cmake
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
file(COPY "${STAGE}/share/mime" DESTINATION "${WORK}")
execute_process(COMMAND "${UPDATE_MIME}" "${WORK}/mime"
    RESULT_VARIABLE result OUTPUT_VARIABLE log ERROR_VARIABLE log)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "update-mime-database failed:\n${log}")
endif()
file(STRINGS "${WORK}/mime/globs2" globs REGEX "^[0-9]+:text/x-zorvic:\\*\\.zv$")
if(NOT globs)
    file(READ "${WORK}/mime/globs2" all)
    message(FATAL_ERROR "*.zv is not text/x-zorvic in the MIME database:\n${all}")
endif()

if(UPDATE_DESKTOP)
    file(COPY "${STAGE}/share/applications" DESTINATION "${WORK}")
    execute_process(COMMAND "${UPDATE_DESKTOP}" "${WORK}/applications"
        RESULT_VARIABLE result OUTPUT_VARIABLE log ERROR_VARIABLE log)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "update-desktop-database failed:\n${log}")
    endif()
    file(STRINGS "${WORK}/applications/mimeinfo.cache" handlers
        REGEX "^text/x-zorvic=(.*;)?zorvic\\.desktop;")
    if(NOT handlers)
        file(READ "${WORK}/applications/mimeinfo.cache" all)
        message(FATAL_ERROR "No desktop entry opens text/x-zorvic:\n${all}")
    endif()
    file(STRINGS "${WORK}/applications/zorvic.desktop" exec REGEX "^Exec=ZorvicGUI %[fFuU]$")
    if(NOT exec)
        message(FATAL_ERROR "The desktop entry does not hand the file to ZorvicGUI")
    endif()
endif()
