# The program as a Linux desktop knows it: a desktop entry in
# share/applications and its icon in the hicolor theme.  The icon is drawn
# at build time from icon 1 of the compiled resources, so the artwork has
# one source.  Included at the end of the top level, once the module
# settings (TARVELIN_MODULE_NAME, TARVELIN_MODULE_DESCRIPTION) and the
# module image exist.
if(NOT TARGET tarvelin_module_image OR NOT TARVELIN_MODULE_NAME)
    return()
endif()
set(linux_dir ${CMAKE_CURRENT_LIST_DIR})
set(linux_out ${PROJECT_BINARY_DIR}/resources/linux)

string(TOLOWER "${TARVELIN_MODULE_NAME}" TARVELIN_PROGRAM_NAME)

add_executable(tarvelin_icon_png ${linux_dir}/icon_png.cpp)
target_include_directories(tarvelin_icon_png PRIVATE ${PROJECT_SOURCE_DIR}/resources)
target_link_libraries(tarvelin_icon_png PRIVATE tarvelin_module_image tarvelin_qt_icon)
tarvelin_warnings(tarvelin_icon_png)

set(icon_file ${linux_out}/${TARVELIN_PROGRAM_NAME}.png)
add_custom_command(
    OUTPUT ${icon_file}
    COMMAND tarvelin_icon_png ${icon_file}
    DEPENDS tarvelin_icon_png
    COMMENT "Drawing the desktop icon from the compiled resources"
    VERBATIM)
add_custom_target(tarvelin_desktop_icon ALL DEPENDS ${icon_file})

set(desktop_file ${linux_out}/${TARVELIN_PROGRAM_NAME}.desktop)
configure_file(${linux_dir}/tarvelin.desktop.in ${desktop_file} @ONLY)

install(FILES ${desktop_file} DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${icon_file} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/32x32/apps)
