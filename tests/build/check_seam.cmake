# cmake -DSETTINGS=... -DSOURCE=... -DINTERNAL=... -P check_seam.cmake
#
# Compiles SOURCE as the program's code is compiled (SETTINGS holds the
# compiler, the language standard and the include path), first as it is,
# then with REACH_PAST_API, under which it includes the platform header
# INTERNAL.  The first must build, so that the second can fail for one
# reason only: INTERNAL is not found.
include(${SETTINGS})

set(flags ${STANDARD} -fsyntax-only)
foreach(dir IN LISTS INCLUDES)
    list(APPEND flags -I${dir})
endforeach()

execute_process(COMMAND ${COMPILER} ${flags} ${SOURCE}
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "The program file does not build even as it is, so the check proves nothing:\n${output}")
endif()

execute_process(COMMAND ${COMPILER} ${flags} -DREACH_PAST_API ${SOURCE}
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(result EQUAL 0)
    message(FATAL_ERROR "A program file that includes \"${INTERNAL}\" builds: the program's include path reaches past the API.")
endif()
# GCC's words, then clang's.
string(REPLACE "." "\\." internal "${INTERNAL}")
if(NOT output MATCHES "${internal}: No such file or directory" AND NOT output MATCHES "'${internal}' file not found")
    message(FATAL_ERROR "The program file with \"${INTERNAL}\" fails, but not because that header is out of reach:\n${output}")
endif()
message(STATUS "\"${INTERNAL}\" is out of the program's reach; the file builds without it.")
