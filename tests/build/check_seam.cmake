# cmake -DSETTINGS=... -DSOURCE=... -DINTERNAL=... -DPLATFORM=... [-DLAYER=...] -P check_seam.cmake
#
# Compiles SOURCE with the include path of the code it stands for (SETTINGS
# holds the compiler, the language standard and the include path), first
# as it is, then made to include INTERNAL: the program's file with
# REACH_PAST_API, under which it includes a platform header; a platform
# layer's file (LAYER names the layer) with REACH defined as INTERNAL, a
# header of a layer above or beside it.  The first must build, so that the
# second can fail for one reason only: INTERNAL, a header that is there in
# PLATFORM (the platform's folder), is not found.
include(${SETTINGS})

set(flags ${STANDARD} -fsyntax-only)
foreach(dir IN LISTS INCLUDES)
    list(APPEND flags -I${dir})
endforeach()
if(DEFINED LAYER)
    set(what "A file of the ${LAYER} layer")
    set(reach "-DREACH=\"${INTERNAL}\"")
    set(reaching "its include path reaches a layer that is not under it")
    set(out_of_reach "out of the ${LAYER} layer's reach")
else()
    set(what "A program file")
    set(reach -DREACH_PAST_API)
    set(reaching "the program's include path reaches past the API")
    set(out_of_reach "out of the program's reach")
endif()

if(NOT EXISTS ${PLATFORM}/${INTERNAL})
    message(FATAL_ERROR "\"${INTERNAL}\" is no header of the platform's, so the check proves nothing.")
endif()
execute_process(COMMAND ${COMPILER} ${flags} ${SOURCE}
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "${what} does not build even as it is, so the check proves nothing:\n${output}")
endif()

execute_process(COMMAND ${COMPILER} ${flags} ${reach} ${SOURCE}
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(result EQUAL 0)
    message(FATAL_ERROR "${what} that includes \"${INTERNAL}\" builds: ${reaching}.")
endif()
# GCC's words, then clang's.
string(REPLACE "." "\\." internal "${INTERNAL}")
if(NOT output MATCHES "${internal}: No such file or directory" AND NOT output MATCHES "'${internal}' file not found")
    message(FATAL_ERROR "${what} with \"${INTERNAL}\" fails, but not because that header is out of reach:\n${output}")
endif()
message(STATUS "\"${INTERNAL}\" is ${out_of_reach}; the file builds without it.")
