# The four bitmaps, generated from the pixel-art text sources in game/res/art.
# The art generator's PNGs come from the same writer as the trace tool's
# pictures (kestrel_outputs, lib/files/).
add_executable(kestrel-artgen tools/artgen.cpp)
target_link_libraries(kestrel-artgen PRIVATE kestrel_outputs)

# resource name -> source file
set(KESTREL_ART_BITMAPS
  BMP_MAPCHIP=mapchip
  BMP_BLACK=black
  BMP_KESTREL=kestrel
  BMP_TEXT=text)

set(KESTREL_ART_PREVIEW_COMMANDS "")
foreach(entry IN LISTS KESTREL_ART_BITMAPS)
  string(REPLACE "=" ";" entry "${entry}")
  list(GET entry 0 bitmapName)
  list(GET entry 1 sourceName)
  set(source ${CMAKE_SOURCE_DIR}/game/res/art/${sourceName}.art)
  set(output ${KESTREL_GEN_DIR}/${bitmapName}.dib)
  add_custom_command(
    OUTPUT ${output}
    COMMAND kestrel-artgen ${source} ${output}
    DEPENDS kestrel-artgen ${source}
    COMMENT "Generating ${bitmapName}")
  list(APPEND KESTREL_RESOURCES "BITMAP:${bitmapName}=${output}")
  list(APPEND KESTREL_RESOURCE_FILES ${output})
endforeach()

# The previews committed in docs/ are refreshed by hand: `cmake --build <dir>
# --target kestrel-art-previews`.
add_custom_target(kestrel-art-previews
  COMMAND kestrel-artgen ${CMAKE_SOURCE_DIR}/game/res/art/kestrel.art
          --png ${CMAKE_SOURCE_DIR}/docs/kestrel-sheet.png --png-scale 2
  COMMAND kestrel-artgen ${CMAKE_SOURCE_DIR}/game/res/art/mapchip.art
          --png ${CMAKE_SOURCE_DIR}/docs/mapchip.png --png-scale 3
  COMMAND kestrel-artgen ${CMAKE_SOURCE_DIR}/game/res/art/text.art
          --png ${CMAKE_SOURCE_DIR}/docs/glyphs.png --png-scale 3
  DEPENDS kestrel-artgen
  COMMENT "Writing the art previews to docs/")
