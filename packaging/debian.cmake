# SPDX-License-Identifier: GPL-3.0-or-later
# `cpack -G DEB`: what `cmake --install` puts in place, as a Debian package.
set(CPACK_PACKAGE_NAME qsomend)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "convert DX4WIN ADIF logs into more standard ADIF")
# Lines of at most 80 characters, as Debian's checker wants them.
set(CPACK_PACKAGE_DESCRIPTION "QSOMEND moves what DX4WIN leaves in free text into the ADIF fields other
programs read: frequency, QSL manager, operator, name and QTH; PSK and PSK3
become PSK31. It has a window, which opens logs from the file manager, and a
command line (qsomend convert).")
# A placeholder address on a domain reserved for examples: a packager sets their own. (The
# earlier default had no address; a build folder that still holds it takes the new one.)
if(CPACK_PACKAGE_CONTACT STREQUAL "QSOMEND developers")
  unset(CPACK_PACKAGE_CONTACT CACHE)
endif()
set(CPACK_PACKAGE_CONTACT "QSOMEND developers <qsomend@example.org>"
    CACHE STRING "Maintainer of the Debian package: Name <address>")
# The package's documentation as Debian has it: the copyright in its machine-readable form (the
# licence text is the system's), and a changelog compressed the reproducible way.
configure_file(${PROJECT_SOURCE_DIR}/packaging/changelog.in changelog @ONLY)
add_custom_command(OUTPUT changelog.gz COMMAND ${QSOMEND_GZIP} -9nkf changelog
                   DEPENDS ${PROJECT_BINARY_DIR}/changelog)
add_custom_target(qsomend_changelog ALL DEPENDS changelog.gz)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright ${PROJECT_BINARY_DIR}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
set(CPACK_DEBIAN_PACKAGE_SECTION hamradio)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
find_program(QSOMEND_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(QSOMEND_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()
