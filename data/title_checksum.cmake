# Writes OUTPUT, a header defining TITLE_CHECKSUM for the title screen INPUT:
# the unsigned 32-bit sum of its bytes as a text-mode read delivers them
# (a carriage return is dropped and the byte after it taken as it is; any
# other Ctrl-Z ends the file). The title screen must be exactly 200 bytes.
file(READ ${INPUT} content HEX)
string(LENGTH "${content}" hex_length)
math(EXPR length "${hex_length} / 2")
if(NOT length EQUAL 200)
  message(FATAL_ERROR "${INPUT} must be exactly 200 bytes, it has ${length}")
endif()
set(sum 0)
set(after_cr FALSE)
math(EXPR last "${length} - 1")
foreach(i RANGE 0 ${last})
  math(EXPR offset "${i} * 2")
  string(SUBSTRING "${content}" ${offset} 2 byte_hex)
  math(EXPR byte "0x${byte_hex}")
  if(after_cr)
    math(EXPR sum "${sum} + ${byte}")
    set(after_cr FALSE)
  elseif(byte EQUAL 13)
    set(after_cr TRUE)
  elseif(byte EQUAL 26)
    break()
  else()
    math(EXPR sum "${sum} + ${byte}")
  endif()
endforeach()
file(WRITE ${OUTPUT}.tmp
  "// Generated from title.hlp by the build; do not edit.\n"
  "#pragma once\n#include <cstdint>\n"
  "constexpr uint32_t TITLE_CHECKSUM = ${sum}u;\n")
file(COPY_FILE ${OUTPUT}.tmp ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.tmp)
