# CPack makes one Debian package that holds exactly the installed files under /usr and
# depends on the shared libraries the programs use.
# Lintian finds no error and no warning in it.
# cmake -DCPACK=<cpack> -DCPACK_CONFIG=<build>/CPackConfig.cmake -DDPKG_DEB=<dpkg-deb>
#       -DWORK=<scratch dir> -DSOURCE_DIR=<source tree> -DWITH_GUI=<0|1>
#       -DLINE_EDITING=<0|1> [-DLINTIAN=<lintian>] -P check_deb.cmake
include(${CMAKE_CURRENT_LIST_DIR}/installed_files.cmake)

file(REMOVE_RECURSE "${WORK}")
execute_process(COMMAND "${CPACK}" --config "${CPACK_CONFIG}" -G DEB -B "${WORK}"
    RESULT_VARIABLE result OUTPUT_VARIABLE log ERROR_VARIABLE log)
file(GLOB packages "${WORK}/*.deb")
list(LENGTH packages count)
if(NOT result EQUAL 0 OR NOT count EQUAL 1)
    message(FATAL_ERROR "cpack made ${count} packages (status ${result}):\n${log}")
endif()

function(field name out)
    execute_process(COMMAND "${DPKG_DEB}" -f "${packages}" ${name}
        OUTPUT_VARIABLE value OUTPUT_STRIP_TRAILING_WHITESPACE)
    set(${out} "${value}" PARENT_SCOPE)
endfunction()

field(Package package)
field(Version version)
field(Depends depends)
# The changelog's newest entry is this version.
file(STRINGS "${SOURCE_DIR}/data/changelog" newest LIMIT_COUNT 1)
if(NOT newest MATCHES "^zorvic \\(${version}\\) ")
    message(FATAL_ERROR "The changelog starts '${newest}', not with version ${version}")
endif()
if(NOT package STREQUAL "zorvic")
    message(FATAL_ERROR "The package is named '${package}'")
endif()
# The console runner carries its own C++ runtime; the editor uses the shared one.
set(needed libc6)
if(LINE_EDITING)
    list(APPEND needed libedit2)
endif()
if(WITH_GUI)
    list(APPEND needed libstdc\\+\\+6 libqt6widgets6 libqscintilla2-qt6)
elseif(depends MATCHES "qt6")
    message(FATAL_ERROR "Without the editor the package depends on Qt: ${depends}")
endif()
foreach(library IN LISTS needed)
    if(NOT depends MATCHES "(^|, )${library}[ ,(-]|(^|, )${library}$")
        message(FATAL_ERROR "Depends lacks ${library}: ${depends}")
    endif()
endforeach()

execute_process(COMMAND "${DPKG_DEB}" -c "${packages}" OUTPUT_VARIABLE listing)
string(REPLACE "\n" ";" lines "${listing}")
set(found)
foreach(line IN LISTS lines)
    # Regular files only: "-rwxr-xr-x root/root 1234 2026-01-01 00:00 ./usr/bin/X"
    if(line MATCHES "^-[^ ]+ +[^ ]+ +[0-9]+ +[^ ]+ +[^ ]+ +\\./usr/(.+)$")
        list(APPEND found "${CMAKE_MATCH_1}")
    endif()
endforeach()
list(SORT found)
zorvic_installed_files(expected "${WITH_GUI}" "${SOURCE_DIR}")
zorvic_compare_files("The package ${packages} holds other files than /usr/..."
    "${expected}" "${found}")

if(LINTIAN)
    execute_process(COMMAND "${LINTIAN}" --fail-on error,warning --no-tag-display-limit
                            "${packages}"
        RESULT_VARIABLE result OUTPUT_VARIABLE log ERROR_VARIABLE log)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "lintian finds fault with ${packages} (status ${result}):\n${log}")
    endif()
endif()
