# The interactive console (ConsoleZorvic --interactive) as a library of its own, with
# line editing and history from libedit (Debian: libedit-dev) when it is found.
# Without libedit the console still works and reads plain lines.

add_library(zorvic_interactive STATIC ${PROJECT_SOURCE_DIR}/console/interactive.cpp)
target_include_directories(zorvic_interactive PUBLIC ${PROJECT_SOURCE_DIR}/console)
target_link_libraries(zorvic_interactive PUBLIC zorvic_console)

option(ZORVIC_LINE_EDITING "Line editing in the interactive console (needs libedit)" ON)

if(ZORVIC_LINE_EDITING)
    find_path(ZORVIC_LIBEDIT_INCLUDE_DIR editline/readline.h)
    find_library(ZORVIC_LIBEDIT_LIBRARY edit)
endif()

if(ZORVIC_LINE_EDITING AND ZORVIC_LIBEDIT_INCLUDE_DIR AND ZORVIC_LIBEDIT_LIBRARY)
    message(STATUS "Interactive console: line editing with ${ZORVIC_LIBEDIT_LIBRARY}")
    # Opened at run time by its soname (libedit.so.2), not linked: see interactive.cpp.
    file(REAL_PATH ${ZORVIC_LIBEDIT_LIBRARY} zorvicLibeditFile)
    get_filename_component(zorvicLibeditName ${zorvicLibeditFile} NAME)
    string(REGEX MATCH "^libedit\\.so\\.[0-9]+" ZORVIC_LIBEDIT_SONAME "${zorvicLibeditName}")
    if(NOT ZORVIC_LIBEDIT_SONAME)
        set(ZORVIC_LIBEDIT_SONAME libedit.so.2)
    endif()
    target_link_libraries(zorvic_interactive PRIVATE ${CMAKE_DL_LIBS})
    target_compile_definitions(zorvic_interactive PRIVATE ZORVIC_HAVE_LIBEDIT
        ZORVIC_LIBEDIT_SONAME="${ZORVIC_LIBEDIT_SONAME}")
    # For the package's dependencies (install.cmake, in the top directory's scope).
    set(ZORVIC_LIBEDIT_PACKAGE libedit2 CACHE INTERNAL "")
else()
    set(ZORVIC_LIBEDIT_PACKAGE "" CACHE INTERNAL "")
    if(ZORVIC_LINE_EDITING)
        message(WARNING "libedit not found (install libedit-dev): the interactive console "
                        "is built without line editing and history")
    else()
        message(STATUS "Interactive console: line editing switched off")
    endif()
endif()
