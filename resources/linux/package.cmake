# The Debian package, made by CPack's DEB generator from what the build
# installs (scripts/package runs it; docs/packaging.md says what goes where).
# Included at the end of the top level, after desktop.cmake.
if(NOT TARVELIN_PROGRAM_NAME)
    return()
endif()
set(debian_dir ${CMAKE_CURRENT_LIST_DIR}/debian)
set(debian_out ${PROJECT_BINARY_DIR}/resources/linux/debian)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${TARVELIN_PROGRAM_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The ${TARVELIN_MODULE_DESCRIPTION} team")
set(CPACK_PACKAGE_CONTACT "The ${TARVELIN_MODULE_DESCRIPTION} team <tarvelin@example.invalid>")
# Debian's synopsis is a phrase, not a sentence: no capital, no full stop.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "show which modules a program brings into memory when it starts")
set(CPACK_PACKAGE_DESCRIPTION
"${TARVELIN_MODULE_DESCRIPTION} lists the programs and shared libraries that the processes of this
machine have mapped, with the number of processes using each. It takes a first
record when its window opens; after you have started the program you want to
study, it records again and lists the modules that are new, or whose usage
count changed, with their names, counts, types and full paths.

It shows its window on X11 or Wayland, and runs in a text terminal when no
display can be reached, as over ssh.")

# The packaging is part of the project itself, so the package is native:
# its version has no Debian revision, and its changelog is changelog.gz.
set(CPACK_DEBIAN_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${CPACK_PACKAGE_CONTACT})
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# dpkg-shlibdeps names the libraries the program and its Qt module link,
# Qt's among them: libqt6gui6 also carries Qt's X11 platform plugin (xcb)
# and depends on what that needs (scripts/check-package checks it does).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The font the Qt presentation draws every text in; the libraries name none,
# and without a font Qt draws each letter as a box.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core")
# Qt's Wayland platform plugin, a plugin no library links: without it Qt
# shows no window where Wayland is the only display.  Recommended, not
# required: the program also runs on X11 and in a terminal.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
# The debug information stays in the build; the package holds the program only.
set(CPACK_STRIP_FILES ON)
# Stripped as dh_strip strips, also of the .comment section (the compiler's
# version, from every object and the C runtime's start files) and .note,
# which lintian names as unneeded.  CPACK_STRIP_FILES installs with
# CMAKE_INSTALL_DO_STRIP set; this runs after the targets are installed.
install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
        foreach(binary ${CMAKE_INSTALL_BINDIR}/$<TARGET_FILE_NAME:tarvelin>
                       ${TARVELIN_PRIVATE_LIBDIR}/$<TARGET_FILE_NAME:tarvelin_qt_module>)
            execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
                \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/\${binary}\" COMMAND_ERROR_IS_FATAL ANY)
        endforeach()
    endif()")
set(CPACK_SOURCE_GENERATOR "")

# What Debian wants in usr/share/doc/<package>: the copyright, and the
# changelog, compressed without a time stamp.
set(doc_dir ${CMAKE_INSTALL_DATADIR}/doc/${CPACK_PACKAGE_NAME})
install(FILES ${debian_dir}/copyright DESTINATION ${doc_dir})

execute_process(COMMAND env LC_ALL=C date -u -R -d ${TARVELIN_RELEASE_DATE}
    OUTPUT_VARIABLE changelog_date OUTPUT_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE date_result)
if(NOT date_result EQUAL 0)
    message(FATAL_ERROR "TARVELIN_RELEASE_DATE ${TARVELIN_RELEASE_DATE} is no date that date(1) reads")
endif()
set(changelog ${debian_out}/changelog)
configure_file(${debian_dir}/changelog.in ${changelog} @ONLY)
add_custom_command(
    OUTPUT ${changelog}.gz
    COMMAND ${TARVELIN_GZIP} -9nkf ${changelog}
    DEPENDS ${changelog}
    COMMENT "Compressing the package's changelog"
    VERBATIM)
add_custom_target(tarvelin_debian_changelog ALL DEPENDS ${changelog}.gz)
install(FILES ${changelog}.gz DESTINATION ${doc_dir})

include(CPack)
