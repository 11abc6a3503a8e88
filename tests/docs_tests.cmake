# Tests of what a user gets on the desktop: the language guide's examples, the manual
# page, the interactive console, the TextMate grammar, the staged install and the
# Debian package. Included from tests/CMakeLists.txt.

if(NOT TARGET zorvic_interactive)
    include(${PROJECT_SOURCE_DIR}/cmake/interactive.cmake)
endif()

add_executable(docs_tests docs_test.cpp manpage_test.cpp)
if(ZORVIC_SANITIZE)
    # g++ 12 under the sanitizers warns wrongly inside std::regex's std::function.
    set_source_files_properties(manpage_test.cpp PROPERTIES
        COMPILE_OPTIONS -Wno-maybe-uninitialized)
endif()
target_link_libraries(docs_tests PRIVATE zorvic_test_support zorvic_interactive
    GTest::gtest_main)
target_compile_definitions(docs_tests PRIVATE
    ZORVIC_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    CONSOLE_ZORVIC="$<TARGET_FILE:ConsoleZorvic>")
add_dependencies(docs_tests ConsoleZorvic)
gtest_discover_tests(docs_tests DISCOVERY_TIMEOUT 60)

add_executable(interactive_tests interactive_test.cpp)
target_link_libraries(interactive_tests PRIVATE zorvic_interactive GTest::gtest_main util)
target_include_directories(interactive_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/support)
target_compile_definitions(interactive_tests PRIVATE
    ZORVIC_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    CONSOLE_ZORVIC="$<TARGET_FILE:ConsoleZorvic>")
add_dependencies(interactive_tests ConsoleZorvic)
gtest_discover_tests(interactive_tests DISCOVERY_TIMEOUT 60)

find_package(Python3 COMPONENTS Interpreter)
if(Python3_Interpreter_FOUND)
    add_test(NAME grammar_colouring
        COMMAND Python3::Interpreter ${CMAKE_CURRENT_SOURCE_DIR}/install/check_grammar.py
                ${PROJECT_SOURCE_DIR}/data/zorvic.tmLanguage.json)
else()
    message(WARNING "python3 not found: the test of the TextMate grammar is left out")
endif()

# The staged install: one test installs, the others look at what it installed.
set(zorvicStage ${CMAKE_CURRENT_BINARY_DIR}/install-stage)
set(zorvicWithGui $<BOOL:$<TARGET_EXISTS:ZorvicGUI>>)
add_test(NAME install_stage
    COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${PROJECT_BINARY_DIR} -DSTAGE=${zorvicStage}
            -P ${CMAKE_CURRENT_SOURCE_DIR}/install/stage.cmake)
set_tests_properties(install_stage PROPERTIES
    FIXTURES_SETUP zorvic_stage RESOURCE_LOCK zorvic_install)

add_test(NAME install_file_list
    COMMAND ${CMAKE_COMMAND} -DSTAGE=${zorvicStage} -DSOURCE_DIR=${PROJECT_SOURCE_DIR}
            -DWITH_GUI=${zorvicWithGui}
            -P ${CMAKE_CURRENT_SOURCE_DIR}/install/check_file_list.cmake)
set_tests_properties(install_file_list PROPERTIES FIXTURES_REQUIRED zorvic_stage)

find_program(ZORVIC_UPDATE_MIME update-mime-database)
find_program(ZORVIC_UPDATE_DESKTOP update-desktop-database)
find_program(ZORVIC_DESKTOP_VALIDATE desktop-file-validate)
if(ZORVIC_UPDATE_MIME)
    set(desktopDatabase)
    if(TARGET ZorvicGUI AND ZORVIC_UPDATE_DESKTOP)
        set(desktopDatabase -DUPDATE_DESKTOP=${ZORVIC_UPDATE_DESKTOP})
    endif()
    add_test(NAME install_mime_type
        COMMAND ${CMAKE_COMMAND} -DSTAGE=${zorvicStage}
                -DWORK=${CMAKE_CURRENT_BINARY_DIR}/install-mime
                -DUPDATE_MIME=${ZORVIC_UPDATE_MIME} ${desktopDatabase}
                -P ${CMAKE_CURRENT_SOURCE_DIR}/install/check_mime.cmake)
    set_tests_properties(install_mime_type PROPERTIES FIXTURES_REQUIRED zorvic_stage)
else()
    message(WARNING "update-mime-database not found (shared-mime-info): "
                    "the test of the installed MIME type is left out")
endif()
if(TARGET ZorvicGUI)
    if(ZORVIC_DESKTOP_VALIDATE)
        add_test(NAME install_desktop_entry
            COMMAND ${ZORVIC_DESKTOP_VALIDATE}
                    ${zorvicStage}/share/applications/zorvic.desktop)
        set_tests_properties(install_desktop_entry PROPERTIES FIXTURES_REQUIRED zorvic_stage)
    else()
        message(WARNING "desktop-file-validate not found (desktop-file-utils): "
                        "the test of the installed desktop entry is left out")
    endif()
endif()

find_program(ZORVIC_DPKG_DEB dpkg-deb)
find_program(ZORVIC_DPKG_SHLIBDEPS dpkg-shlibdeps)
find_program(ZORVIC_LINTIAN lintian)
if(NOT ZORVIC_LINTIAN)
    message(WARNING "lintian not found: the Debian package is built but not checked by it")
endif()
if(ZORVIC_DPKG_DEB AND ZORVIC_DPKG_SHLIBDEPS)
    set(zorvicDefinitions $<TARGET_PROPERTY:zorvic_interactive,COMPILE_DEFINITIONS>)
    set(zorvicLineEditing $<IN_LIST:ZORVIC_HAVE_LIBEDIT,${zorvicDefinitions}>)
    add_test(NAME package_deb
        COMMAND ${CMAKE_COMMAND} -DCPACK=${CMAKE_CPACK_COMMAND}
                -DCPACK_CONFIG=${PROJECT_BINARY_DIR}/CPackConfig.cmake
                -DDPKG_DEB=${ZORVIC_DPKG_DEB} -DWORK=${CMAKE_CURRENT_BINARY_DIR}/package
                -DSOURCE_DIR=${PROJECT_SOURCE_DIR} -DWITH_GUI=${zorvicWithGui}
                -DLINE_EDITING=${zorvicLineEditing} -DLINTIAN=${ZORVIC_LINTIAN}
                -P ${CMAKE_CURRENT_SOURCE_DIR}/install/check_deb.cmake)
    set_tests_properties(package_deb PROPERTIES RESOURCE_LOCK zorvic_install)
else()
    message(WARNING "dpkg-deb or dpkg-shlibdeps not found (dpkg-dev): "
                    "the test of the Debian package is left out")
endif()
