# SPDX-License-Identifier: GPL-3.0-or-later
# Run by cpack once the zip's files are staged: the installer, qsomend-VERSION-setup.exe, made by
# NSIS from the same files, beside the zip.
find_program(makensis makensis)
if(NOT makensis)
  message(FATAL_ERROR "makensis not found: install NSIS (Debian package nsis) to make the installer")
endif()
set(staged ${CPACK_TEMPORARY_INSTALL_DIRECTORY})
if(NOT EXISTS ${staged}/qsomend.exe)
  message(FATAL_ERROR "the staged files are not in ${staged}")
endif()
set(installer ${CPACK_PACKAGE_DIRECTORY}/qsomend-${CPACK_PACKAGE_VERSION}-setup.exe)
execute_process(
  COMMAND ${makensis} -V2 -INPUTCHARSET UTF8 -DVERSION=${CPACK_PACKAGE_VERSION}
          -DFILES=${staged} -DICON=${CPACK_QSOMEND_INSTALLER_ICON} -DOUTFILE=${installer}
          ${CPACK_QSOMEND_INSTALLER_SCRIPT}
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "makensis failed to make ${installer}")
endif()
message(STATUS "Installer ${installer} generated.")
