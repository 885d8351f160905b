# The target kelvaro_windows_syntax (built by CI after the tests) has the MinGW-w64 C++
# compiler read every source file but the *_unix.cpp ones, in syntax-only mode (nothing
# is compiled to code, as there are no Qt libraries for Windows here), against this
# machine's Qt headers, with the compile definitions and warnings of the program's own
# build. A compile error in a Windows file fails it. Each file is read again only when it
# or a header it includes changes. Without the compiler (`scripts/bootstrap test`
# installs it) the target is left out, and said so.
find_program(KELVARO_MINGW_CXX x86_64-w64-mingw32-g++-posix)
if(NOT KELVARO_MINGW_CXX)
    message(STATUS "x86_64-w64-mingw32-g++-posix not found: the Windows sources are not checked")
    return()
endif()

set(source_dir ${PROJECT_SOURCE_DIR}/src)
file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${source_dir}/*.cpp)
list(FILTER sources EXCLUDE REGEX "_unix\\.cpp$")

# The window library's definitions and include folders cover every source (the core
# library's come to it through linking) but the importers', which add Qt Sql's. Qt's
# include folders are system ones, as in the native build; its Linux mkspecs folder gives
# way to the one for MinGW.
set(target kelvaro_ui)
set(defs "$<TARGET_PROPERTY:${target},COMPILE_DEFINITIONS>")
string(REGEX REPLACE "([][+.*()^$?|\\\\])" "\\\\\\1" source_regex "${source_dir}")
set(not_system "EXCLUDE,^(${source_regex}|.*/mkspecs/.*|/usr/include)$")
set(incs "$<FILTER:$<TARGET_PROPERTY:${target},INCLUDE_DIRECTORIES>,${not_system}>")
set(sql_incs "$<FILTER:$<TARGET_PROPERTY:Qt6::Sql,INTERFACE_INCLUDE_DIRECTORIES>,${not_system}>")
set(flags -std=c++20 -Wall -Wextra -Wpedantic
    "$<$<BOOL:${defs}>:-D$<JOIN:${defs},$<SEMICOLON>-D>>"
    -DKELVARO_APP_ID="${KELVARO_APP_ID}"
    -I${source_dir}
    "$<$<BOOL:${incs}>:-isystem$<JOIN:${incs},$<SEMICOLON>-isystem>>"
    "$<$<BOOL:${sql_incs}>:-isystem$<JOIN:${sql_incs},$<SEMICOLON>-isystem>>")
if(QT6_INSTALL_PREFIX AND EXISTS "${QT6_INSTALL_PREFIX}/${QT6_INSTALL_MKSPECS}/win32-g++")
    list(APPEND flags -isystem "${QT6_INSTALL_PREFIX}/${QT6_INSTALL_MKSPECS}/win32-g++")
endif()
if(WARNINGS_AS_ERRORS)
    list(APPEND flags -Werror)
endif()

set(stamps)
foreach(source IN LISTS sources)
    file(RELATIVE_PATH name ${source_dir} ${source})
    set(stamp ${CMAKE_CURRENT_BINARY_DIR}/windows-syntax/${name}.checked)
    get_filename_component(stamp_dir ${stamp} DIRECTORY)
    add_custom_command(OUTPUT ${stamp}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${stamp_dir}
        COMMAND ${KELVARO_MINGW_CXX} ${flags} -fsyntax-only -MD -MF ${stamp}.d -MT ${stamp}
            ${source}
        COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
        DEPENDS ${source}
        DEPFILE ${stamp}.d
        COMMENT "Reading ${name} with the MinGW-w64 compiler"
        COMMAND_EXPAND_LISTS
        VERBATIM)
    list(APPEND stamps ${stamp})
endforeach()
add_custom_target(kelvaro_windows_syntax DEPENDS ${stamps})
