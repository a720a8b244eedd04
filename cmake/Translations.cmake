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

# The locales the tests run the programs under besides C.UTF-8, made from
# Debian's locales package into the build tree (LOCPATH=build/locale), so that
# no machine needs them generated.
find_program(LOCALEDEF localedef REQUIRED)
set(test_locales "")
foreach(locale ru_RU.UTF-8 en_US.UTF-8 ru_RU.IBM866)
  string(REGEX MATCH "^[^.]+" input ${locale})
  string(REGEX REPLACE "^[^.]+\\." "" charmap ${locale})
  set(dir ${CMAKE_BINARY_DIR}/locale/${locale})
  add_custom_command(OUTPUT ${dir}/LC_CTYPE
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/locale
    COMMAND ${LOCALEDEF} -i ${input} -f ${charmap} ${dir}
    VERBATIM)
  list(APPEND test_locales ${dir}/LC_CTYPE)
endforeach()
add_custom_target(test_locales ALL DEPENDS ${test_locales})
set(TEST_LOCPATH ${CMAKE_BINARY_DIR}/locale)
