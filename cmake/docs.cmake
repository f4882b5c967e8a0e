# The pictures in docs/: `make docs-pictures` (tools/docs-pictures.sh) makes
# them all from their scripts; the ctest fails when a committed one is not
# what the code draws now.
add_test(NAME docs.pictures
  COMMAND sh ${CMAKE_SOURCE_DIR}/tests/docs/check_pictures.sh ${CMAKE_SOURCE_DIR}
          ${CMAKE_BINARY_DIR} ${CMAKE_BINARY_DIR}/docs-pictures)
