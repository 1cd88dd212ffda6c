# cmake -DIN=file -DOUT=header -DNAME=kName -P embed_text.cmake
# Writes a header holding the file's bytes as `inline constexpr std::string_view NAME`,
# so a data file (a translation table) is built into the program unchanged.
file(READ "${IN}" hex HEX)
string(LENGTH "${hex}" hexLength)
math(EXPR size "${hexLength} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${hex}")
file(WRITE "${OUT}.tmp"
  "// Generated from ${IN} at build time: edit that file, not this one.\n"
  "#pragma once\n#include <string_view>\n\nnamespace khela {\n"
  "inline constexpr char ${NAME}Bytes[] = {${bytes} '\\0'};\n"
  "inline constexpr std::string_view ${NAME}{${NAME}Bytes, ${size}};\n"
  "}  // namespace khela\n")
file(COPY_FILE "${OUT}.tmp" "${OUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUT}.tmp")
