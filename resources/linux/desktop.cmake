# The program as a Linux desktop and its software centres know it: a desktop
# entry in share/applications, its icon in the hicolor theme at every size
# desktops ask for, AppStream metainfo in share/metainfo and the manual page.
# The icons are drawn at build time from icon 1 of the compiled resources,
# so the artwork has one source.  Included at the end of the top level, once
# the module settings (TARVELIN_MODULE_NAME, TARVELIN_MODULE_DESCRIPTION)
# and the module image exist.
set(linux_dir ${CMAKE_CURRENT_LIST_DIR})
set(linux_out ${PROJECT_BINARY_DIR}/resources/linux)

string(TOLOWER "${TARVELIN_MODULE_NAME}" TARVELIN_PROGRAM_NAME)

# Said alike by the desktop entry, the metainfo and the package.
set(TARVELIN_SUMMARY "Shows which modules a program brings into memory when it starts")
set(TARVELIN_APPSTREAM_ID org.tarvelin.tarvelin)
set(TARVELIN_KEYWORDS "shared library" module process memory)

# ---- Icons -------------------------------------------------------------
# 32 and its multiples are the 32-pixel image enlarged; the other sizes are
# drawn as images of their own in the icon (resources/icons/draw_icons.py).
set(TARVELIN_ICON_SIZES 16 22 24 32 48 64 128 256)

add_executable(tarvelin_icon_png ${linux_dir}/icon_png.cpp)
# A build tool of the platform's, not program code: it reads the resources
# through the platform's reader.
target_link_libraries(tarvelin_icon_png PRIVATE tarvelin_layer_startup tarvelin_module_image tarvelin_qt_icon tarvelin_resource_ids)
tarvelin_warnings(tarvelin_icon_png)

set(icon_files)
foreach(size IN LISTS TARVELIN_ICON_SIZES)
    set(icon_file ${linux_out}/${TARVELIN_PROGRAM_NAME}-${size}.png)
    add_custom_command(
        OUTPUT ${icon_file}
        COMMAND tarvelin_icon_png ${size} ${icon_file}
        DEPENDS tarvelin_icon_png
        COMMENT "Drawing the desktop icon at ${size}x${size} from the compiled resources"
        VERBATIM)
    list(APPEND icon_files ${icon_file})
    install(FILES ${icon_file}
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
        RENAME ${TARVELIN_PROGRAM_NAME}.png)
endforeach()
add_custom_target(tarvelin_desktop_icon ALL DEPENDS ${icon_files})

# ---- Desktop entry and metainfo ----------------------------------------
string(JOIN ";" desktop_keywords ${TARVELIN_KEYWORDS})
set(metainfo_keywords)
foreach(keyword IN LISTS TARVELIN_KEYWORDS)
    string(APPEND metainfo_keywords "\n    <keyword>${keyword}</keyword>")
endforeach()

set(desktop_file ${linux_out}/${TARVELIN_PROGRAM_NAME}.desktop)
configure_file(${linux_dir}/tarvelin.desktop.in ${desktop_file} @ONLY)
install(FILES ${desktop_file} DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

set(metainfo_file ${linux_out}/${TARVELIN_APPSTREAM_ID}.metainfo.xml)
configure_file(${linux_dir}/tarvelin.metainfo.xml.in ${metainfo_file} @ONLY)
install(FILES ${metainfo_file} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# ---- Manual page -------------------------------------------------------
# Compressed as Debian wants it, without a name or time stamp in the
# header, so the same page gives the same bytes.
find_program(TARVELIN_GZIP gzip REQUIRED)
set(man_page ${linux_out}/${TARVELIN_PROGRAM_NAME}.1)
configure_file(${linux_dir}/tarvelin.1.in ${man_page} @ONLY)
add_custom_command(
    OUTPUT ${man_page}.gz
    COMMAND ${TARVELIN_GZIP} -9nkf ${man_page}
    DEPENDS ${man_page}
    COMMENT "Compressing the manual page"
    VERBATIM)
add_custom_target(tarvelin_man_page ALL DEPENDS ${man_page}.gz)
install(FILES ${man_page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
