# convert.cmake - build step (cmake -P) that turns the shinonome PCF fonts into
# the platform's glyph tables: each .pcf.gz is unpacked into WORK_DIR, converted
# to BDF by pcf2bdf, and qvfont writes the tables of all three into OUTPUT.
#
# Variables: FONT_DIR, WORK_DIR, OUTPUT, QVFONT, PCF2BDF, GZIP, HEADER.
# Fonts: shnm8x16a (ISO 8859-1, 8 x 16), shnm8x16r (JIS X 0201, 8 x 16),
# shnmk16 (JIS X 0208, 16 x 16).
foreach(var FONT_DIR WORK_DIR OUTPUT QVFONT PCF2BDF GZIP HEADER)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "convert.cmake: ${var} is not set")
  endif()
endforeach()

set(fonts "half:kLatin1:shnm8x16a" "half:kKana:shnm8x16r" "jis:kKanji:shnmk16")
file(MAKE_DIRECTORY ${WORK_DIR})
set(specs)
foreach(entry IN LISTS fonts)
  string(REPLACE ":" ";" parts ${entry})
  list(GET parts 0 kind)
  list(GET parts 1 name)
  list(GET parts 2 font)
  set(pcf_gz ${FONT_DIR}/${font}.pcf.gz)
  if(NOT EXISTS ${pcf_gz})
    message(FATAL_ERROR "font file ${pcf_gz} is missing: install the Debian package "
                        "xfonts-shinonome (scripts/setup.sh does)")
  endif()
  execute_process(COMMAND ${GZIP} -dc ${pcf_gz} OUTPUT_FILE ${WORK_DIR}/${font}.pcf
                  RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "cannot unpack ${pcf_gz} (${rc})")
  endif()
  execute_process(COMMAND ${PCF2BDF} -o ${WORK_DIR}/${font}.bdf ${WORK_DIR}/${font}.pcf
                  RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "pcf2bdf failed on ${WORK_DIR}/${font}.pcf (${rc})")
  endif()
  list(APPEND specs ${kind}:${name}:${WORK_DIR}/${font}.bdf)
endforeach()

execute_process(COMMAND ${QVFONT} -o ${OUTPUT} -i ${HEADER} -n tovi ${specs} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "qvfont failed (${rc})")
endif()
