# cmake -DTOOL=<validator> -DPACKAGE=<Debian package> [-DTOOL_ARGS="<a> <b>"] -DFILE=<file>
#       -DFAIL_REGEX=<regex> [-DALLOW_REGEX=<regex>] -P Validate.cmake
#
# Runs the validator on the file; fails when it is missing, ends with an error, or
# prints a line that FAIL_REGEX matches (^ is the start of a line) and ALLOW_REGEX,
# when given, does not.
if(NOT TOOL)
    message(FATAL_ERROR "The validator is not installed; scripts/bootstrap installs "
        "the package ${PACKAGE}.")
endif()
if(NOT EXISTS "${FILE}")
    message(FATAL_ERROR "${FILE} was not made by the build.")
endif()
separate_arguments(args UNIX_COMMAND "${TOOL_ARGS}")
execute_process(COMMAND ${TOOL} ${args} ${FILE}
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
message("${output}")
if(NOT result EQUAL 0)
    message(FATAL_ERROR "${TOOL} rejects ${FILE} (exit status ${result}).")
endif()
string(REPLACE ";" "," lines "${output}")
string(REPLACE "\n" ";" lines "${lines}")
foreach(line IN LISTS lines)
    if(ALLOW_REGEX AND line MATCHES "${ALLOW_REGEX}")
        continue()
    endif()
    if(line MATCHES "${FAIL_REGEX}")
        message(FATAL_ERROR "${TOOL} complains about ${FILE}: ${line}")
    endif()
endforeach()
