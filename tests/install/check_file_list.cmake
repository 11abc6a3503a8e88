# The staged install holds exactly the expected files, and what it holds works: the
# installed runner runs an installed example, and the manual pages unpack to their
# sources.
# cmake -DSTAGE=<prefix> -DSOURCE_DIR=<source tree> -DWITH_GUI=<0|1> -P check_file_list.cmake
include(${CMAKE_CURRENT_LIST_DIR}/installed_files.cmake)

zorvic_installed_files(expected "${WITH_GUI}" "${SOURCE_DIR}")
file(GLOB_RECURSE found LIST_DIRECTORIES false RELATIVE "${STAGE}" "${STAGE}/*")
list(SORT found)
zorvic_compare_files("The staged install under ${STAGE} differs." "${expected}" "${found}")

execute_process(COMMAND "${STAGE}/bin/ConsoleZorvic" --no-wait
                        "${STAGE}/share/doc/zorvic/examples/complex.zv"
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
file(READ "${SOURCE_DIR}/examples/complex.out" expectedOutput)
string(FIND "${output}" "${expectedOutput}" at)
if(NOT result EQUAL 0 OR NOT at EQUAL 0)
    message(FATAL_ERROR "The installed runner ran the installed example with status "
                        "${result}:\n${output}\n${errors}")
endif()

# The installed runner finds the installed prelude when nothing else holds it.
set(work "${STAGE}/../prelude-work")
file(REMOVE_RECURSE "${work}")
file(MAKE_DIRECTORY "${work}")
file(WRITE "${work}/p.zv" "%include \"complex.zv\"\nprint abs(3+4i) \" \" conj(1+i)\n")
execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=ZORVIC_PATH
                        "${STAGE}/bin/ConsoleZorvic" --no-wait p.zv
    WORKING_DIRECTORY "${work}"
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
file(REMOVE_RECURSE "${work}")
if(NOT result EQUAL 0 OR NOT output MATCHES "^5 1-i\n")
    message(FATAL_ERROR "The installed runner did not find the installed prelude "
                        "(status ${result}):\n${output}\n${errors}")
endif()

set(pages ConsoleZorvic.1)
if(WITH_GUI)
    list(APPEND pages ZorvicGUI.1)
endif()
foreach(page IN LISTS pages)
    execute_process(COMMAND gzip -dc "${STAGE}/share/man/man1/${page}.gz"
        RESULT_VARIABLE result OUTPUT_VARIABLE unpacked)
    file(READ "${SOURCE_DIR}/docs/man/${page}" source)
    if(NOT result EQUAL 0 OR NOT unpacked STREQUAL source)
        message(FATAL_ERROR "The installed ${page}.gz does not unpack to docs/man/${page}")
    endif()
endforeach()

# The installed README names only what is installed: every file or folder it quotes
# (a quoted word with a "/" or a file extension) lies in the documentation folder, in
# Zorvic's data folder or, for a path from "share/", under the prefix.
set(docDir "${STAGE}/share/doc/zorvic")
file(READ "${docDir}/README.md" readme)
string(REGEX MATCHALL "`[^` ]+`|\\]\\([^) ]+\\)" quoted "${readme}")
foreach(item IN LISTS quoted)
    string(REGEX REPLACE "^`|`$|^\\]\\(|\\)$" "" name "${item}")
    if(NOT name MATCHES "/|[A-Za-z0-9]\\.[A-Za-z]+$" OR name MATCHES "^\\.")
        continue()
    endif()
    if(NOT EXISTS "${docDir}/${name}" AND NOT EXISTS "${STAGE}/share/zorvic/${name}"
       AND NOT EXISTS "${STAGE}/${name}")
        message(FATAL_ERROR "The installed README names ${name}, which is not installed")
    endif()
endforeach()
