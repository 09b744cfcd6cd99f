# SPDX-License-Identifier: GPL-3.0-or-later
# `cmake --build --preset windows --target package`: the portable zip and the installer, both
# of the window (qsomend.exe) and the command line (qsomend.com) with their README, licence and
# sample log; the zip holds them in a folder of its name.
install(TARGETS qsomend qsomend_window_program RUNTIME DESTINATION .)
# Under names that Windows opens in a text editor.
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION . RENAME README.txt)
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION . RENAME LICENSE.txt)
install(FILES ${PROJECT_SOURCE_DIR}/examples/sample.adi DESTINATION .)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME qsomend)
set(CPACK_PACKAGE_FILE_NAME qsomend-${PROJECT_VERSION}-windows-x64)
set(CPACK_STRIP_FILES ON)

# The installer, from the same staged files (installer.cmake); cpack hands its script only the
# variables named CPACK_.
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/installer.cmake)
set(CPACK_QSOMEND_INSTALLER_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/qsomend.nsi)
set(CPACK_QSOMEND_INSTALLER_ICON ${PROJECT_BINARY_DIR}/app/qsomend.ico)
