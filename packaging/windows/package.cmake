# SPDX-License-Identifier: GPL-3.0-or-later
# `cmake --build --preset windows --target package`: the portable zip, the window (qsomend.exe)
# and the command line (qsomend.com) with their README, licence and sample log, in a folder of
# the zip's name.
install(TARGETS qsomend qsomend_window_program RUNTIME DESTINATION .)
# Under names that Windows opens in a text editor.
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION . RENAME README.txt)
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION . RENAME LICENSE.txt)
install(FILES ${PROJECT_SOURCE_DIR}/examples/sample.adi DESTINATION .)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME qsomend)
set(CPACK_PACKAGE_FILE_NAME qsomend-${PROJECT_VERSION}-windows-x64)
set(CPACK_STRIP_FILES ON)
