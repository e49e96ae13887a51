# Installs the build into a fresh prefix and checks that a Linux desktop
# finds the program there: the executable, its Qt module where the program
# looks for it, its desktop entry and its icon.
#   cmake -DBUILD_DIR=... -DPREFIX=... -DPROGRAM=... -DNAME=... -DMODULE_DIR=... -P check_install.cmake
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
    RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "cmake --install failed: ${result}")
endif()

set(program ${PREFIX}/bin/${PROGRAM})
set(module ${PREFIX}/${MODULE_DIR}/qt-presentation.so)
set(entry ${PREFIX}/share/applications/${PROGRAM}.desktop)
set(icon ${PREFIX}/share/icons/hicolor/32x32/apps/${PROGRAM}.png)
foreach(file ${program} ${module} ${entry} ${icon})
    if(NOT EXISTS ${file})
        message(FATAL_ERROR "not installed: ${file}")
    endif()
endforeach()
if(IS_DIRECTORY ${program})
    message(FATAL_ERROR "${program} is a folder")
endif()

file(STRINGS ${entry} lines)
foreach(wanted "[Desktop Entry]" "Type=Application" "Name=${NAME}" "Exec=${PROGRAM}" "Icon=${PROGRAM}")
    list(FIND lines "${wanted}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "${entry} lacks the line \"${wanted}\"")
    endif()
endforeach()

# A PNG whose header says 32 by 32: the signature, then IHDR's width and height.
file(READ ${icon} header LIMIT 24 HEX)
if(NOT header STREQUAL "89504e470d0a1a0a0000000d49484452000000200000002" AND
   NOT header MATCHES "^89504e470d0a1a0a0000000d4948445200000020 *00000020$")
    message(FATAL_ERROR "${icon} is no 32x32 PNG (header ${header})")
endif()
message(STATUS "installed: ${program}, ${entry}, ${icon}")
