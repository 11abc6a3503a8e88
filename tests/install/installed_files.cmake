# The files an install puts under its prefix, relative to it, sorted.
function(zorvic_installed_files out withGui sourceDir)
    set(files
        bin/ConsoleZorvic
        share/man/man1/ConsoleZorvic.1.gz
        share/mime/packages/zorvic.xml
        share/zorvic/zorvic.tmLanguage.json
        share/zorvic/complex.zv
        share/doc/zorvic/README.md
        share/doc/zorvic/language.md
        share/doc/zorvic/copyright
        share/doc/zorvic/changelog.gz)
    if(withGui)
        list(APPEND files
            bin/ZorvicGUI
            share/man/man1/ZorvicGUI.1.gz
            share/applications/zorvic.desktop
            share/icons/hicolor/scalable/apps/zorvic.svg)
    endif()
    file(GLOB examples RELATIVE "${sourceDir}/examples" "${sourceDir}/examples/*.zv")
    foreach(example IN LISTS examples)
        list(APPEND files share/doc/zorvic/examples/${example})
    endforeach()
    list(SORT files)
    set(${out} "${files}" PARENT_SCOPE)
endfunction()

# Fails with the differences when two sorted file lists differ.
function(zorvic_compare_files what expected found)
    set(missing ${expected})
    set(unexpected ${found})
    if(found)
        list(REMOVE_ITEM missing ${found})
    endif()
    if(expected)
        list(REMOVE_ITEM unexpected ${expected})
    endif()
    if(missing OR unexpected)
        list(JOIN missing "\n  " missing)
        list(JOIN unexpected "\n  " unexpected)
        message(FATAL_ERROR "${what}\nmissing:\n  ${missing}\nunexpected:\n  ${unexpected}")
    endif()
endfunction()
