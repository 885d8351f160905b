# cmake -DBUILD_DIR=<build> -DROOT=<empty DESTDIR> -DPREFIX=<prefix>
#       -DEXPECTED=<installed-files.txt> -DAPP_ID=<id> -DRELEASE=<x.y.z> -DVERSION=<x.y.z.b>
#       -P CheckInstall.cmake
#
# Installs the build into ROOT as `DESTDIR=ROOT cmake --install` does and checks what
# lands there: exactly the files of the list, PNG icons of the size their folder names,
# a desktop entry whose icon and program are installed, metainfo that names that entry
# and the release, a manual page that unpacks, and an executable that runs.
file(REMOVE_RECURSE "${ROOT}")
execute_process(
    COMMAND ${CMAKE_COMMAND} -E env "DESTDIR=${ROOT}"
            ${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix "${PREFIX}"
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "cmake --install failed (exit status ${result}):\n${output}")
endif()

set(top "${ROOT}${PREFIX}")
set(failures)
macro(fail text)
    list(APPEND failures "${text}")
endmacro()

# ---- Exactly the listed files, and nothing outside the prefix ----
file(STRINGS "${EXPECTED}" expected REGEX "^[^#]")
list(TRANSFORM expected PREPEND "${PREFIX}/")
file(GLOB_RECURSE installed LIST_DIRECTORIES false RELATIVE "${ROOT}" "${ROOT}/*")
list(TRANSFORM installed PREPEND "/")
set(missing ${expected})
list(REMOVE_ITEM missing ${installed})
set(unexpected ${installed})
list(REMOVE_ITEM unexpected ${expected})
foreach(path IN LISTS missing)
    fail("not installed: ${path}")
endforeach()
foreach(path IN LISTS unexpected)
    fail("installed but not listed: ${path}")
endforeach()

# ---- Icons ----
file(GLOB pngs "${top}/share/icons/hicolor/*/apps/*.png")
foreach(png IN LISTS pngs)
    get_filename_component(folder "${png}" DIRECTORY)
    get_filename_component(folder "${folder}" DIRECTORY)
    get_filename_component(folder "${folder}" NAME)
    # The signature, then the IHDR chunk: width and height as 32-bit big-endian numbers.
    file(READ "${png}" header LIMIT 24 HEX)
    if(NOT header MATCHES "^89504e470d0a1a0a0000000d49484452(........)(........)$")
        fail("not a PNG picture: ${png}")
        continue()
    endif()
    math(EXPR width "0x${CMAKE_MATCH_1}")
    math(EXPR height "0x${CMAKE_MATCH_2}")
    if(NOT folder STREQUAL "${width}x${height}")
        fail("${png} is ${width}x${height} pixels")
    endif()
endforeach()

# ---- The desktop entry names what is installed ----
set(desktop "${top}/share/applications/${APP_ID}.desktop")
if(EXISTS "${desktop}")
    file(STRINGS "${desktop}" icon REGEX "^Icon=")
    string(REPLACE "Icon=" "" icon "${icon}")
    if(NOT EXISTS "${top}/share/icons/hicolor/scalable/apps/${icon}.svg")
        fail("the desktop entry's icon \"${icon}\" is not installed")
    endif()
    file(STRINGS "${desktop}" exec REGEX "^Exec=")
    string(REGEX REPLACE "^Exec=([^ ]*).*" "\\1" program "${exec}")
    if(NOT EXISTS "${top}/bin/${program}")
        fail("the desktop entry starts \"${program}\", which is not installed")
    endif()
endif()

# ---- The metainfo names the entry and the release ----
set(metainfo "${top}/share/metainfo/${APP_ID}.metainfo.xml")
if(EXISTS "${metainfo}")
    file(READ "${metainfo}" xml)
    if(NOT xml MATCHES "<id>${APP_ID}</id>")
        fail("the metainfo's id is not ${APP_ID}")
    endif()
    if(NOT xml MATCHES "<launchable type=\"desktop-id\">([^<]*)</launchable>"
       OR NOT EXISTS "${top}/share/applications/${CMAKE_MATCH_1}")
        fail("the metainfo's launchable is not the installed desktop entry")
    endif()
    if(NOT xml MATCHES "<release version=\"${RELEASE}\" date=\"[0-9]+-[0-9]+-[0-9]+\"")
        fail("the metainfo does not name the release ${RELEASE} with its date")
    endif()
endif()

# ---- The manual page unpacks ----
find_program(GZIP gzip)
if(EXISTS "${top}/share/man/man1/kelvaro.1.gz")
    execute_process(COMMAND ${GZIP} -dc "${top}/share/man/man1/kelvaro.1.gz"
        RESULT_VARIABLE result OUTPUT_VARIABLE page ERROR_QUIET)
    if(NOT result EQUAL 0 OR NOT page MATCHES "^\\.TH KELVARO 1 ")
        fail("the installed manual page does not unpack to a manual page")
    endif()
endif()

# ---- The installed executable runs ----
if(EXISTS "${top}/bin/kelvaro")
    execute_process(COMMAND "${top}/bin/kelvaro" --version
        RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(NOT result EQUAL 0 OR NOT output STREQUAL "Kelvaro ${VERSION}\n")
        fail("the installed kelvaro --version gives (exit status ${result}): ${output}")
    endif()
endif()

if(failures)
    list(JOIN failures "\n  " text)
    message(FATAL_ERROR "The installation in ${ROOT} is wrong:\n  ${text}")
endif()
list(LENGTH installed count)
message(STATUS "${count} files installed under ${top}, as listed")
