# The Windows program and its packages: a GUI program with its icon, version information and
# manifest built in; an NSIS installer and a portable ZIP through CPack. Included by
# packaging/CMakeLists.txt, after the package's name, vendor and description are set.
set(windows_dir ${CMAKE_CURRENT_LIST_DIR})
set(resources_dir ${CMAKE_CURRENT_BINARY_DIR}/windows)

# No console window. mingw-w64's start-up calls the program's own main() in the window
# subsystem too, so it needs no WinMain of its own nor SDL's.
set_target_properties(engine-cycle PROPERTIES WIN32_EXECUTABLE ON)
# The manifest comes with the resources below, not from the linker.
if(MSVC)
  target_link_options(engine-cycle PRIVATE /MANIFEST:NO)
endif()

# The icon in every size the shell asks for, made from the same pictures as the Linux icon
# theme by tools/frames/icons.
set(ICON_FILE ${PROJECT_SOURCE_DIR}/assets/icons/engine-cycle.ico)

string(REPLACE "." "," ENGINE_CYCLE_RC_VERSION "${PROJECT_VERSION}.0")
set(ENGINE_CYCLE_FILE_VERSION "${PROJECT_VERSION}.0")
set(MANIFEST_FILE ${resources_dir}/engine-cycle.manifest)
configure_file(${windows_dir}/engine-cycle.manifest ${MANIFEST_FILE} @ONLY)
configure_file(${windows_dir}/engine-cycle.rc.in ${resources_dir}/engine-cycle.rc @ONLY)
target_sources(engine-cycle PRIVATE ${resources_dir}/engine-cycle.rc)
set_source_files_properties(${resources_dir}/engine-cycle.rc TARGET_DIRECTORY engine-cycle
                            PROPERTIES OBJECT_DEPENDS "${ICON_FILE};${MANIFEST_FILE}")

# The program goes alone into the top of its folder, with its copyright notice beside it.
install(TARGETS engine-cycle RUNTIME DESTINATION .)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright DESTINATION . RENAME copyright.txt)

set(CPACK_GENERATOR NSIS64 ZIP)
# The installer's script comes from NSIS.template.in here: it offers the install for anyone using
# this computer or for the current user alone.
set(CPACK_MODULE_PATH ${windows_dir})
# The licence page shows the program's copyright and licence.
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/packaging/copyright)
set(CPACK_PACKAGE_FILE_NAME "engine-cycle-${PROJECT_VERSION}-win64")
set(CPACK_PACKAGE_INSTALL_DIRECTORY engine-cycle)
set(CPACK_PACKAGE_EXECUTABLES engine-cycle engine-cycle)
set(CPACK_NSIS_EXECUTABLES_DIRECTORY .)
set(CPACK_NSIS_PACKAGE_NAME engine-cycle)
set(CPACK_NSIS_DISPLAY_NAME engine-cycle)
set(CPACK_NSIS_MUI_ICON ${ICON_FILE})
set(CPACK_NSIS_MUI_UNIICON ${ICON_FILE})
set(CPACK_NSIS_INSTALLED_ICON_NAME engine-cycle.exe)
set(CPACK_NSIS_MANIFEST_DPI_AWARE ON)
# 64-bit installer and uninstaller stubs: the program is 64-bit, and they need no 32-bit layer.
set(CPACK_NSIS_DEFINES "Target amd64-unicode")
# The ZIP is the portable program: its files at the top, no folder of the installer's layout.
set(CPACK_ARCHIVE_COMPONENT_INSTALL OFF)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
