# Installation and packaging: the two programs, their manual pages, the MIME type of
# Zorvic programs, the editor's desktop entry and icon, the TextMate grammar and the
# documentation. CPack makes a Debian package of the same files (cpack -G DEB); its
# dependencies come from dpkg-shlibdeps (Debian: dpkg-dev, file).

include(GNUInstallDirs)

set(zorvicDocDir ${CMAKE_INSTALL_DATADIR}/doc/zorvic)

install(TARGETS ConsoleZorvic RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET ZorvicGUI)
    install(TARGETS ZorvicGUI RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

# Manual pages, compressed as Debian keeps them.
set(zorvicManPages ConsoleZorvic.1)
if(TARGET ZorvicGUI)
    list(APPEND zorvicManPages ZorvicGUI.1)
endif()
find_program(ZORVIC_GZIP gzip REQUIRED)
set(zorvicPackedPages)
foreach(page IN LISTS zorvicManPages)
    set(source ${PROJECT_SOURCE_DIR}/docs/man/${page})
    set(copy ${PROJECT_BINARY_DIR}/man/${page})
    add_custom_command(OUTPUT ${copy}.gz
        COMMAND ${CMAKE_COMMAND} -E copy ${source} ${copy}
        COMMAND ${ZORVIC_GZIP} -9 -n -f ${copy}
        DEPENDS ${source}
        COMMENT "Compressing the manual page ${page}"
        VERBATIM)
    list(APPEND zorvicPackedPages ${copy}.gz)
endforeach()
add_custom_target(zorvic_man_pages ALL DEPENDS ${zorvicPackedPages})
install(FILES ${zorvicPackedPages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# "*.zv" is text/x-zorvic; the desktop entry opens that type in the editor.
install(FILES ${PROJECT_SOURCE_DIR}/data/zorvic-mime.xml
    DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages RENAME zorvic.xml)
if(TARGET ZorvicGUI)
    install(FILES ${PROJECT_SOURCE_DIR}/data/zorvic.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
    install(FILES ${PROJECT_SOURCE_DIR}/data/zorvic.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
endif()

install(FILES ${PROJECT_SOURCE_DIR}/data/zorvic.tmLanguage.json
    ${PROJECT_SOURCE_DIR}/data/complex.zv
    DESTINATION ${CMAKE_INSTALL_DATADIR}/zorvic)
# The installed README names only what is installed (the project's README also
# describes the source tree: scripts, tests, a screenshot).
if(TARGET ZorvicGUI)
    set(ZORVIC_README_EDITOR "- `ZorvicGUI` is the editor: a coloured code editor with file commands and two run
  commands. Its manual page is `ZorvicGUI(1)`.
")
else()
    set(ZORVIC_README_EDITOR "")
endif()
configure_file(${PROJECT_SOURCE_DIR}/docs/package-readme.md.in
    ${PROJECT_BINARY_DIR}/doc/README.md @ONLY)

# The licence in Debian's machine-readable copyright format, made from LICENSE so that
# its text is written once: the licence text indented, blank lines as " .". The title
# ("MIT License", named Expat below) and the copyright line are fields of their own.
file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE zorvicLicence)
list(POP_FRONT zorvicLicence zorvicLicenceTitle)
list(FILTER zorvicLicence EXCLUDE REGEX "^Copyright ")
set(zorvicCopyright "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: Zorvic

Files: *
Copyright: 2026 The Zorvic developers
License: Expat
")
set(zorvicLicenceStarted OFF)
foreach(line IN LISTS zorvicLicence)
    if(NOT zorvicLicenceStarted AND line STREQUAL "")
        continue() # the blank lines after the title
    endif()
    set(zorvicLicenceStarted ON)
    if(line STREQUAL "")
        string(APPEND zorvicCopyright " .\n")
    else()
        string(APPEND zorvicCopyright " ${line}\n")
    endif()
endforeach()
file(GENERATE OUTPUT ${PROJECT_BINARY_DIR}/doc/copyright CONTENT "${zorvicCopyright}")

# The changelog, compressed as Debian keeps it.
set(zorvicChangelog ${PROJECT_BINARY_DIR}/doc/changelog)
add_custom_command(OUTPUT ${zorvicChangelog}.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/data/changelog ${zorvicChangelog}
    COMMAND ${ZORVIC_GZIP} -9 -n -f ${zorvicChangelog}
    DEPENDS ${PROJECT_SOURCE_DIR}/data/changelog
    COMMENT "Compressing the changelog"
    VERBATIM)
add_custom_target(zorvic_changelog ALL DEPENDS ${zorvicChangelog}.gz)

install(FILES ${PROJECT_BINARY_DIR}/doc/README.md ${PROJECT_SOURCE_DIR}/docs/language.md
    ${PROJECT_BINARY_DIR}/doc/copyright ${zorvicChangelog}.gz
    DESTINATION ${zorvicDocDir})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/ DESTINATION ${zorvicDocDir}/examples
    FILES_MATCHING PATTERN "*.zv")

# The Debian package.
set(ZORVIC_PACKAGE_CONTACT "Zorvic maintainers <maintainers@zorvic.invalid>"
    CACHE STRING "Maintainer of the Debian package")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zorvic)
set(CPACK_PACKAGE_VENDOR "Zorvic")
set(CPACK_PACKAGE_CONTACT "${ZORVIC_PACKAGE_CONTACT}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "small interpreted language that computes with complex numbers")
# Lines of the extended description stay within 72 columns, as Debian asks.
set(CPACK_PACKAGE_DESCRIPTION
    "Zorvic programs compute with complex numbers: variables, indexed
elements, user functions and operators, loops, procedures and a library
of elementary functions, sums, products, binomial probabilities, a
numerical derivative and a Newton solver. ConsoleZorvic runs a program
file or reads one line by line in an interactive console.")
if(TARGET ZorvicGUI)
    string(APPEND CPACK_PACKAGE_DESCRIPTION
        "\nZorvicGUI is a desktop editor that colours Zorvic programs and runs
them.")
endif()
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION interpreters)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# libedit is opened at run time, so dpkg-shlibdeps cannot see it.
if(ZORVIC_LIBEDIT_PACKAGE)
    set(CPACK_DEBIAN_PACKAGE_DEPENDS ${ZORVIC_LIBEDIT_PACKAGE})
endif()
# The MIME type needs the MIME database; the editor's console run needs a terminal.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "shared-mime-info")
if(TARGET ZorvicGUI)
    string(APPEND CPACK_DEBIAN_PACKAGE_RECOMMENDS ", x-terminal-emulator")
endif()
include(CPack)
