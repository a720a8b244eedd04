# The Debian package (make deb): the four programs, their manual pages, the desktop
# entry, the icon and the MIME types, the README and the licence.
include(GNUInstallDirs)

set(PACKAGE_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/cm6470)
set(PACKAGE_MAINTAINER "CM-6470 driver suite authors <cm6470@example.org>")

# Manual pages and the changelog go compressed, without a time stamp, so that two
# builds of one version give the same package.
set(compressed "")
function(compress source output)
  add_custom_command(OUTPUT ${output}
    COMMAND gzip -9n -c ${source} > ${output}
    DEPENDS ${source} VERBATIM)
  set(compressed ${compressed} ${output} PARENT_SCOPE)
endfunction()

# The pages name the project's version in their header.
set(manuals "")
foreach(program plotline plotdesk vecthin plotsim)
  set(page ${CMAKE_SOURCE_DIR}/src/${program}/${program}.1)
  if(EXISTS ${page})
    configure_file(${page} ${CMAKE_BINARY_DIR}/man/${program}.1 @ONLY)
    compress(${CMAKE_BINARY_DIR}/man/${program}.1 ${CMAKE_BINARY_DIR}/man/${program}.1.gz)
    list(APPEND manuals ${CMAKE_BINARY_DIR}/man/${program}.1.gz)
  endif()
endforeach()
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/man ${CMAKE_BINARY_DIR}/debian)
install(FILES ${manuals} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# A package of its own making has its changelog as changelog.gz (no Debian revision).
string(TIMESTAMP PACKAGE_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
configure_file(${CMAKE_SOURCE_DIR}/cmake/debian/changelog.in ${CMAKE_BINARY_DIR}/debian/changelog
  @ONLY)
compress(${CMAKE_BINARY_DIR}/debian/changelog ${CMAKE_BINARY_DIR}/debian/changelog.gz)
file(READ ${CMAKE_SOURCE_DIR}/LICENSE PACKAGE_LICENSE)
configure_file(${CMAKE_SOURCE_DIR}/cmake/debian/copyright.in ${CMAKE_BINARY_DIR}/debian/copyright
  @ONLY)
add_custom_target(package_files ALL DEPENDS ${compressed})
install(FILES ${CMAKE_BINARY_DIR}/debian/copyright ${CMAKE_BINARY_DIR}/debian/changelog.gz
  README.md DESTINATION ${PACKAGE_DOC_DIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME cm6470)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_CONTACT ${PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "drivers for the CM-6470 pen plotter")
set(CPACK_PACKAGE_DESCRIPTION
  "Reads HPGL plot files and the plotter's own .647 command files, places and
clips them on a sheet, converts them into the CM-6470 command language, and
sends that stream to the plotter over a serial line with its handshake, or
saves it as a .647 file.
.
plotline is the command-line driver, plotdesk the windowed one (Qt), vecthin
rewrites HPGL as plain strokes, and plotsim emulates the plotter on a
pseudo-terminal for trying the drivers without one.")
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# plotdesk's file dialogs speak Russian with Qt's own translations.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS qt6-translations-l10n)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_STRIP_FILES ON)
# Only what the package holds: the build tree's own directories are not part of it.
set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};cm6470;ALL;/")
set(CPACK_OUTPUT_FILE_PREFIX ${CMAKE_BINARY_DIR})
include(CPack)
