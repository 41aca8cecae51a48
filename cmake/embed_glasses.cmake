# Turns the glass catalogue (name,maker,nd,vd per line, one header line) into a C++ table, so
# that the program carries its glasses and reads no data file at run time.
#   cmake -DINPUT=data/glasses.csv -DOUTPUT=glass_table.cpp -P embed_glasses.cmake
file(STRINGS "${INPUT}" lines ENCODING UTF-8)
list(POP_FRONT lines header)
if(NOT header STREQUAL "name,maker,nd,vd")
  message(FATAL_ERROR "${INPUT}: the first line must be name,maker,nd,vd")
endif()
set(rows "")
set(count 0)
foreach(line IN LISTS lines)
  if(line STREQUAL "")
    continue()
  endif()
  string(REPLACE "," ";" fields "${line}")
  list(LENGTH fields n)
  if(NOT n EQUAL 4)
    message(FATAL_ERROR "${INPUT}: not four fields: ${line}")
  endif()
  list(GET fields 0 name)
  list(GET fields 1 maker)
  list(GET fields 2 nd)
  list(GET fields 3 vd)
  if(name MATCHES "[\"\\\\]" OR maker MATCHES "[\"\\\\]")
    message(FATAL_ERROR "${INPUT}: a quote or backslash in: ${line}")
  endif()
  if(NOT nd MATCHES "^[0-9]+\\.?[0-9]*$" OR NOT vd MATCHES "^[0-9]+\\.?[0-9]*$")
    message(FATAL_ERROR "${INPUT}: nd and vd must be plain numbers: ${line}")
  endif()
  string(APPEND rows "    {\"${name}\", \"${maker}\", ${nd}, ${vd}},\n")
  math(EXPR count "${count} + 1")
endforeach()
file(WRITE "${OUTPUT}"
"// Generated from data/glasses.csv by cmake/embed_glasses.cmake: do not edit.\n"
"#include \"core/glass/glass_table.h\"\n\n"
"namespace lumivane {\n\n"
"const CatalogueEntry kGlassTable[] = {\n${rows}};\n"
"const size_t kGlassTableSize = ${count};\n\n"
"}  // namespace lumivane\n")
