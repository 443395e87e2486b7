# SPDX-License-Identifier: GPL-3.0-or-later
# Run by cpack once it has staged the files to be packaged: writes the Debian changelog,
# signed by the package's maintainer, as usr/share/doc/imbrica/changelog.gz (gzip -9n, so the
# bytes do not depend on the time of the build).
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()
set(IMBRICA_CHANGELOG_MAINTAINER "${CPACK_DEBIAN_PACKAGE_MAINTAINER}")
if(IMBRICA_CHANGELOG_MAINTAINER STREQUAL "")
  set(IMBRICA_CHANGELOG_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
endif()
if(IMBRICA_CHANGELOG_MAINTAINER STREQUAL "")
  message(FATAL_ERROR "The Debian package needs a maintainer: configure with "
                      "-DIMBRICA_PACKAGE_MAINTAINER=\"Full Name <address>\"")
endif()
set(doc "${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}/share/doc/${CPACK_PACKAGE_NAME}")
file(MAKE_DIRECTORY "${doc}")
configure_file("${CPACK_IMBRICA_CHANGELOG_IN}" "${doc}/changelog" @ONLY)
execute_process(COMMAND gzip -9nf "${doc}/changelog" RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "gzip could not compress ${doc}/changelog")
endif()
