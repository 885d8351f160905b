# cmake -DGROFF=<groff> -DPAGE=<kelvaro.1> -DKELVARO=<executable> -P CheckManualPage.cmake
#
# The manual page renders without a warning of groff, and it has an entry under OPTIONS
# for every switch that `kelvaro --help` lists, so the two cannot drift apart.
if(NOT GROFF)
    message(FATAL_ERROR "groff is not installed; scripts/bootstrap installs groff-base.")
endif()

# Plain text: no overstriking for bold and underline (grotty -c -b -o -u).
execute_process(COMMAND ${GROFF} -man -Tascii -ww -P-cbou ${PAGE}
    RESULT_VARIABLE result OUTPUT_VARIABLE page ERROR_VARIABLE warnings)
if(NOT result EQUAL 0 OR NOT warnings STREQUAL "")
    message(FATAL_ERROR "groff cannot render ${PAGE} cleanly (exit status ${result}):\n"
        "${warnings}")
endif()

execute_process(COMMAND ${KELVARO} --help
    RESULT_VARIABLE result OUTPUT_VARIABLE usage ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "kelvaro --help failed (exit status ${result}):\n${errors}")
endif()

# The switches are the words starting with "/" or "-" at the start of the usage's
# indented lines ("  /tray, /noa  start in ...").
set(switches)
string(REPLACE "\n" ";" lines "${usage}")
foreach(line IN LISTS lines)
    if(line MATCHES "^ +([-/][^ ,]*(, [-/][^ ,]*)*)")
        string(REPLACE ", " ";" found "${CMAKE_MATCH_1}")
        list(APPEND switches ${found})
    endif()
endforeach()
if(NOT switches)
    message(FATAL_ERROR "No switch found in the output of kelvaro --help:\n${usage}")
endif()

# Each switch must be the tag of an entry under OPTIONS: a line of the rendered section
# that starts with nothing but switches ("       /tray, /noa"); a short tag shares its
# line with the text, two spaces or more away ("       /tray  Start in ...").
if(NOT page MATCHES "\nOPTIONS\n(.*)")
    message(FATAL_ERROR "The manual page has no OPTIONS section:\n${page}")
endif()
string(REGEX REPLACE "\n[A-Z][A-Z ]*\n.*" "" options "${CMAKE_MATCH_1}")
set(explained)
string(REPLACE "\n" ";" lines "${options}")
foreach(line IN LISTS lines)
    if(line MATCHES "^       ([-/][^ ,]*(, [-/][^ ,]*)*)(   *[^ ].*)?$")
        string(REPLACE ", " ";" found "${CMAKE_MATCH_1}")
        list(APPEND explained ${found})
    endif()
endforeach()
set(missing ${switches})
list(REMOVE_ITEM missing ${explained})
if(missing)
    message(FATAL_ERROR "The manual page does not explain: ${missing}\n\n${options}")
endif()
message(STATUS "The manual page explains: ${switches}")
