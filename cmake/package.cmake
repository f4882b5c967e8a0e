# The Debian package (packaging/make-deb.sh): `make package` packs the programs
# of this build into kestrel_VERSION_ARCH.deb; the test packs it too and
# checks it as a user gets it (tests/package/deb_test.sh).
find_program(KESTREL_DPKG_DEB dpkg-deb)
if(NOT KESTREL_DPKG_DEB)
  message(STATUS "No dpkg-deb: the Debian package is left out")
  return()
endif()
execute_process(COMMAND dpkg --print-architecture OUTPUT_VARIABLE KESTREL_DEB_ARCH
  OUTPUT_STRIP_TRAILING_WHITESPACE)
set(KESTREL_DEB ${CMAKE_BINARY_DIR}/kestrel_${PROJECT_VERSION}_${KESTREL_DEB_ARCH}.deb)
set(KESTREL_DEB_PROGRAMS kestrel kestrel-lab kestrel-trace kestrel-route kestrel-artgen)
add_custom_target(kestrel-package
  COMMAND sh ${CMAKE_SOURCE_DIR}/packaging/make-deb.sh ${CMAKE_BINARY_DIR} ${PROJECT_VERSION}
          ${KESTREL_DEB}
  DEPENDS ${KESTREL_DEB_PROGRAMS}
  COMMENT "Packing ${KESTREL_DEB}" VERBATIM)
add_test(NAME package.deb
  COMMAND bash ${CMAKE_SOURCE_DIR}/tests/package/deb_test.sh ${CMAKE_SOURCE_DIR}
          ${CMAKE_BINARY_DIR} ${PROJECT_VERSION})
set_tests_properties(package.deb PROPERTIES TIMEOUT 300)
