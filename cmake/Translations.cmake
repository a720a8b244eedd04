# The message catalogues: po/<language>.po becomes share/locale/<language>/
# LC_MESSAGES/cm6470.mo in the build tree, beside bin/ as the programs look for
# it, and the same under the install prefix. A catalogue for another language is
# one more .po file.
include(GNUInstallDirs)
find_program(MSGFMT msgfmt REQUIRED)

file(GLOB catalogues CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/po/*.po)
set(compiled_catalogues "")
foreach(po ${catalogues})
  get_filename_component(language ${po} NAME_WE)
  set(dir ${CMAKE_BINARY_DIR}/share/locale/${language}/LC_MESSAGES)
  add_custom_command(OUTPUT ${dir}/cm6470.mo
    COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
    COMMAND ${MSGFMT} --check -o ${dir}/cm6470.mo ${po}
    DEPENDS ${po} VERBATIM)
  list(APPEND compiled_catalogues ${dir}/cm6470.mo)
  install(FILES ${dir}/cm6470.mo DESTINATION ${CMAKE_INSTALL_LOCALEDIR}/${language}/LC_MESSAGES)
endforeach()
add_custom_target(catalogues ALL DEPENDS ${compiled_catalogues})

add_test(NAME catalogue_has_every_text
  COMMAND sh ${CMAKE_SOURCE_DIR}/po/check ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/po-check)
